package org.vantorix.cpp;

// Stands in for the host's advertising service: every video is watched to its end.
public final class AdsManager {
    private AdsManager() {}

    public static native void nativeVideoCallback(int result);
    public static native void nativeInterstitialCallback(int result);
    public static native void nativeUpdateBanner();
    public static native void nativeUpdateNative();

    public static void jniShowRewardedVideoAds(int network) {
        HostLog.add("AdsManager.jniShowRewardedVideoAds(" + network + ")");
        nativeVideoCallback(1);
    }

    public static void jniShowInterstitialAds(int network) {
        HostLog.add("AdsManager.jniShowInterstitialAds(" + network + ")");
        nativeInterstitialCallback(1);
    }

    public static void jniShowBannerAds() {
        HostLog.add("AdsManager.jniShowBannerAds()");
    }

    public static void jniHideBannerAds() {
        HostLog.add("AdsManager.jniHideBannerAds()");
    }

    public static void jniHideNativeAds(boolean flag) {
        HostLog.add("AdsManager.jniHideNativeAds(" + flag + ")");
    }

    public static boolean jniIsRewardedVideoReady() {
        HostLog.add("AdsManager.jniIsRewardedVideoReady()");
        return true;
    }

    // The host's own banner and native refreshes.
    public static void refresh() {
        nativeUpdateBanner();
        nativeUpdateNative();
    }
}
