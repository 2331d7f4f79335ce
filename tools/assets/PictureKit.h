// Drawing pieces the placeholder pictures are made of: buttons and icons, number tiles,
// trees, houses, hills, clouds, balloons, fish, the counting objects and the mascot.
//
// Every piece draws into the whole canvas it is given (or a box of it) and leaves the
// space around its shape transparent. Positions are in pixels, y down.
#pragma once

#include <cstdint>
#include <string>

#include "Canvas.h"

namespace gen {

namespace colours {
constexpr Rgba skyTop = rgb(0x5BB8F5), skyBottom = rgb(0xCDEBFF);
constexpr Rgba nightTop = rgb(0x0A1238), nightBottom = rgb(0x27366F);
constexpr Rgba grass = rgb(0x6CC04A), grassDark = rgb(0x4A9A33), soil = rgb(0x9C6B3A);
constexpr Rgba road = rgb(0x8E8A86), wood = rgb(0xB47A3E), trunk = rgb(0x855A2E);
constexpr Rgba ink = rgb(0x2B2B3A), white = rgb(0xFFFFFF), cream = rgb(0xFFF6DC), gold = rgb(0xFFC61A);
constexpr Rgba water = rgb(0x3FA7E0), sea = rgb(0x1E7FC4);
}  // namespace colours

/// A stable 32-bit hash of a name, for colours and shapes that differ between files.
uint32_t nameHash(const std::string& s);

// Words and numbers stand out from what lies right behind them (their rim, or the plate
// they are printed on) by 7:1, with room above the 4.5:1 that text needs for the smoothing
// of a picture the screen shows scaled.
/// A rim or plate for glyphs of colour `fill`, in the colour of `face`: darkened for light
/// glyphs, lightened for dark ones, until the glyphs stand out from it.
Rgba rimFor(Rgba fill, Rgba face);
/// `c` darkened until white glyphs (or a white rim) stand out from it.
Rgba deepen(Rgba c);
/// White or the ink colour, whichever stands out more from `plate`.
Rgba inkOn(Rgba plate);

enum class Icon { None, Next, Back, Home, Close, Play, Star, Share, Up, Pedal, Question };

/// A round button filling the canvas: rim, face, highlight and an icon or a label.
void roundButton(Canvas& c, Rgba face, Icon icon, const std::string& label = "");
/// The same button as a disc of radius r about (cx, cy), the rest of the canvas left clear.
void roundButtonAt(Canvas& c, Rgba face, Icon icon, const std::string& label, float cx, float cy, float r);
/// A rounded, pill-like button with a label (and an optional icon on its left).
void pillButton(Canvas& c, Rgba face, const std::string& label, Icon icon = Icon::None);
/// An icon in the box (x0, y0)-(x1, y1).
void icon(Canvas& c, Icon icon, float x0, float y0, float x1, float y1, Rgba colour);

/// A rounded tile with a number or a short text, filling the canvas.
void tile(Canvas& c, Rgba face, const std::string& text, float radius = 14);
/// A board (a framed panel) filling the canvas, with a title strip when title is not empty.
void board(Canvas& c, Rgba face, Rgba frame, const std::string& title);
/// A number drawn large with an outline, on transparent ground.
void numberGlyph(Canvas& c, const std::string& text, Rgba fill, Rgba edge, float margin = 4);

enum class TreeStyle { Round, Pine, Bush, Poplar, Blossom, Great };
/// A tree standing on the bottom edge of the canvas.
void tree(Canvas& c, TreeStyle style, Rgba crown, uint32_t seed, bool night = false);

struct HouseLook {
    Rgba wall = colours::cream;
    Rgba roof = rgb(0xD2463C);
    bool doorOpen = false;
    bool night = false;
    std::string sign;  // a short name over the door ("Write", "Count")
};
/// A house standing on the bottom edge of the canvas.
void house(Canvas& c, const HouseLook& look);

/// A cloud of overlapping puffs.
void cloud(Canvas& c, uint32_t seed, Rgba colour = colours::white);
/// A hill: a wide hump rising from the bottom edge.
void hill(Canvas& c, Rgba colour, uint32_t seed);
/// A balloon on a string. frame 1 is whole; frames 2 to 6 show it bursting.
void balloon(Canvas& c, Rgba colour, int frame);
/// A fish facing left; `frame` of `frames` moves its tail and fins.
void fish(Canvas& c, Rgba colour, int frame, int frames);
/// The counting object of number n (sun, apples, balls, ...) centred in the box.
void countingObject(Canvas& c, int n, float cx, float cy, float size);
/// The mascot Tilko, a round friendly figure, standing in the box; `eyesShut` for blinks.
void mascotFigure(Canvas& c, float x0, float y0, float x1, float y1, bool eyesShut, int face = 0);
/// A sky gradient over the whole canvas.
void sky(Canvas& c, bool night);

}  // namespace gen
