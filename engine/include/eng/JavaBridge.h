// The native-interface facility: calls into the Java side of the host application.
//
// The host hands its Java VM to the engine once (through the native entry's environment).
// Calls look up a static method by class, name and JNI signature each time, release every
// local reference they make, and report a failed lookup in the log; the caller never sees
// an error. Without a VM (desktop) nothing is available and every call returns false.
#pragma once

#include <cstdint>
#include <string>

namespace eng::java {

/// True when this build can talk to a Java VM at all.
bool isCompiledIn();
/// Keeps the VM of the given native-interface environment (a JNIEnv*); null forgets it.
void setJavaVMFromEnv(void* jniEnv);
/// Keeps the given VM (a JavaVM*); null forgets it.
void setJavaVM(void* javaVM);
void* getJavaVM();
/// True while a VM is kept.
bool isAvailable();

/// Calls a static void method without arguments. False when it could not be called.
bool callStaticVoid(const std::string& className, const char* method, const char* signature);
/// The same with one string argument (UTF-8 in).
bool callStaticVoid(const std::string& className, const char* method, const char* signature, const std::string& utf8);
/// The same with one 64-bit integer argument.
bool callStaticVoid(const std::string& className, const char* method, const char* signature, int64_t value);

/// Tests only: use this environment (a JNIEnv*) instead of the VM's, e.g. one whose function
/// table counts references. Null goes back to the VM's.
void setEnvironmentOverride(void* jniEnv);

}  // namespace eng::java
