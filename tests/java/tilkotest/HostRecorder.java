package tilkotest;

// A stand-in host activity for the bridge tests: records what the game calls it with.
public class HostRecorder {
    public static int hideCalls;
    public static int urlCalls;
    public static String lastUrl;
    public static int shareCalls;
    public static long lastScore;

    public static void hideMoreButton() { hideCalls++; }
    public static void OpenURL(String address) { urlCalls++; lastUrl = address; }
    public static void OpenShareActivityWithScore(long score) { shareCalls++; lastScore = score; }

    // The game's exported callback, bound by the test.
    public static native void nativeImageDownloaded(boolean saved);
    public static void reportImageSaved(boolean saved) { nativeImageDownloaded(saved); }
}
