// The pieces every mini-game scene is built from. A game calls them from its own set-up
// and handlers, so each game still reads straight through in its own file:
//
//  - construction: the window scale, the touch listener, the physics scene of the games that
//    need one, the background, the phone squeeze, the mascots;
//  - touches: a touch converted into the layer's own space;
//  - clouds: one table row per game (picture, count, start points) and the cloud they drift;
//  - the completion overlay: built at start, parked off-screen at x = 11111 and moved to
//    x = 0 when the game is won; the well-done style with next and home, and their logic;
//  - the object layout table that shows a number as that many objects, in both variants;
//  - winning: hiding the close control, the completion particles, "all_complete.mp3";
//  - the mascot: the happy animation with each game's sound stopping, and the idle loop.
#pragma once

#include <eng/Layer.h>
#include <eng/Types.h>

#include <cstdint>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Label;
class Node;
class ParticleSystemQuad;
class PhysicsScene;
class SkeletonAnimation;
class SkeletonTrackEntry;
class Sprite;
class Touch;
}  // namespace eng

namespace frame {

// --- construction -----------------------------------------------------------------------------

/// The scene of a screen class: a plain scene holding one layer of the class, built by its
/// `create` (the scene stays empty when the set-up fails).
template <class Screen>
eng::Scene* sceneOf() {
    eng::Scene* scene = eng::Scene::create();
    if (Screen* layer = Screen::create()) scene->addChild(layer);
    return scene;
}

/// The layouts' scale factors: window width / 1024 and height / 768.
struct Scale {
    float sx = 1.0f;
    float sy = 1.0f;
};
Scale windowScale();

/// Registers one single-touch listener for `layer` with scene-graph priority; `moved`,
/// `ended` and `cancelled` may be empty. A cancelled touch goes to `ended` unless a
/// `cancelled` handler is given: a touch the system takes away is a lift.
void listenTouches(eng::Node* layer, std::function<bool(eng::Touch*)> began,
                   std::function<void(eng::Touch*)> moved = {}, std::function<void(eng::Touch*)> ended = {},
                   std::function<void(eng::Touch*)> cancelled = {});

/// The listener of a screen: its `onTouchesBegan`, `onTouchesMoved` and `onTouchesEnded`. A
/// cancelled touch goes to its `onTouchesCancelled` where it has one, else it is a lift.
template <class Screen>
void listenTouchesOf(Screen* screen) {
    std::function<void(eng::Touch*)> cancelled;
    if constexpr (requires { screen->onTouchesCancelled(nullptr); })
        cancelled = [screen](eng::Touch* t) { screen->onTouchesCancelled(t); };
    listenTouches(
        screen, [screen](eng::Touch* t) { return screen->onTouchesBegan(t); },
        [screen](eng::Touch* t) { screen->onTouchesMoved(t); }, [screen](eng::Touch* t) { screen->onTouchesEnded(t); },
        std::move(cancelled));
}

/// A game's own music: the background music stops, then `file` starts, looped.
void playGameMusic(const char* file);

/// A physics scene whose world has no gravity (the balloon and bubble games).
eng::PhysicsScene* gravityFreeScene();

/// The background picture at the window centre, scaled by sx.
eng::Sprite* addBackground(eng::Node* layer, const std::string& file, const Scale& scale, int z = 0);

/// The phone layout (isIphone, always true after start-up): horizontal scale 0.85 about the centre.
void squeezeForPhone(eng::Node* layer);

/// The front-view mascot ("tilko_front") and the side view ("tilko_side_new").
eng::SkeletonAnimation* makeFrontMascot(float skeletonScale = 1.0f);
eng::SkeletonAnimation* makeSideMascot(float skeletonScale = 1.0f);

/// The top banner of balloon pop and bubble touch with the asked number on it.
struct NumberBanner {
    eng::Sprite* banner = nullptr;
    eng::Label* label = nullptr;
};
/// `picture` at (512, 707.713), scaled sx, at `bannerZ`; n in the bitmap font "font_3.fnt",
/// font size 100, at (502, 681.352), scale 0.5, at `labelZ`.
NumberBanner addNumberBanner(eng::Node* layer, const char* picture, int n, const Scale& scale, int bannerZ,
                             int labelZ);

/// Empties the texture cache before a scene change: remove all, then remove the unused.
void purgeTextures();

// --- touches -----------------------------------------------------------------------------------

/// The touch's location (view coordinates) converted to GL and then into `layer`'s space.
eng::Vec2 touchPoint(const eng::Node* layer, const eng::Touch* touch);

// --- clouds -------------------------------------------------------------------------------------

/// One game's clouds: picture format (with k = 1..count), how many pictures and start points.
struct CloudSet {
    const char* format;
    int count;
    eng::Vec2 starts[4];
};
extern const CloudSet kTracingClouds;   // number tracing
extern const CloudSet kBalloonClouds;   // balloon pop
extern const CloudSet kBubbleClouds;    // bubble number touch
extern const CloudSet kFishingClouds;   // min/max fishing
extern const CloudSet kTrainClouds;     // missing-number train
extern const CloudSet kCountingClouds;  // number counting, its number picker, object counting
/// A game calls its CloudMovescall now and then every this many seconds.
constexpr float kCloudInterval = 5.0f;
/// Tag every cloud carries.
constexpr int kCloudTag = 100;

/// One cloud: a random picture of the set at a random start point (z 0, tag 100) that drifts
/// (5000, 0) over 70 to 80 s and so leaves the screen to the right; then it is removed.
eng::Sprite* addCloud(eng::Node* layer, const CloudSet& clouds);

// --- completion overlay ---------------------------------------------------------------------------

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

// --- choices --------------------------------------------------------------------------------------

/// Four numbers to choose from, `answer` among them: five other numbers of 1..20, all
/// different, are drawn in turn (the fifth is drawn but never shown); then one of the four
/// places, drawn from 1..4, is given to `answer`.
std::array<int, 4> fourChoicesWith(int answer);

// --- object layout -------------------------------------------------------------------------------

/// The two variants of the layout table: the counting game's, and the one balloon pop and
/// bubble touch use (its rows for 9 and 14 differ).
enum class Layout { Counting, Balloon };
/// Where the n objects of number n stand (design points), object 1 first; empty outside 1..20.
std::vector<eng::Vec2> objectLayout(int n, Layout variant);

// --- winning ----------------------------------------------------------------------------------------

/// Hides the close control (scale 0); it no longer reacts.
void hideClose(eng::Node* close);
/// "GameComplete2.plist" at (512, 384), z 100, kept emitting, removed when finished.
eng::ParticleSystemQuad* addGameCompleteParticles(eng::Node* layer);
/// Runs on `layer`: wait `delay`, then "all_complete.mp3" for 5 s.
void sayAllComplete(eng::Node* layer, float delay);

// --- the mascot ------------------------------------------------------------------------------------

/// Which happy sounds first stop the other sound effects, per game.
struct HappySounds {
    bool stopBefore5;  ///< before "happy_6.mp3" (animation 5)
    bool stopBefore6;  ///< before "happy_7.mp3" (animation 6)
};
inline constexpr HappySounds kBubbleHappy{true, false};
inline constexpr HappySounds kCardsHappy{true, true};
/// Number tracing, balloon pop, the train and number counting never stop other sounds.
inline constexpr HappySounds kQuietHappy{false, false};

/// The happy animation: draws b in 1..6; 5 plays "happy_6.mp3", 6 plays "happy_7.mp3" (after
/// stopping the other effects where the game's row says so); the mascot's actions stop, its
/// track 0 plays "happy_b" once with "still_1" (looped) queued behind. Returns b.
int playHappy(eng::SkeletonAnimation* mascot, const HappySounds& sounds);

/// NormalAnimation: the idle list emptied and filled with "still_1" .. "still_5".
void fillIdleList(std::vector<std::string>& idle);
/// RandomAnimation's step, every frame: when the mascot's track 0 has nothing playing or
/// nothing queued, one idle animation drawn from the list (32-bit random modulo its length)
/// is queued, played once, with no delay. Nothing is queued behind a looping talk
/// (an animation named "...talk"): the mascot talks until the game's talking step ends.
void idleStep(eng::SkeletonAnimation* mascot, const std::vector<std::string>& idle);
/// True when the entry is a looping talk animation.
bool isTalking(const eng::SkeletonTrackEntry* entry);

}  // namespace frame
