/*
 * Forwards named events with JSON fields to one process-wide replaceable sink, and drops them
 * while no sink is set.
 */
#include "eng/Trace.h"

namespace eng::trace {

namespace {
Sink& sink() {
    static Sink s;
    return s;
}
}  // namespace

void setSink(Sink s) { sink() = std::move(s); }
bool enabled() { return static_cast<bool>(sink()); }

void event(const std::string& ev, Json fields) {
    if (!sink()) return;
    if (fields.is_null()) fields = Json::object();
    sink()(ev, std::move(fields));
}

}  // namespace eng::trace
