// The process-wide game state: the globals through which scenes hand values to each other.
//
// Plain variables on the engine's main thread; nothing is saved between runs. Each starts
// from its initial value on every launch (resetGameState() puts them back, for tests).
#pragma once

#include <eng/Types.h>

class CloseClass;

extern bool isIphone;            // phone layout switch (true after start-up)
extern float I5Width;            // horizontal inset for edge-anchored x positions
extern int WhichGameMiniGame;    // the mini-game the world map opened (0 none, 1..9)
extern int WhichNo;              // the number the counting game works on
extern int whichCapitalLetter;   // the number the tracing game works on
extern int TapToCount;           // object-counting scenes built since launch (from 1)
extern bool CallSoundFirstTime;  // the current game's full introduction was spoken
extern bool GameInFirstTime;     // second introduction flag (counting, train)
extern bool FlagForWorld;        // the world map is entered from the title screen
extern eng::Vec2 worldLastPos;   // the world map's scroll position
extern bool IsNightView;         // the world map shows its night view
extern bool IsPopUpScene;        // the parents' gate is open over the title screen
extern bool IsCheckAns;          // the parents' gate was answered correctly
extern bool isParentScene;       // the parents' corner is open over the title screen

// Close controls of the game scenes (not owning; valid while that scene runs).
extern CloseClass* Close1;   // memory cards
extern CloseClass* Close2;   // missing-number train
extern CloseClass* Close3;   // min/max fishing
extern CloseClass* Close6;   // bubble number touch
extern CloseClass* Close7;   // balloon pop
extern CloseClass* Close8;   // number tracing
extern CloseClass* Close12;  // scooter ride
extern CloseClass* Close13;  // number counting
extern CloseClass* Close14;  // object counting

/// Puts every global back to its initial value.
void resetGameState();
