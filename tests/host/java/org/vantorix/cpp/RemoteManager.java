package org.vantorix.cpp;

// Stands in for the host's remote configuration.
public final class RemoteManager {
    private RemoteManager() {}

    public static native void nativeFetchCallback(String key, String value);

    public static void jniFetchRemoteConfig(String key) {
        HostLog.add("RemoteManager.jniFetchRemoteConfig(" + key + ")");
        nativeFetchCallback(key, "{\"times_trigger\": 3, \"level_trigger\": 8, \"fb_ratio\": 70}");
    }
}
