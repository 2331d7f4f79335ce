// The globals of the game state as a JSON object, under their own names (scene dumps).
#pragma once

#include <nlohmann/json.hpp>

nlohmann::ordered_json gameStateJson();
