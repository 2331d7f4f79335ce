/*
 * Builds a board of twenty number tiles and turns a tap on one into a delayed switch to the
 * tracing game. Each touch is tested against the back button and then against the tiles. A tile
 * press schedules Navigation under the name "navigation", and Navigation stores the number in
 * whichCapitalLetter before it creates the next scene. Back cancels that schedule and fades to the
 * world map instead. Opacity and running actions of the sprites decide what still reacts to a tap.
 */
#include "games/SelectLetterCapital.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/MiniGameFrame.h"
#include "core/Navigation.h"
#include "core/VoiceFeedback.h"
#include "games/AbcWriteCapital.h"

using namespace eng;

namespace {
constexpr float kColumnX[5] = {281.064f, 396.532f, 512.0f, 627.468f, 742.936f};
constexpr float kRowY[4] = {508.5f, 395.5f, 282.5f, 169.5f};

// Opacity doubles as state: 250 looks almost like 255 but fails the test against kLive. Nothing
// here sets it back, so one press retires the back button for good.
constexpr uint8_t kLive = 255;
constexpr uint8_t kPressed = 250;
constexpr float kBackX = 77.87f;  // before the phone inset
constexpr float kBackY = 64.395f;
constexpr float kPromptSeconds = 5.0f;
// As long as a tile's press, 0.25 s growing plus 0.25 s shrinking, so the game opens when the tile
// has settled.
constexpr float kNavigationDelay = 0.5f;
constexpr float kBackFade = 0.5f;
}  // namespace

Scene* SelectLetterCapital::createScene() { return frame::sceneOf<SelectLetterCapital>(); }

bool SelectLetterCapital::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;

    frame::listenTouchesOf(this);  // a cancel is a lift

    speakPrompt();

    frame::addBackground(this, "123_write_bg_1.png", scale);
    Sprite* front = frame::addBackground(this, "123_write_bg_2.png", scale);
    frame::addBackground(this, "bg_select_number.png", scale);

    for (int k = 1; k <= kTiles; ++k) {
        Sprite* tile = Sprite::create(assets::kSelectNumber(k));
        tile->setTag(k);
        tile->setPosition(tilePosition(k));
        addChild(tile, 0);
        _tiles[k - 1] = tile;
    }

    _back = Sprite::create("btn_back.png");
    _back->setPosition(kBackX - 2 * I5Width, kBackY);
    _back->setScale(sx);
    addChild(_back, 0);

    // The front picture is widened against the layer's squeeze: 1.2 times 0.85 gives a net
    // horizontal scale of 1.02.
    if (isIphone) {
        front->setScaleX(1.2f);
        setScaleX(0.85f);
    }
    return true;
}

void SelectLetterCapital::speakPrompt() {
    frame::playGameMusic("1_nw_bg.mp3");
    voice::sayClips(this, 0.1f, {{"1_nw_Select a number.mp3", kPromptSeconds}});
}

// k must be 1 to 20, as the tables are indexed without a check. Tile 7 gives i = 6, so column 1
// and row 1: (396.532, 395.5).
Vec2 SelectLetterCapital::tilePosition(int k) {
    int i = k - 1;
    return Vec2(kColumnX[i % 5], kRowY[i / 5]);
}

bool SelectLetterCapital::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _lastTouch = p;
    // Back must come first: its press lowers the opacity that tileAt reads, so the same touch
    // cannot also press a tile.
    pressBack(p);
    int k = tileAt(p);
    if (k > 0) pressTile(k);
    return true;
}

void SelectLetterCapital::onTouchesMoved(Touch* touch) { _lastTouch = frame::touchPoint(this, touch); }

void SelectLetterCapital::onTouchesEnded(Touch* touch) {
    _lastTouch = frame::touchPoint(this, touch);
    eng::log("touch ended at %.1f, %.1f", _lastTouch.x, _lastTouch.y);
}

bool SelectLetterCapital::pressBack(Vec2 p) {
    if (!_back->getBoundingBox().containsPoint(p) || _back->getOpacity() != kLive ||
        _back->getNumberOfRunningActions() != 0)
        return false;
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    frame::purgeTextures();
    _back->setOpacity(kPressed);
    _back->runAction(Sequence::create(ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f)));
    audio->stopAllEffects();
    audio->playEffect("btn.mp3");
    // The child's last word is "back": a tile pressed just before must not open its game
    // over the world map while that fades in.
    unschedule("navigation");
    Director::getInstance()->replaceScene(nav::worldMapScene(), kBackFade);
    return true;
}

// Gives the lowest-numbered live tile under p, or 0 when there is none.
int SelectLetterCapital::tileAt(Vec2 p) const {
    // Once back is pressed the picker is being left; no tile opens a game any more.
    if (_back->getOpacity() != kLive) return 0;
    for (int k = 1; k <= kTiles; ++k) {
        const Sprite* tile = _tiles[k - 1];
        if (tile->getBoundingBox().containsPoint(p) && tile->getNumberOfRunningActions() == 0 &&
            tile->getOpacity() == kLive)
            return k;
    }
    return 0;
}

void SelectLetterCapital::pressTile(int k) {
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    CallSoundFirstTime = false;  // the tracing game speaks its full introduction
    _tiles[k - 1]->runAction(Sequence::create(ScaleTo::create(0.25f, 1.05f), ScaleTo::create(0.25f, 1.0f)));
    audio->playEffect("btn.mp3");
    // k is captured by value because the call runs after this method has returned.
    scheduleOnce([this, k](float) { Navigation(k); }, kNavigationDelay, "navigation");
}

void SelectLetterCapital::Navigation(int k) {
    frame::purgeTextures();
    AudioEngine::getInstance()->stopAllEffects();
    // Set before createScene, so the choice is in place while the tracing game is built.
    whichCapitalLetter = k;
    Director::getInstance()->replaceScene(AbcWriteCapital::createScene());
}
