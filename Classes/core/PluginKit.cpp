/*
 * Forwards kit calls to the trace through one shared helper, keeping no state and returning
 * nothing to the caller.
 */
#include "core/PluginKit.h"

#include <eng/Trace.h>

namespace {
// Calls without arguments pass an empty array, so "args" is present in every event.
void record(const char* call, eng::trace::Json args) { eng::trace::event("plugin", {{"call", call}, {"args", args}}); }
}  // namespace

namespace plugin {

void review::init() { record("review.init", eng::trace::Json::array()); }
void review::show(bool force) { record("review.show", {force}); }
void analytics::init() { record("analytics.init", eng::trace::Json::array()); }
void analytics::setUserProperty(const std::string& name, const std::string& value) {
    record("analytics.set_user_property", {name, value});
}

}  // namespace plugin
