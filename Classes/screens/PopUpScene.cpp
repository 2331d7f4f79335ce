/*
 * Shows a random sum or product and compares it with a number typed on a drawn keypad. All input
 * is handled on touch down: onTouchBegan() finds the key under the finger, and the key's tag
 * decides between adding a digit, clearing and checking. The result reaches the title screen only
 * through the shared flags IsPopUpScene and IsCheckAns, so the order in which they are set and the
 * panel is removed matters.
 */
#include "screens/PopUpScene.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Label.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Texture.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"

using namespace eng;

namespace {
constexpr int kDigitZeroKey = 10;  // carries the digit 0 (tag 0)
// Clear and enter use their key numbers as tags, which lie above the digit tags 0 to 9 and so
// cannot be mistaken for a digit.
constexpr int kClearKey = 11;
constexpr int kEnterKey = 12;

// The key number picks the picture and the slot in _keys; x and y are for a 1024 x 768 screen and
// are scaled in init().
struct KeyPlace {
    int key;
    float x, y;
};
// The 3 x 3 digit grid, then the column of 0, clear and enter.
constexpr KeyPlace kKeypad[12] = {
    {1, 346, 218}, {2, 456, 218}, {3, 566, 218}, {4, 346, 318},       {5, 456, 318},       {6, 566, 318},
    {7, 346, 418}, {8, 456, 418}, {9, 566, 418}, {10, 677.783f, 318}, {11, 677.783f, 418}, {12, 677.783f, 218},
};
}  // namespace

Scene* PopUpScene::createScene() {
    Scene* scene = Scene::create();
    if (PopUpScene* layer = PopUpScene::create()) scene->addChild(layer);
    return scene;
}

// Whatever takes this panel out of the running scene (its own close button, or the title
// screen ending under it while a fade runs) ends its hold on the title screen.
void PopUpScene::onExit() {
    // IsCheckAns is left alone here, so a right answer outlives the panel until the title screen's
    // update() reads it.
    IsPopUpScene = false;
    Layer::onExit();
}

bool PopUpScene::init() {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    sx = win.width / 1024.0f;
    sy = win.height / 768.0f;

    TextureCache::getInstance()->removeAllTextures();
    AnimationCache::destroyInstance();

    Sprite* dim = Sprite::create("overlay.png");
    dim->setPosition(win.width / 2, win.height / 2);
    dim->setScale(sx, sy);
    addChild(dim, 0);
    Sprite* board = Sprite::create("bg_check.png");
    board->setPosition(512 * sx, 405.756f * sy);
    board->setScale(sx, sy);
    addChild(board, 0);

    _a = random(2, 9);
    _b = random(2, 9);
    _operator = random(1, 2);
    // Operands from 2 to 9 give sums of 4 to 18 and products of 4 to 81, so two typed digits are
    // enough for any answer.
    _answer = _operator == 1 ? _a + _b : _a * _b;

    auto label = [this](const std::string& text, float x, float y) {
        Label* l = Label::createWithTTF(text, "ARLRDBD.TTF", 50);
        l->setPosition(x * sx, y * sy);
        l->setScale(sx);
        addChild(l, 0);
        return l;
    };
    _labelA = label(std::to_string(_a), 378.066f, 522.76f);
    _labelOperator = label(_operator == 1 ? "+" : "*", 440.792f, 518.76f);
    _labelB = label(std::to_string(_b), 499.62f, 522.76f);

    for (const KeyPlace& k : kKeypad) {
        Sprite* key = Sprite::create(assets::kKeypadButton(k.key));
        key->setPosition(k.x * sx, k.y * sy);
        key->setScale(sx);
        // The tag is what gets typed: key 10 carries 0, while keys 1 to 9 carry their own number.
        key->setTag(k.key == kDigitZeroKey ? 0 : k.key);
        addChild(key, 0);
        _keys[k.key - 1] = key;
    }

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    _entry = label("", 638.017f, 522.76f);
    _digitCount = 0;

    _close = Sprite::create("btn_home.png");
    _close->setPosition(775 * sx, 600 * sy);
    _close->setScale(sx);
    addChild(_close, 200);
    log("CorrctAns = %d", _answer);
    return true;
}

void PopUpScene::pressAnimation(Sprite* key) {
    key->runAction(Sequence::create(ScaleTo::create(0.2f, 0.97f * sx), ScaleTo::create(0.2f, sx)));
}

// The old digits may stay in _digits, since a slot is written again before it is read.
void PopUpScene::clearEntry() {
    _entry->setString("");
    _digitCount = 0;
}

bool PopUpScene::onTouchBegan(Touch* touch) {
    Vec2 p = convertTouchToNodeSpace(touch);
    auto* audio = AudioEngine::getInstance();

    if (_close->getBoundingBox().containsPoint(p)) {
        IsPopUpScene = false;
        IsCheckAns = false;
        audio->playEffect("btn.mp3");
        // The method returns right after this, so no key is tested on a panel that has left the
        // tree.
        removeFromParent();
        return true;
    }

    for (int k = 1; k <= 12; ++k) {
        Sprite* key = _keys[k - 1];
        if (!key->getBoundingBox().containsPoint(p)) continue;
        audio->playEffect("btn.mp3");
        // The clip goes by key number, not by tag, so the digit 0 asks for clip 10.
        const std::string tapClip = assets::kKeypadTap(k);
        if (key->getTag() == kClearKey) {
            audio->playEffect(tapClip);
            pressAnimation(key);
            clearEntry();
        } else if (key->getTag() == kEnterKey) {
            audio->playEffect(tapClip);
            pressAnimation(key);
            // An empty entry can never pass, as the smallest answer is 4. A leading zero does no
            // harm: "08" reads as 8.
            int entered = std::atoi(_entry->getString().c_str());  // empty reads as 0
            if (entered == _answer) {
                IsPopUpScene = false;
                IsCheckAns = true;
                // The panel removes itself at the end of the sequence, after both flags are set.
                runAction(Sequence::create(EaseBackInOut::create(ScaleTo::create(0.0f, 0.0f)), RemoveSelf::create()));
            } else {
                clearEntry();
                runAction(FShake::actionWithDuration(1.0f, 10.0f));
            }
        } else {
            // A third digit is ignored without a sound, which also keeps the index inside the two
            // slots of _digits.
            if (_digitCount >= 2) return false;
            audio->playEffect(tapClip);
            pressAnimation(key);
            _digits[_digitCount++] = key->getTag();
            _entry->setString(_digitCount == 1 ? std::to_string(_digits[0])
                                               : std::to_string(_digits[0]) + std::to_string(_digits[1]));
        }
        break;
    }
    return true;
}

void PopUpScene::onTouchMoved(Touch*) {}
void PopUpScene::onTouchEnded(Touch*) {}
