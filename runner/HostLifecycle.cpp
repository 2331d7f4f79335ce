/*
 * Traces each host transition before the application delegate acts on it; while no delegate
 * exists, only the trace event is written.
 */
#include "HostLifecycle.h"

#include <eng/Trace.h>

#include "core/AppDelegate.h"
#include "platform/NativeEntry.h"

namespace runner {

void enterBackground() {
    eng::trace::event("background");
    if (AppDelegate* app = appDelegate()) app->applicationDidEnterBackground();
}

void enterForeground() {
    eng::trace::event("foreground");
    if (AppDelegate* app = appDelegate()) app->applicationWillEnterForeground();
}

}  // namespace runner
