// The host bridge: against a real JVM with a recording Java host, and the recorded form
// without one.
#include <eng/JavaBridge.h>

#include "GameFixture.h"
#include "bridge/NativeInterface.h"
#include "bridge/Settings.h"

#ifdef TILKO_HAVE_JVM
#include <jni.h>
#endif

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
class BridgeTest : public GameTest {};
}  // namespace

TEST_F(BridgeTest, WithoutAHostEachCallIsRecorded) {
    // The VM pointer is shared by the whole process, so the test clears it itself instead of
    // depending on what ran before. With no VM set, each call ends up as a "host" event.
    java::setJavaVM(nullptr);
    NativeInterface::hideMoreButton();
    NativeInterface::OpenURL("market://search?q=pub:X");
    NativeInterface::OpenShareActivityWithScore(7.9f);
    auto host = events("host");
    ASSERT_EQ(host.size(), 3u);
    EXPECT_EQ(host[0].fields, Json({{"call", "hideMoreButton"}}));
    EXPECT_EQ(host[1].fields["arg"], "market://search?q=pub:X");
    EXPECT_EQ(host[2].fields["arg"], 7);  // truncated to a whole number
    auto logs = events("log");
    ASSERT_FALSE(logs.empty());
    // Taking the newest entry also requires that the share call, made after OpenURL, logs nothing
    // after this text.
    EXPECT_EQ(logs.back().fields["text"], "OpenURL, str : market://search?q=pub:X");
}

TEST_F(BridgeTest, ImageSavedShowsTheMatchingMessageBox) {
    onHostImageDownloaded(true);
    // The JNI entry point is called as a plain function; null for the environment and class works
    // only while it uses neither. The 0 is JNI_FALSE, a failed save.
    Java_org_tilkoland_app_AppActivity_nativeImageDownloaded(nullptr, nullptr, 0);
    auto boxes = events("message_box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].fields["title"], "Image Downloaded...");
    EXPECT_EQ(boxes[0].fields["text"], "Image has been downloaded to Gallery...");
    EXPECT_EQ(boxes[1].fields["title"], "\t");
    EXPECT_EQ(boxes[1].fields["text"], "There is some problem in downloading the Image. Please try after some time.");
}

#ifdef TILKO_HAVE_JVM

namespace {
JavaVM* g_vm = nullptr;
// A JNIEnv belongs to the thread that started the VM, so the tests sharing this one must run on
// that thread.
JNIEnv* g_env = nullptr;

// One VM for the whole test program (a process can start only one).
JNIEnv* jvm() {
    if (g_env) return g_env;
    static std::string cp = std::string("-Djava.class.path=") + TILKO_JAVA_CLASSPATH;
    JavaVMOption options[1];
    options[0].optionString = cp.data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 1;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    // A failed start leaves the pointer null, which SetUp turns into a skipped test; the next call
    // tries again.
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK) g_env = nullptr;
    return g_env;
}

// Returns a local reference. No Java frame surrounds these tests to release it on return, so the
// caller deletes it.
jclass recorder(JNIEnv* env) { return env->FindClass("tilkotest/HostRecorder"); }

int intField(JNIEnv* env, const char* name) {
    jclass c = recorder(env);
    int v = env->GetStaticIntField(c, env->GetStaticFieldID(c, name, "I"));
    env->DeleteLocalRef(c);
    return v;
}

// An environment whose function table counts the local references the bridge makes and
// releases, forwarding every call to the real one.
struct CountingEnv {
    static inline long live = 0;
    static inline JNIEnv* real = nullptr;
    JNINativeInterface_ table;
    JNIEnv env;

    explicit CountingEnv(JNIEnv* r) {
        real = r;
        table = *r->functions;
        table.FindClass = [](JNIEnv*, const char* n) -> jclass {
            jclass c = real->FindClass(n);
            // A failed lookup returns null and leaves nothing to release, so it does not count;
            // DeleteLocalRef below skips null likewise.
            if (c) ++live;
            return c;
        };
        table.NewStringUTF = [](JNIEnv*, const char* s) -> jstring {
            jstring j = real->NewStringUTF(s);
            if (j) ++live;
            return j;
        };
        table.DeleteLocalRef = [](JNIEnv*, jobject o) {
            if (o) --live;
            real->DeleteLocalRef(o);
        };
        table.GetStaticMethodID = [](JNIEnv*, jclass c, const char* n, const char* s) {
            return real->GetStaticMethodID(c, n, s);
        };
        // The variadic CallStaticVoidMethod of the C++ wrapper goes through this va_list entry, so
        // replacing it covers those calls.
        table.CallStaticVoidMethodV = [](JNIEnv*, jclass c, jmethodID m, va_list a) {
            real->CallStaticVoidMethodV(c, m, a);
        };
        table.ExceptionCheck = [](JNIEnv*) { return real->ExceptionCheck(); };
        table.ExceptionClear = [](JNIEnv*) { real->ExceptionClear(); };
        // This points into the object itself, so a copy of a CountingEnv would still use the table
        // of the first one.
        env.functions = &table;
    }
};

class JvmBridgeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        env = jvm();
        // Skipping leaves out the test body, but TearDown still runs and so must not use env.
        if (!env) GTEST_SKIP() << "no JVM could be started";
        java::setJavaVMFromEnv(env);
        gameSettings().hostActivityClass = "tilkotest/HostRecorder";
    }
    void TearDown() override {
        // The override may point at a CountingEnv local to a test that has just ended, so it must
        // not outlast the test.
        java::setEnvironmentOverride(nullptr);
        java::setJavaVM(nullptr);
        gameSettings() = GameSettings();
        GameTest::TearDown();
    }
    JNIEnv* env = nullptr;
};
}  // namespace

