// The trace: a stream of events describing what a player would notice (scenes, sounds,
// log lines). The engine and the game report events here; whoever runs the game (the
// scenario runner, a test) installs a sink that stamps them with the time and frame
// and stores or writes them. With no sink installed, reporting costs nothing.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng::trace {

using Json = nlohmann::ordered_json;
/// Receives the event kind and its fields (without time and frame).
using Sink = std::function<void(const std::string& ev, Json fields)>;

void setSink(Sink sink);
bool enabled();
/// Reports one event; `fields` must be a JSON object (or null for none).
void event(const std::string& ev, Json fields = Json::object());

}  // namespace eng::trace
