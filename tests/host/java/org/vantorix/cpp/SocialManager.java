package org.vantorix.cpp;

// Stands in for the host's social service: every login succeeds.
public final class SocialManager {
    private SocialManager() {}

    public static native void nativeLoginCallback(int result);

    public static void jniLogin() {
        HostLog.add("SocialManager.jniLogin()");
        nativeLoginCallback(1);
    }

    public static boolean jniIsLogin() {
        HostLog.add("SocialManager.jniIsLogin()");
        return true;
    }
}
