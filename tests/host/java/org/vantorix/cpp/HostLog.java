package org.vantorix.cpp;

// What the stand-ins were asked, one line per call: "Class.method(args)".
public final class HostLog {
    private static final StringBuilder calls = new StringBuilder();

    private HostLog() {}

    static synchronized void add(String line) {
        calls.append(line).append('\n');
    }

    // Everything logged since the last take.
    public static synchronized String take() {
        String text = calls.toString();
        calls.setLength(0);
        return text;
    }
}
