/*
 * Holds one GameSettings object, built on first use and shared.
 */
#include "core/Settings.h"

GameSettings& gameSettings() {
    static GameSettings settings;
    return settings;
}
