/*
 * Calls static void Java methods through JNI, with no argument, a string or a 64-bit integer. Each
 * call finds an environment for the current thread, looks the class and method up afresh, and
 * turns a failed lookup or a thrown exception into a false result with the exception cleared. A VM
 * or an environment override has to be set beforehand, or the calls return false. Without
 * ENG_HAVE_JNI the same functions are stubs that do nothing.
 */
#include "eng/JavaBridge.h"

#include "eng/Log.h"

#ifdef ENG_HAVE_JNI
#include <jni.h>
#endif

namespace eng::java {

#ifdef ENG_HAVE_JNI

namespace {
JavaVM* g_vm = nullptr;
JNIEnv* g_override = nullptr;

// A JNIEnv belongs to one thread, so it is asked of the VM on each call instead of being stored.
// The override, when set, is used before the VM is even looked at.
JNIEnv* currentEnv() {
    if (g_override) return g_override;
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_EDETACHED) {
        // A native thread the VM does not know yet has no environment until it is attached; later
        // calls on it then succeed through GetEnv.
        if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            logAt(LogLevel::Warning, "java: cannot attach the current thread");
            return nullptr;
        }
    } else if (r != JNI_OK) {
        logAt(LogLevel::Warning, "java: no environment (error %d)", int(r));
        return nullptr;
    }
    return env;
}

// A static method looked up on its class; the class is a local reference to release.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID id = nullptr;

    StaticMethod(const std::string& className, const char* method, const char* signature) {
        env = currentEnv();
        if (!env) return;
        cls = env->FindClass(className.c_str());
        if (!cls) {
            // A failed lookup leaves a Java exception pending, and most JNI functions must not be
            // called until it is cleared.
            env->ExceptionClear();
            logAt(LogLevel::Warning, "java: class %s not found", className.c_str());
            return;
        }
        id = env->GetStaticMethodID(cls, method, signature);
        if (!id) {
            env->ExceptionClear();
            logAt(LogLevel::Warning, "java: static method %s %s not found in %s", method, signature, className.c_str());
        }
    }
    ~StaticMethod() {
        // Local references are otherwise freed only on return to Java, so on a natively started
        // thread they would pile up.
        if (cls) env->DeleteLocalRef(cls);
    }
    bool ok() const { return id != nullptr; }
    // Call this only after ok() was true, since env is used unchecked.
    bool finish() {
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            logAt(LogLevel::Warning, "java: exception in a host method");
            return false;
        }
        return true;
    }
};
}  // namespace

bool isCompiledIn() { return true; }

void setJavaVMFromEnv(void* jniEnv) {
    g_vm = nullptr;
    if (!jniEnv) return;
    JavaVM* vm = nullptr;
    // On failure g_vm stays null, so an earlier VM is not kept by mistake.
    if (static_cast<JNIEnv*>(jniEnv)->GetJavaVM(&vm) == JNI_OK) g_vm = vm;
}

void setJavaVM(void* javaVM) { g_vm = static_cast<JavaVM*>(javaVM); }
void* getJavaVM() { return g_vm; }
bool isAvailable() { return g_vm != nullptr || g_override != nullptr; }
void setEnvironmentOverride(void* jniEnv) { g_override = static_cast<JNIEnv*>(jniEnv); }

bool callStaticVoid(const std::string& className, const char* method, const char* signature) {
    StaticMethod m(className, method, signature);
    if (!m.ok()) return false;
    m.env->CallStaticVoidMethod(m.cls, m.id);
    return m.finish();
}

bool callStaticVoid(const std::string& className, const char* method, const char* signature, const std::string& utf8) {
    StaticMethod m(className, method, signature);
    if (!m.ok()) return false;
    jstring s = m.env->NewStringUTF(utf8.c_str());
    if (!s) {
        m.env->ExceptionClear();
        return false;
    }
    m.env->CallStaticVoidMethod(m.cls, m.id, s);
    // JNI allows DeleteLocalRef while an exception is pending, so the string can go before
    // finish() looks for one.
    m.env->DeleteLocalRef(s);
    return m.finish();
}

bool callStaticVoid(const std::string& className, const char* method, const char* signature, int64_t value) {
    StaticMethod m(className, method, signature);
    if (!m.ok()) return false;
    // The argument is passed variadically and read by the method's signature, so it must have
    // exactly the width of a Java long, as in "(J)V".
    m.env->CallStaticVoidMethod(m.cls, m.id, jlong(value));
    return m.finish();
}

#else  // no JDK at build time: there is never a VM to talk to

bool isCompiledIn() { return false; }
void setJavaVMFromEnv(void*) {}
void setJavaVM(void*) {}
void* getJavaVM() { return nullptr; }
bool isAvailable() { return false; }
void setEnvironmentOverride(void*) {}
bool callStaticVoid(const std::string&, const char*, const char*) { return false; }
bool callStaticVoid(const std::string&, const char*, const char*, const std::string&) { return false; }
bool callStaticVoid(const std::string&, const char*, const char*, int64_t) { return false; }

#endif

}  // namespace eng::java
