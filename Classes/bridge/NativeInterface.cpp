#include "bridge/NativeInterface.h"

#include <eng/JavaBridge.h>
#include <eng/Log.h>
#include <eng/Trace.h>

#include <cstdint>

#include "bridge/Settings.h"

// With a host attached each operation calls its static method of the host activity;
// without one (desktop, scenario runner) it is recorded as a `host` event and does nothing.

namespace {
const std::string& hostClass() { return gameSettings().hostActivityClass; }
}  // namespace

void NativeInterface::hideMoreButton() {
    if (!eng::java::isAvailable()) {
        eng::trace::event("host", {{"call", "hideMoreButton"}});
        return;
    }
    eng::java::callStaticVoid(hostClass(), "hideMoreButton", "()V");
}

void NativeInterface::OpenURL(const std::string& address) {
    eng::log("%s, str : %s", "OpenURL", address.c_str());
    if (!eng::java::isAvailable()) {
        eng::trace::event("host", {{"call", "OpenURL"}, {"arg", address}});
        return;
    }
    eng::java::callStaticVoid(hostClass(), "OpenURL", "(Ljava/lang/String;)V", address);
}

void NativeInterface::OpenShareActivityWithScore(float score) {
    auto value = int64_t(score);  // the score is passed as a whole number
    if (!eng::java::isAvailable()) {
        eng::trace::event("host", {{"call", "OpenShareActivityWithScore"}, {"arg", value}});
        return;
    }
    eng::java::callStaticVoid(hostClass(), "OpenShareActivityWithScore", "(J)V", value);
}
