// Settings of the game: values that are configuration, not game rules.
#pragma once

#include <string>

struct GameSettings {
    /// The publisher searched for in the store by the title screen's more-apps button.
    std::string publisherName = "Tilko Kids Studio";
    /// The host activity class the bridge calls (JNI class name).
    std::string hostActivityClass = "org/tilkoland/app/AppActivity";
};

/// The settings of this run.
GameSettings& gameSettings();
