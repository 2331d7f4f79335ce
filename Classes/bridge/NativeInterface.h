// The game's door to the host application: each operation calls one static method of the
// host activity. Where no host is attached (desktop, scenario runner) each call is
// recorded as a `host` trace event and does nothing else.
#pragma once

#include <cstdint>
#include <string>

class NativeInterface {
public:
    static void hideMoreButton();
    static void OpenURL(const std::string& address);
    static void OpenShareActivityWithScore(float score);
};

/// The host reports whether an image was saved: shows the matching message box.
void onHostImageDownloaded(bool success);

/// The exported native method of the host activity (the host's class name in its JNI name).
extern "C" void Java_org_tilkoland_app_AppActivity_nativeImageDownloaded(void* env, void* activityClass,
                                                                         uint8_t success);
