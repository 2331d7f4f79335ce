/*
 * Shows a garden with a board of twenty number tiles and leaves it on the first accepted tap,
 * either to the counting game or to the world map. A touch goes to pressBack and, if that
 * declines, to pickTile; whichever accepts it calls leave, which sets the _leaving flag that shuts
 * out later touches. Unlike a delayed switch, the scene is replaced within the touch itself, and
 * the press animation plays during the fade.
 */
#include "games/SelectNoScene.h"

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
#include "games/CountingGarden.h"
#include "games/NumberCountingScene.h"

using namespace eng;

namespace {
constexpr int kTiles = 20;
constexpr float kColumns[5] = {281.064f, 396.532f, 512.0f, 627.468f, 742.936f};
constexpr float kRows[4] = {508.5f, 395.5f, 282.5f, 169.5f};
constexpr int kBoardZ = 50;
// A sprite takes taps only at exactly this opacity, so the two values below both switch it off;
// 150 also dims the picked tile visibly.
constexpr uint8_t kReady = 255;
constexpr uint8_t kBackPressed = 250;
constexpr uint8_t kTilePicked = 150;
constexpr float kFade = 0.5f;
}  // namespace

Scene* SelectNoScene::createScene() { return frame::sceneOf<SelectNoScene>(); }

// Valid for k from 1 to 20 only. Tile 13 gives 12 % 5 = 2 and 12 / 5 = 2, so it stands at (512,
// 282.5).
Vec2 SelectNoScene::tilePlace(int k) { return {kColumns[(k - 1) % 5], kRows[(k - 1) / 5]}; }

bool SelectNoScene::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    frame::listenTouchesOf(this);

    frame::playGameMusic("2_nc_bg.mp3");
    voice::sayClips(this, 0.1f, {{"1_nw_Select a number.mp3", 5.0f}});

    garden::addBack(this, sx);
    // Called directly so that the first cloud is requested during init; the schedule takes care of
    // the later ones.
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");
    garden::addBranches(this, sx);
    garden::addFront(this, sx);
    Size win = Director::getInstance()->getWinSize();
    Sprite* board = Sprite::create("bg_select_number.png");
    board->setPosition(win.width / 2, win.height / 2);
    board->setScale(sx);
    addChild(board, kBoardZ);
    garden::addFlowers(this, sx);

    addTiles();
    _back = Sprite::create("btn_back.png");
    _back->setPosition(75 - 2 * I5Width, 73);
    _back->setScale(sx);
    addChild(_back, kBoardZ);

    // Applied to the whole layer once the board, tiles and back button have been added.
    frame::squeezeForPhone(this);
    return true;
}

void SelectNoScene::addTiles() {
    for (int k = 1; k <= kTiles; ++k) {
        Sprite* tile = Sprite::create(assets::kSelectNumber(k));
        tile->setPosition(tilePlace(k));
        addChild(tile, kBoardZ, k);
        // Stored at index k, not k - 1, so slot 0 stays null and loops over the tiles must start
        // at 1.
        _tiles[k] = tile;
    }
}

void SelectNoScene::CloudMovescall(float) { frame::addCloud(this, frame::kCountingClouds); }

bool SelectNoScene::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _lastTouch = p;
    // One scene change per picker: a second finger in the same frame picks nothing more.
    if (_leaving) return true;
    if (pressBack(p)) return true;
    pickTile(p);
    return true;
}

void SelectNoScene::onTouchesMoved(Touch* touch) { _lastTouch = frame::touchPoint(this, touch); }

// Only logs: _lastTouch keeps the point of the last began or moved event.
void SelectNoScene::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("SelectNoScene touch ended at %.1f, %.1f", p.x, p.y);
}

// The request to pick a number is not to start over the next scene while the fade lasts.
void SelectNoScene::leave() {
    // Never cleared here, so call leave only when a scene change surely follows; otherwise the
    // picker stays deaf to touches.
    _leaving = true;
    stopAllActions();
}

bool SelectNoScene::pressBack(Vec2 p) {
    if (!_back->getBoundingBox().containsPoint(p) || _back->getOpacity() != kReady || !_back->isVisible() ||
        _back->getNumberOfRunningActions() != 0)
        return false;
    leave();
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    // The click is started after stopAllEffects, which would otherwise cut it off.
    audio->playEffect("btn.mp3");
    _back->setOpacity(kBackPressed);
    _back->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)));
    frame::purgeTextures();
    Director::getInstance()->replaceScene(nav::worldMapScene(), kFade);
    return true;
}

// Takes the first ready tile under p in number order and returns at once, so one touch picks at
// most one number.
bool SelectNoScene::pickTile(Vec2 p) {
    for (int k = 1; k <= kTiles; ++k) {
        Sprite* tile = _tiles[k];
        if (!tile->getBoundingBox().containsPoint(p) || tile->getNumberOfRunningActions() != 0 ||
            tile->getOpacity() != kReady)
            continue;
        leave();
        frame::purgeTextures();
        CallSoundFirstTime = false;
        // Must precede createScene below, so that the picked number is already set while the
        // counting scene is built.
        WhichNo = k;
        auto* audio = AudioEngine::getInstance();
        audio->stopAllEffects();
        audio->playEffect("btn.mp3");
        tile->setOpacity(kTilePicked);
        // The press lasts 0.4 s and so fits within the 0.5 s fade.
        tile->runAction(Sequence::create(ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f)));
        Director::getInstance()->replaceScene(NumberCountingScene::createScene(), kFade);
        return true;
    }
    return false;
}
