package org.vantorix.cpp;

// Stands in for the host's store: every purchase goes through.
public final class IapManager {
    private IapManager() {}

    public static native void nativePurchaseCallback(String sku, int state, String message);
    public static native void nativeMissPurchaseCallback(String sku);

    public static void jniOnPay(String sku) {
        HostLog.add("IapManager.jniOnPay(" + sku + ")");
        nativePurchaseCallback(sku, 1, "Danke f\u00fcr deinen Kauf \u2764 \ud83d\ude3a");
    }

    // A purchase paid for in an earlier run and never delivered.
    public static void restore(String sku) {
        nativeMissPurchaseCallback(sku);
    }
}
