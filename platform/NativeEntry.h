// The native entry: the host's engine glue calls it once when the native library is
// loaded, with its native-interface environment (a JNIEnv* on the phone, null on the
// desktop). It creates the application delegate and keeps it for the whole process.
#pragma once

class AppDelegate;

extern "C" void eng_app_init(void* env);

/// The delegate the native entry made (null before the first call).
AppDelegate* appDelegate();
/// Deletes the delegate (process end, tests).
void destroyAppDelegate();
/// The environment the native entry was called with (null on the desktop).
void* nativeEntryEnvironment();
