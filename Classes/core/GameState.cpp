/*
 * Defines the globals the scenes share and the function that restores them. Each start value
 * stands twice, in the definition and in resetGameState(), so a new or changed global has to be
 * edited in both places, or a reset would differ from a fresh launch.
 */
#include "core/GameState.h"

bool isIphone = false;
float I5Width = 0.0f;
int WhichGameMiniGame = 0;
int WhichNo = 0;
int whichCapitalLetter = 0;
int TapToCount = 1;
bool CallSoundFirstTime = false;
bool GameInFirstTime = false;
bool FlagForWorld = false;
eng::Vec2 worldLastPos{0.0f, 0.0f};
bool IsNightView = false;
bool IsPopUpScene = false;
bool IsCheckAns = false;
bool isParentScene = false;

CloseClass* Close1 = nullptr;
CloseClass* Close2 = nullptr;
CloseClass* Close3 = nullptr;
CloseClass* Close6 = nullptr;
CloseClass* Close7 = nullptr;
CloseClass* Close8 = nullptr;
CloseClass* Close12 = nullptr;
CloseClass* Close13 = nullptr;
CloseClass* Close14 = nullptr;

void resetGameState() {
    isIphone = false;
    I5Width = 0.0f;
    WhichGameMiniGame = 0;
    WhichNo = 0;
    whichCapitalLetter = 0;
    TapToCount = 1;
    CallSoundFirstTime = false;
    GameInFirstTime = false;
    FlagForWorld = false;
    worldLastPos = {0.0f, 0.0f};
    IsNightView = false;
    IsPopUpScene = false;
    IsCheckAns = false;
    isParentScene = false;
    // Only the pointers are cleared; the controls themselves are not deleted.
    Close1 = Close2 = Close3 = Close6 = Close7 = Close8 = Close12 = Close13 = Close14 = nullptr;
}
