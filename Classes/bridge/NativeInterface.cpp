#include "bridge/NativeInterface.h"

#include <eng/Log.h>
#include <eng/MessageBox.h>
#include <eng/Trace.h>

#include <cstdint>

// Without a host attached, each call is recorded and does nothing else.

void NativeInterface::hideMoreButton() { eng::trace::event("host", {{"call", "hideMoreButton"}}); }

void NativeInterface::OpenURL(const std::string& address) {
    eng::log("%s, str : %s", "OpenURL", address.c_str());
    eng::trace::event("host", {{"call", "OpenURL"}, {"arg", address}});
}

void NativeInterface::OpenShareActivityWithScore(float score) {
    eng::trace::event("host", {{"call", "OpenShareActivityWithScore"}, {"arg", int64_t(score)}});
}

void onHostImageDownloaded(bool success) {
    if (success)
        eng::MessageBox("Image has been downloaded to Gallery...", "Image Downloaded...");
    else
        eng::MessageBox("There is some problem in downloading the Image. Please try after some time.", "\t");
}
