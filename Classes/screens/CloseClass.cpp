#include "screens/CloseClass.h"

#include <eng/Audio.h>
#include <eng/Director.h>

#include "core/GameRegistry.h"
#include "core/GameState.h"
#include "core/MiniGameFrame.h"
#include "core/Navigation.h"

using namespace eng;

namespace {
constexpr float kRowY = 693.0f;          // the button, its target and the arrow share one row
constexpr uint8_t kButtonOpacity = 150;  // the resting button is half transparent
constexpr float kLeaveFade = 0.5f;

Sprite* addPicture(Node* parent, const char* file, Vec2 pos, float scale, int z, bool visible) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    s->setScale(scale);
    s->setVisible(visible);
    parent->addChild(s, z);
    return s;
}
}  // namespace

bool CloseClass::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    Size win = Director::getInstance()->getWinSize();

    _dim = addPicture(this, "overlay.png", Vec2(win.width / 2, win.height / 2), sx, 0, false);
    _arrow = addPicture(this, "close_arrow.png", Vec2(515, kRowY * sy), sx, 1, false);
    _arrow->setFlippedX(true);  // it points left, towards the target
    _target = addPicture(this, "btn_close.png", Vec2(targetX(), kRowY * sy), sx, 1, false);
    _button = addPicture(this, "btn_close.png", Vec2(homeX(), kRowY * sy), sx, 1, true);
    _button->setOpacity(kButtonOpacity);

    frame::listenTouchesOf(this);  // with its own onTouchesCancelled
    return true;
}

CloseClass* CloseClass::addTo(Node* layer, CloseClass*& global, int z) {
    global = CloseClass::create();
    if (!global) return nullptr;
    global->_global = &global;
    layer->addChild(global, z);
    return global;
}

// The global must not point at a control whose scene is gone.
void CloseClass::onExit() {
    if (_global && *_global == this) *_global = nullptr;
    _global = nullptr;
    _drag.reset();
    Layer::onExit();
}

float CloseClass::homeX() const { return 954.0f + 2 * I5Width; }
float CloseClass::targetX() const { return 70.0f - 2 * I5Width; }

// Scaled to 0 when the game is won. A touch cannot be converted into a space of no size, so
// the control simply stops reacting.
bool CloseClass::hidden() const { return getScaleX() == 0.0f || getScaleY() == 0.0f || !isVisible(); }

void CloseClass::showDragging(bool on) {
    _dim->setVisible(on);
    _arrow->setVisible(on);
    _target->setVisible(on);
}

bool CloseClass::onTouchesBegan(Touch* touch) {
    if (_drag.active() || _left || hidden()) return true;
    Vec2 p = frame::touchPoint(this, touch);
    if (!_button->getBoundingBox().containsPoint(p)) return true;
    _dim->setVisible(true);
    AudioEngine::getInstance()->playEffect("btn.mp3");
    _drag.grab(_button, touch);
    // The button slides along its row, strictly between its target and its rest.
    _drag.setBounds(Rect(targetX(), -1e9f, homeX() - targetX(), 2e9f));
    _drag.followXOnly(true);
    _arrow->setVisible(true);
    _target->setVisible(true);
    return true;
}

void CloseClass::onTouchesMoved(Touch* touch) { _drag.follow(touch, frame::touchPoint(this, touch)); }

// A control hidden while a finger held it (the game was won meanwhile) no longer leaves:
// the lift only puts it back to rest.
void CloseClass::onTouchesEnded(Touch* touch) {
    if (!_drag.release(touch)) return;
    if (!hidden() && frame::Drag::overlaps(_button, _target))
        leaveGame();
    else
        snapBack();
}

// A cancelled touch never leaves the game: the control snaps back.
void CloseClass::onTouchesCancelled(Touch* touch) {
    if (_drag.release(touch)) snapBack();
}

void CloseClass::snapBack() {
    _dim->setVisible(false);
    _button->setPosition(homeX(), kRowY * sy);
    _drag.reset();
    _arrow->setVisible(false);
    _target->setVisible(false);
}

void CloseClass::leaveGame() {
    _left = true;  // the way out is taken once
    if (Node* game = getParent()) game->stopAllActions();
    CallSoundFirstTime = false;
    GameInFirstTime = false;
    stopGameSounds(WhichGameMiniGame, getParent());
    frame::purgeTextures();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(returnScene(WhichGameMiniGame), kLeaveFade);
}

// The tracing and counting games go back to their number pickers, the others to the world
// map, as the game's row in the table of games says.
Scene* CloseClass::returnScene(int game) {
    const GameRow* row = findGame(game);
    if (row && row->returnScene) return row->returnScene();
    return nav::worldMapScene();
}

// Only a game that keeps sounds of its own outside the effect list (the scooter ride's
// engine) has a stopper in its row.
void CloseClass::stopGameSounds(int game, Node* gameLayer) {
    const GameRow* row = findGame(game);
    if (row && row->stopSounds) row->stopSounds(gameLayer);
}
