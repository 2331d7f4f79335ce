// The pieces every mini-game scene is built from, one file each; a game includes them all
// here and calls them from its own set-up and handlers, so each game still reads straight
// through in its own file:
//
//  - construction: the window scale, the touch listener, the physics scene of the games that
//    need one, the background, the phone squeeze, the mascots;
//  - touches: a touch converted into the layer's own space;
//  - clouds: one table row per game (picture, count, start points) and the cloud they drift;
//  - the completion overlay: built at start, parked off-screen at x = 11111 and moved to
//    x = 0 when the game is won; the well-done style with next and home, and their logic;
//  - choices: four numbers to choose from, the answer among them;
//  - the object layout table that shows a number as that many objects, in both variants;
//  - winning: hiding the close control, the completion particles, "all_complete.mp3";
//  - the mascot: the happy animation with each game's sound stopping, and the idle loop.
#pragma once

#include "core/FrameChoices.h"
#include "core/FrameClouds.h"
#include "core/FrameConstruction.h"
#include "core/FrameMascot.h"
#include "core/FrameOverlay.h"
#include "core/FrameTouches.h"
#include "core/FrameWinning.h"
#include "core/ObjectLayout.h"