TEST_F(JvmBridgeTest, EachOperationCallsItsHostMethodWithItsArgument) {
    // The Java counters are static and last as long as the VM, so the test compares against their
    // values before the calls.
    int hides = intField(env, "hideCalls");
    int shares = intField(env, "shareCalls");
    NativeInterface::hideMoreButton();
    NativeInterface::OpenURL("market://search?q=pub:Tilko+Kids");
    NativeInterface::OpenShareActivityWithScore(0.0f);
    EXPECT_EQ(intField(env, "hideCalls"), hides + 1);
    jclass c = recorder(env);
    auto url =
        static_cast<jstring>(env->GetStaticObjectField(c, env->GetStaticFieldID(c, "lastUrl", "Ljava/lang/String;")));
    const char* chars = env->GetStringUTFChars(url, nullptr);
    EXPECT_STREQ(chars, "market://search?q=pub:Tilko+Kids");
    env->ReleaseStringUTFChars(url, chars);
    EXPECT_EQ(env->GetStaticLongField(c, env->GetStaticFieldID(c, "lastScore", "J")), 0);
    EXPECT_EQ(intField(env, "shareCalls"), shares + 1);
    env->DeleteLocalRef(url);
    env->DeleteLocalRef(c);
    EXPECT_TRUE(events("host").empty());  // a real host got them instead
}

TEST_F(JvmBridgeTest, AMissingClassOrMethodIsSilentForTheGame) {
    gameSettings().hostActivityClass = "tilkotest/NoMethods";
    NativeInterface::hideMoreButton();
    NativeInterface::OpenURL("x");
    gameSettings().hostActivityClass = "tilkotest/DoesNotExist";
    NativeInterface::OpenShareActivityWithScore(0.0f);
    // A failed class or method lookup leaves a Java exception pending, and most JNI calls are not
    // allowed until it is cleared. The bridge must therefore have cleared it.
    EXPECT_FALSE(env->ExceptionCheck());
    auto logs = events("log");
    bool missingClassLogged = false;
    for (auto& l : logs)
        if (l.fields["text"].get<std::string>().find("tilkotest/DoesNotExist") != std::string::npos)
            missingClassLogged = true;
    EXPECT_TRUE(missingClassLogged);
}

TEST_F(JvmBridgeTest, EveryLocalReferenceIsReleased) {
    CountingEnv counting(env);
    java::setEnvironmentOverride(&counting.env);
    CountingEnv::live = 0;
    // One reference leaked per OpenURL, for example, would leave the count at 2000.
    for (int i = 0; i < 2000; ++i) {
        NativeInterface::hideMoreButton();
        NativeInterface::OpenURL("market://search?q=pub:A");
        NativeInterface::OpenShareActivityWithScore(0.0f);
    }
    gameSettings().hostActivityClass = "tilkotest/NoMethods";
    NativeInterface::OpenURL("y");  // the failed lookup releases its class too
    EXPECT_EQ(CountingEnv::live, 0);
    java::setEnvironmentOverride(nullptr);
    // This is a lower bound because other tests in the same VM may have raised the counter
    // already.
    EXPECT_GE(intField(env, "urlCalls"), 2000);
}

TEST_F(JvmBridgeTest, TheHostsImageCallbackReachesTheGame) {
    jclass c = recorder(env);
    // The function's exported name belongs to AppActivity, so the JVM would not find it for the
    // recorder class by name; it is bound by hand. "(Z)V" takes a boolean and returns nothing.
    JNINativeMethod m{const_cast<char*>("nativeImageDownloaded"), const_cast<char*>("(Z)V"),
                      reinterpret_cast<void*>(&Java_org_tilkoland_app_AppActivity_nativeImageDownloaded)};
    ASSERT_EQ(env->RegisterNatives(c, &m, 1), 0);
    jmethodID report = env->GetStaticMethodID(c, "reportImageSaved", "(Z)V");
    env->CallStaticVoidMethod(c, report, JNI_TRUE);
    env->CallStaticVoidMethod(c, report, JNI_FALSE);
    env->DeleteLocalRef(c);
    auto boxes = events("message_box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].fields["title"], "Image Downloaded...");
    EXPECT_EQ(boxes[1].fields["title"], "\t");
}

#endif
