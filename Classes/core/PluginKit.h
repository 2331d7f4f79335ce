// The closed plug-in kit linked into the game: the store-review prompt and analytics.
// This build records each call as a `plugin` trace event.
#pragma once

#include <string>

namespace plugin {

namespace review {
void init();
void show(bool force);
}  // namespace review

namespace analytics {
void init();
void setUserProperty(const std::string& name, const std::string& value);
}  // namespace analytics

}  // namespace plugin
