#include "screens/CloseClass.h"

#include <eng/Audio.h>
#include <eng/Director.h>

#include "core/GameState.h"
#include "core/MiniGameFrame.h"
#include "world/DemoLavelScreen.h"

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

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t) { return onTouchesBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchesMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchesEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchesCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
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
    if (_dragging || hidden()) return true;
    Vec2 p = frame::touchPoint(this, touch);
    if (!_button->getBoundingBox().containsPoint(p)) return true;
    _dim->setVisible(true);
    AudioEngine::getInstance()->playEffect("btn.mp3");
    _dragging = true;
    _finger = touch->getId();
    _arrow->setVisible(true);
    _target->setVisible(true);
    return true;
}

void CloseClass::onTouchesMoved(Touch* touch) {
    if (!_dragging || touch->getId() != _finger) return;
    Vec2 p = frame::touchPoint(this, touch);
    if (p.x > targetX() && p.x < homeX()) _button->setPositionX(p.x);
}

void CloseClass::onTouchesEnded(Touch* touch) {
    if (!_dragging || touch->getId() != _finger) return;
    if (_button->getBoundingBox().intersectsRect(_target->getBoundingBox()))
        leaveGame();
    else
        snapBack();
}

void CloseClass::onTouchesCancelled(Touch* touch) {
    if (_dragging && touch->getId() == _finger) snapBack();
}

void CloseClass::snapBack() {
    _dim->setVisible(false);
    _button->setPosition(homeX(), kRowY * sy);
    _dragging = false;
    _finger = -1;
    _arrow->setVisible(false);
    _target->setVisible(false);
}

void CloseClass::leaveGame() {
    _dragging = false;  // the way out is taken once
    _finger = -1;
    if (Node* game = getParent()) game->stopAllActions();
    CallSoundFirstTime = false;
    GameInFirstTime = false;
    stopGameSounds(WhichGameMiniGame, getParent());
    frame::purgeTextures();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(returnScene(WhichGameMiniGame), kLeaveFade);
}

// The tracing game (1) goes back to its number picker and the counting game (2) to its own;
// every other game goes back to the world map. Until the pickers are built, those two games
// go back to the world map as well; their rows join this switch with the pickers.
Scene* CloseClass::returnScene(int game) {
    switch (game) {
        default:
            return DemoLavelScreen::createScene();
    }
}

// The scooter ride (9) keeps its engine sounds running on its own layer; they are stopped
// here (BikeRide::CarSoundStopAll on the game layer) once that game is built. No other game
// keeps sounds of its own.
void CloseClass::stopGameSounds(int game, Node* gameLayer) {
    switch (game) {
        default:
            (void)gameLayer;
            break;
    }
}
