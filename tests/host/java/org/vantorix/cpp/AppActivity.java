package org.vantorix.cpp;

// Stands in for the host's activity.
public final class AppActivity {
    private AppActivity() {}

    public static native void jniEnd();

    public static boolean jniCheckAllowIap() {
        HostLog.add("AppActivity.jniCheckAllowIap()");
        return true;
    }
}
