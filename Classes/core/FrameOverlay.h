// The completion overlay of a mini-game: built at start, parked off-screen at x = 11111 and
// moved to x = 0 when the game is won; the well-done style with next and home, balloon pop's
// and bubble touch's counted number, and the presses that leave the game through them.
#pragma once

#include <eng/Layer.h>
#include <eng/Types.h>

#include <cstdint>
#include <vector>

#include "core/FrameConstruction.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace frame {

/// Where a waiting overlay is parked (x); at x = 0 it is shown.
constexpr float kParkedX = 11111.0f;

/// The overlay layer, added to `game` at `z`, holding the full-screen dimming picture
/// "overlay.png" at (512, 384), z 9999. The game adds its own pictures and buttons, then
/// calls parkOverlay.
eng::Layer* makeOverlay(eng::Node* game, int z);
/// Adds the "FullScreen.plist" particles at (512, 768), z 9999, removed when finished, and
/// parks the overlay at (11111, 0).
void parkOverlay(eng::Layer* overlay);
/// True while the overlay stands at x = 0: its buttons react, the game's own items do not.
bool overlayShown(const eng::Node* overlay);
/// Brings the overlay in: wait `delay`, then move it to (0, 0) at once.
void showOverlayAfter(eng::Node* overlay, float delay);

/// The well-done style: the banner and the next and home buttons.
struct WellDone {
    eng::Sprite* banner = nullptr;
    eng::Sprite* next = nullptr;
    eng::Sprite* home = nullptr;
};
/// "bg_well_done.png" at (512, 384); "btn_next.png" at (412, 329.441·sy) and "btn_home.png"
/// at (612, 329.441·sy), both scaled by sx; all at z 9999.
WellDone addWellDone(eng::Layer* overlay, const Scale& scale);

/// The counted number of balloon pop and bubble touch: the overlay's next button and the
/// number's objects.
struct CountedNumber {
    eng::Sprite* next = nullptr;
    std::vector<eng::Sprite*> objects;
};
/// How the objects breathe: balloon pop starts each breath with a wait of no time.
enum class Breath { Plain, AfterNoWait };
/// Adds to `overlay`, each at z 9999 and scaled sx: the `board` picture at the window centre
/// plus (15, −20); "btn_next.png" at (960 + 2·I5Width, 65), hidden; "count_%d_1.png" of n at
/// (549.101, 636.772); then the n objects "number_counting_%d.png" of n (object j tagged j,
/// anchor (0.5, 0)), each at the j-th point of the balloon variant of the layout table taken
/// through `through`'s transform to the screen, breathing for ever between (sx, 0.95·sx) and
/// (sx, sx), 0.7 s each way.
CountedNumber addCountedNumber(eng::Layer* overlay, const eng::Node* through, const char* board, int n,
                               const Scale& scale, Breath breath);

/// An overlay button is free at p (overlay space) when p is in its box, it runs no action and
/// the overlay is shown. The games whose press is a move of no distance test no more.
bool buttonFree(const eng::Sprite* button, const eng::Node* overlay, eng::Vec2 p);
/// An overlay button takes a press at p when it is free and ready (opacity 255).
bool buttonReady(const eng::Sprite* button, const eng::Node* overlay, eng::Vec2 p);
/// The press: scale to 0.9 over 0.5 s and back over 0.5 s; opacity 253 (further presses are ignored).
void pressButton(eng::Sprite* button, const Scale& scale);

/// How a pressed button shows it and keeps a second press away.
enum class PressMark {
    Pulse,       ///< scale to 0.9·sx over 0.5 s and back to sx over 0.5 s; opacity `pressedOpacity`
    StandStill,  ///< a move of no distance over 1 s: the button looks the same but is busy
};
/// When the texture cache is emptied (remove all, then the unused), seen from the click.
enum class Purge { Never, BeforeClick, AfterClick };
/// Which introductions the next scene speaks again.
enum class Introduction {
    Keep,          ///< next: the new puzzle says only its task
    SayAgain,      ///< `CallSoundFirstTime` cleared
    SayBothAgain,  ///< `CallSoundFirstTime` and `GameInFirstTime` cleared (counting, train)
};
/// One game's way of leaving through an overlay button; the game's rules give every choice.
struct Leave {
    PressMark mark;
    Purge purge;
    Introduction introduction;
    uint8_t pressedOpacity = 253;  ///< with Pulse; 255 leaves the button as it was
    float fade = 0.5f;             ///< seconds of the fade into the next scene
};
/// The well-done buttons as the fishing game has them: the pulse and opacity 253, the
/// textures emptied after the click, a 0.5 s fade; home asks for the introduction again.
inline constexpr Leave kWellDoneHome{PressMark::Pulse, Purge::AfterClick, Introduction::SayAgain};
inline constexpr Leave kWellDoneNext{PressMark::Pulse, Purge::AfterClick, Introduction::Keep};

/// The press that leaves: the introduction flags cleared as `how` says; every sound effect
/// stopped and "btn.mp3" played, the textures emptied before or after that; the button marked;
/// then the running scene replaced by `nextScene()` through the fade. The next scene is built
/// last, so its set-up sees the cleared flags and its music starts after the click.
void leaveThrough(eng::Sprite* button, const Scale& scale, const Leave& how, eng::Scene* (*nextScene)());
/// Home: the well-done press to the world map.
void goHome(eng::Sprite* home, const Scale& scale);
/// Next: the well-done press to a fresh scene of the same game.
void goNext(eng::Sprite* next, const Scale& scale, eng::Scene* (*freshScene)());
/// Tests the well-done buttons in `onTouchesBegan` (home first, then next) and handles a
/// press; true when one was pressed.
bool handleWellDone(const WellDone& buttons, const eng::Node* overlay, eng::Vec2 p, const Scale& scale,
                    eng::Scene* (*freshScene)());

}  // namespace frame
