/*
 * Copies the current game state into one ordered JSON object, so the keys come out in the order
 * written here. The scroll position becomes an array of two numbers, x then y, and the
 * close-control pointers are left out.
 */
#include "core/GameStateDump.h"

#include "core/GameState.h"

nlohmann::ordered_json gameStateJson() {
    return {{"isIphone", isIphone},
            {"I5Width", I5Width},
            {"WhichGameMiniGame", WhichGameMiniGame},
            {"WhichNo", WhichNo},
            {"whichCapitalLetter", whichCapitalLetter},
            {"TapToCount", TapToCount},
            {"CallSoundFirstTime", CallSoundFirstTime},
            {"GameInFirstTime", GameInFirstTime},
            {"FlagForWorld", FlagForWorld},
            {"worldLastPos", {worldLastPos.x, worldLastPos.y}},
            {"IsNightView", IsNightView},
            {"IsPopUpScene", IsPopUpScene},
            {"IsCheckAns", IsCheckAns},
            {"isParentScene", isParentScene}};
}
