package org.vantorix.cpp;

// Stands in for the host's analytics: it only keeps what it is sent.
public final class StatsManager {
    private StatsManager() {}

    private static void log(String method, Object... values) {
        StringBuilder line = new StringBuilder("StatsManager.").append(method).append('(');
        for (int i = 0; i < values.length; ++i) {
            if (i > 0) line.append(',');
            line.append(values[i]);
        }
        HostLog.add(line.append(')').toString());
    }

    public static void jniStatsLevelState(int state, int level) { log("jniStatsLevelState", state, level); }
    public static void jniStatsGameInfo(int level, int score, int used, int addFive, int magicArray, int rainbow,
                                        int fire, int lightning) {
        log("jniStatsGameInfo", level, score, used, addFive, magicArray, rainbow, fire, lightning);
    }
    public static void jniStatsFlower(int id, int level) { log("jniStatsFlower", id, level); }
    public static void jniStatsDay(String report) { log("jniStatsDay", report); }
    public static void jniStatsFirstPay(int level) { log("jniStatsFirstPay", level); }
    public static void jniStatsIap(String key, int state, String message, String attr) {
        log("jniStatsIap", key, state, message, attr);
    }
    public static void jniStatsDaily(int day) { log("jniStatsDaily", day); }
    public static void jniStatsMoreGame(String tag) { log("jniStatsMoreGame", tag); }
    public static void jniStatsRate(int answer) { log("jniStatsRate", answer); }
    public static void jniStatsVideo(int code, String placement, String attr) {
        log("jniStatsVideo", code, placement, attr);
    }
    public static void jniStatsOnline(int value) { log("jniStatsOnline", value); }
    public static void jniStatsGameLevel(int value) { log("jniStatsGameLevel", value); }
    public static void jniStatsUserLv(int value) { log("jniStatsUserLv", value); }
    public static void jniStatsBox(int a, int b) { log("jniStatsBox", a, b); }
    public static void jniStatsUnlockEquip(String name, int value) { log("jniStatsUnlockEquip", name, value); }
    public static void jniStatsWish(String text) { log("jniStatsWish", text); }
}
