/*
 * Keeps the single settings object, built on the first call.
 */
#include "bridge/Settings.h"

GameSettings& gameSettings() {
    static GameSettings settings;
    return settings;
}
