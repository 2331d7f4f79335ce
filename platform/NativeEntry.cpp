#include "NativeEntry.h"

#include <eng/JavaBridge.h>
#include <eng/Log.h>

#include <memory>

#include "core/AppDelegate.h"

namespace {
std::unique_ptr<AppDelegate>& delegateSlot() {
    static std::unique_ptr<AppDelegate> slot;
    return slot;
}
void* g_env = nullptr;
}  // namespace

extern "C" void eng_app_init(void* env) {
    eng::logTag("main", "eng_app_init");
    g_env = env;
    // On the phone the environment leads to the host's Java VM, which the bridge keeps.
    if (env) eng::java::setJavaVMFromEnv(env);
    delegateSlot().reset(new AppDelegate());
}

AppDelegate* appDelegate() { return delegateSlot().get(); }

void destroyAppDelegate() { delegateSlot().reset(); }

void* nativeEntryEnvironment() { return g_env; }
