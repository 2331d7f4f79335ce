/*
 * Builds the title screen as one layer, starts its endless idle loops and answers touches by
 * running short reactions on top of them. A node's opacity or its count of running actions tells
 * whether it is free to react again, so a new action on a grown-up button or on the bike group
 * also changes when it can be tapped. The way to the parents' corner runs through shared flags: a
 * 3 s hold sets IsPopUpScene and adds the gate, a right answer there sets IsCheckAns, update()
 * turns that into a call 0.5 s later, and PopUpSoundCall() sets isParentScene and adds the corner.
 */
#include "screens/MainScene.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Random.h>
#include <eng/Texture.h>

#include <cstdio>

#include "bridge/NativeInterface.h"
#include "bridge/Settings.h"
#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Navigation.h"
#include "core/UrlQuery.h"
#include "screens/PopUpScene.h"
#include "screens/SoundSetting.h"

using namespace eng;

namespace {
// A toy at rest has opacity 255; a reacting one 254 until its reaction ends.
constexpr uint8_t kIdle = 255;
// One step below full opacity is invisible to the eye, so the value can serve as a lock without a
// separate flag per toy.
constexpr uint8_t kBusy = 254;

// The reaction's end: back to idle at once.
FiniteTimeAction* backToIdle() { return FadeTo::create(0.0f, kIdle); }
}  // namespace

Scene* nav::titleScene() { return MainScene::createScene(); }

// If the layer cannot be created, the caller still gets a scene, only an empty one.
Scene* MainScene::createScene() {
    Scene* scene = Scene::create();
    if (MainScene* layer = MainScene::create()) scene->addChild(layer);
    return scene;
}

bool MainScene::init() {
    if (!Layer::init()) return false;

    FlagForWorld = true;
    Size win = Director::getInstance()->getWinSize();
    // Positions are written for a 1024 x 768 screen. On a 2048 x 1536 window both factors are 2,
    // so the title's x of 522.5 lands at 1045.
    sx = win.width / 1024.0f;
    sy = win.height / 768.0f;
    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("main_bg.mp3", true);

    // The title is spoken once on entry.
    runAction(Sequence::create(SoundAction::create("Tilkoland.mp3", 3.0f, 0)));

    buildSprites();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    // A touch the system cancels (a call, the app sent away) is a lift: the holds stop.
    listener->onTouchCancelled = [this](Touch* t) { onTouchEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    scheduleUpdate();

    // Both hold pictures stay in the tree at scale 0 and are shown by scaling them to 1. Their z
    // of 999 puts them over the toys and buttons but under the gate (5000) and the corner (50000).
    _holdOverlay = addSprite(this, "overlay.png", Vec2(512 * sx, 384 * sy), 999, 0.0f);
    _holdHint = addSprite(this, "btn_hold_for.png", Vec2(512 * sx, 384 * sy), 999, 0.0f);

    if (isIphone) {
        setScaleX(0.85f);
        // The layer is squeezed to 0.85 of its width, and 0.85 * 1.2 = 1.02, so the background
        // still ends up slightly wider than sx alone would make it.
        _background->setScale(1.2f * sx, sy);
    }
    startIdleLoops();
    return true;
}

Sprite* MainScene::addSprite(Node* parent, const char* file, Vec2 pos, int z, float scale, Vec2 anchor, bool visible) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    s->setAnchorPoint(anchor);
    s->setScale(scale);
    s->setVisible(visible);
    parent->addChild(s, z);
    return s;
}

void MainScene::buildSprites() {
    Size win = Director::getInstance()->getWinSize();
    // With the top anchor a position names the middle of the picture's upper edge, so the two
    // corner buttons at 775 hang from just above the 768 high screen. The bottom anchor lets the
    // cat stand on its y.
    const Vec2 top(0.5f, 1.0f), bottom(0.5f, 0.0f);

    _background = addSprite(this, "default_bg.png", Vec2(win.width / 2, win.height / 2), 0, 1.0f);
    _background->setScale(1.2f * sx, sy);
    _title = addSprite(this, "default_title.png", Vec2(522.5f * sx, 587 * sy), 0, sx);
    _playButton = addSprite(this, "btn_play.png", Vec2(516.341f * sx, 162.009f * sy), 55, sy);
    // The I5Width shift moves the two corner buttons outwards by the same amount, this one to the
    // left and the next one to the right.
    _parentsButton = addSprite(this, "btn_for_parents.png", Vec2(52.784f * sx - 2 * I5Width, 775 * sy), 20, sy, top);
    _moreButton = addSprite(this, "btn_more.png", Vec2(992.298f * sx + 2 * I5Width, 775 * sy), 20, sy, top);

    const Vec2 cubeAt[3] = {{370.5f, 268.5f}, {546.5f, 336.5f}, {753, 268.5f}};
    for (int k = 0; k < 3; ++k) {
        _cubes[k] = addSprite(this, assets::kTitleCube(k + 1).c_str(), cubeAt[k], 50, sy);
    }
    _catOpen = addSprite(this, "cat_1.png", Vec2(918, 66), 50, sy, bottom);
    _catShut = addSprite(this, "cat_2.png", Vec2(918, 66), 50, sy, bottom, false);

    _bikeGroup = Layer::create();
    // The group must rest at (0, 0): onTouchBegan() compares a point in this layer's space with
    // the mascot's box, which is in the group's space, and the two agree only without an offset.
    _bikeGroup->setPosition(0, 0);
    addChild(_bikeGroup, 50);
    _bikeBody = addSprite(_bikeGroup, "bike_ride_main_bike_back.png", Vec2(195, 168), 50, sy);
    _frontWheel = addSprite(_bikeGroup, "bike_ride_main_bike_wheel_1.png", Vec2(226, 94), 50, sy);
    _backWheel = addSprite(_bikeGroup, "bike_ride_main_bike_wheel_2.png", Vec2(168, 94), 50, sy);
    _mascot = addSprite(_bikeGroup, "bike_ride_main_bike_front_3.png", Vec2(195, 168), 50, sy);
    _mascotOther =
        addSprite(_bikeGroup, "bike_ride_main_bike_front_1.png", Vec2(195, 168), 50, sy, Vec2::ANCHOR_MIDDLE, false);

    _monkeyOpen = addSprite(this, "monkey_1.png", Vec2(270, 822), 50, sy, top);
    _monkeyShut = addSprite(this, "monkey_2.png", Vec2(270, 822), 50, sy, top, false);
}

namespace {
// Eyes shut for 0.2 s every `period` seconds: the open frame hides while the shut one shows.
void blink(Sprite* open, Sprite* shut, float period, FiniteTimeAction* beforeShow = nullptr) {
    // Both loops last period + 0.2 s, 4.2 s for the mascot, and start together, which keeps the
    // two frames alternating. A change to one delay has to be made in the other loop too, or both
    // frames would show or vanish at once. The beforeShow step runs while the shut frame is still
    // hidden.
    open->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(period), Hide::create(), DelayTime::create(0.2f), Show::create())));
    shut->runAction(RepeatForever::create(Sequence::create(DelayTime::create(period), beforeShow, Show::create(),
                                                           DelayTime::create(0.2f), Hide::create())));
}
}  // namespace

void MainScene::startIdleLoops() {
    // Title: a wobble, a pause of 3 to 5 s (drawn once), a short pop.
    float d = 3.0f + 2.0f * float(double(random32()) / 4294967296.0);
    // The skews cancel out and the last scale is absolute, so repeats do not drift. A draw in the
    // middle of the range gives d = 4 s and a cycle of 0.8 + 4 + 0.2 = 5 s.
    _title->runAction(RepeatForever::create(Sequence::create(SkewBy::create(0.4f, 0, 2), SkewBy::create(0.4f, 0, -2),
                                                             DelayTime::create(d), ScaleTo::create(0.1f, 1.15f * sx),
                                                             ScaleTo::create(0.1f, sx))));

    // Play button: every 4 s, two bounces.
    auto bounce = [this]() {
        // Each call builds new actions, because the sequence below needs two separate bounces.
        return Sequence::create(EaseBounceOut::create(ScaleTo::create(0.3f, 1.1f * sy)),
                                EaseBounceIn::create(ScaleTo::create(0.3f, sy)));
    };
    _playButton->runAction(RepeatForever::create(Sequence::create(DelayTime::create(4.0f), bounce(), bounce())));

    // The cubes wait 1, 2 and 3 s, giving cycles of 1.6, 2.6 and 3.6 s, so they do not hop in
    // unison.
    for (int k = 0; k < 3; ++k)
        _cubes[k]->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(float(k + 1)), MoveBy::create(0.3f, Vec2(0, 10)), MoveBy::create(0.3f, Vec2(0, -10)))));

    // The hidden frame breathes along with the visible one, so a blink swaps them without a jump
    // in size.
    for (Sprite* cat : {_catOpen, _catShut})
        cat->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(2.0f, 1.0f, 0.97f), ScaleTo::create(2.0f, 1.0f, 1.0f))));
    blink(_catOpen, _catShut, 3.0f);

    blink(_mascot, _mascotOther, 4.0f, CallFunc::create([this]() { ChangeEyeBlink(); }));

    for (Sprite* monkey : {_monkeyOpen, _monkeyShut})
        monkey->runAction(
            RepeatForever::create(Sequence::create(RotateBy::create(3.0f, 5.0f), RotateBy::create(3.0f, -5.0f))));
    blink(_monkeyOpen, _monkeyShut, 5.0f);
}

// Picks one of two faces for the next blink; blink() calls this just before the other face is
// shown.
void MainScene::ChangeEyeBlink() { _mascotOther->setTexture(assets::kRideFront(random(1, 2))); }

// The tests are independent, so one touch can set off several toys whose boxes overlap. Returning
// true even for a miss lets onTouchEnded() follow; with the gate or the corner open, the touch is
// refused.
bool MainScene::onTouchBegan(Touch* touch) {
    Vec2 p = convertTouchToNodeSpace(touch);
    if (IsPopUpScene || isParentScene) return false;
    auto* audio = AudioEngine::getInstance();

    // The open frame stands for the pair even while it is hidden by a blink, since both frames get
    // the same moves. The lock holds for 0.5 + 0.5 + 0.3 = 1.3 s, and the two jumps of -50 and 50
    // bring the cat back to its place.
    if (_catOpen->getBoundingBox().containsPoint(p) && _catOpen->getOpacity() == kIdle) {
        audio->playEffect("cat.mp3");
        _catOpen->setOpacity(kBusy);
        for (Sprite* cat : {_catOpen, _catShut})
            cat->runAction(Sequence::create(JumpBy::create(0.5f, Vec2(-50, 0), 50, 1),
                                            JumpBy::create(0.5f, Vec2(50, 0), 50, 1), DelayTime::create(0.3f),
                                            backToIdle()));
    }

    for (Sprite* cube : _cubes) {
        if (cube->getBoundingBox().containsPoint(p) && cube->getOpacity() == kIdle) {
            audio->playEffect("box.mp3");
            cube->setOpacity(kBusy);
            cube->runAction(Sequence::create(DelayTime::create(0.3f), backToIdle()));
        }
    }

    if (_monkeyOpen->getBoundingBox().containsPoint(p) && _monkeyOpen->getOpacity() == kIdle) {
        audio->playEffect("monkey.WAV");
        _monkeyOpen->setOpacity(kBusy);
        for (Sprite* monkey : {_monkeyOpen, _monkeyShut})
            monkey->runAction(Sequence::create(ScaleTo::create(0.3f, 1.0f, 0.97f), ScaleTo::create(0.3f, 1.0f, 1.0f),
                                               ScaleTo::create(0.3f, 1.0f, 0.97f), ScaleTo::create(0.3f, 1.0f, 1.0f),
                                               DelayTime::create(0.3f), backToIdle()));
    }

    // No idle loop runs on the group itself, so a count of 0 means the last ride is over and the
    // group is back at its resting place.
    if (_mascot->getBoundingBox().containsPoint(p) && _bikeGroup->getNumberOfRunningActions() == 0) {
        audio->playEffect("tilko_move.mp3");
        _bikeGroup->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0))));
        for (Sprite* wheel : {_frontWheel, _backWheel})
            wheel->runAction(Sequence::create(RotateBy::create(0.5f, 10.0f), RotateBy::create(0.5f, -10.0f)));
    }

    // The title answers only once the previous title clip is over.
    if (_title->getBoundingBox().containsPoint(p) && getNumberOfRunningActions() == 0)
        runAction(Sequence::create(SoundAction::create("Tilkoland.mp3", 3.0f, 0)));

    // Nothing sets this button back to idle, so the scene change is started once. A right answer
    // not yet taken up by update() also blocks it.
    if (_playButton->getBoundingBox().containsPoint(p) && _playButton->getOpacity() == kIdle && !IsCheckAns) {
        TextureCache::getInstance()->removeAllTextures();
        TextureCache::getInstance()->removeUnusedTextures();
        _playButton->setOpacity(kBusy);
        // Stopping has to come before the button's own sound, which would otherwise be cut off.
        audio->stopAllEffects();
        audio->playEffect("btn_play.mp3");
        _playButton->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f * sy), ScaleTo::create(0.1f, sy)));
        Director::getInstance()->replaceScene(nav::worldMapScene(), 0.5f);
    }

    if (_moreButton->getBoundingBox().containsPoint(p) && _moreButton->getNumberOfRunningActions() == 0 &&
        !grownUpPanelOpenOrComing())
        startHold(_moreButton, &MainScene::OpenMoreApp, "OpenMoreApp");

    if (_parentsButton->getBoundingBox().containsPoint(p) && _parentsButton->getNumberOfRunningActions() == 0 &&
        !grownUpPanelOpenOrComing())
        startHold(_parentsButton, &MainScene::OpenParents, "OpenParents");

    return true;
}

// A grown-up button opens only after 3 s of holding; the hint shows meanwhile.
void MainScene::startHold(Sprite* button, void (MainScene::*open)(float), const char* key) {
    AudioEngine::getInstance()->playEffect("btn.mp3");
    // A lift leaves a delayed shrink running on these pictures. Without the stop, a new press
    // within 0.8 s would lose its hint halfway through.
    for (Sprite* s : {_holdOverlay, _holdHint}) {
        s->setScale(1.0f);
        s->stopAllActions();
    }
    // The key must be the same text that onTouchEnded() unschedules, or letting go would no longer
    // cancel the opening.
    scheduleOnce([this, open](float dt) { (this->*open)(dt); }, 3.0f, key);
    button->runAction(MoveBy::create(3.0f, Vec2(0, 0)));  // marks the button busy while held
    button->runAction(ScaleTo::create(0.1f, 0.9f * sy));
}

void MainScene::onTouchMoved(Touch*) {}

// A lift ends both holds, wherever the finger is. The buttons' actions are stopped first, which
// drops the 3 s busy marker, and only then does the scale back to sy start.
void MainScene::onTouchEnded(Touch*) {
    _moreButton->stopAllActions();
    _parentsButton->stopAllActions();
    for (Sprite* s : {_holdOverlay, _holdHint})
        s->runAction(Sequence::create(DelayTime::create(0.8f), ScaleTo::create(0.0f, 0.0f)));
    unschedule("OpenMoreApp");
    unschedule("OpenParents");
    _moreButton->runAction(ScaleTo::create(0.1f, sy));
    _parentsButton->runAction(ScaleTo::create(0.1f, sy));
}

std::string MainScene::moreAppsAddress(const std::string& publisher) {
    return "market://search?q=pub:" + encodeQueryValue(publisher);
}

// The gate is open, answered (the corner opens 0.5 s later) or the corner is open: one
// grown-up panel at a time, so the grown-up buttons open nothing meanwhile.
bool MainScene::grownUpPanelOpenOrComing() const {
    // The scheduled call covers the half second in which update() has already cleared IsCheckAns
    // and isParentScene is not yet set.
    return IsPopUpScene || IsCheckAns || isParentScene || isScheduled("PopUpSoundCall");
}

void MainScene::OpenMoreApp(float) {
    _moreButton->runAction(ScaleTo::create(0.1f, sy));
    _holdOverlay->setScale(0.0f);
    _holdHint->setScale(0.0f);
    // The state is checked again because it may have changed during the 3 s. With both buttons
    // held by two fingers, the one that fires second finds the gate open and does nothing.
    if (grownUpPanelOpenOrComing()) return;
    NativeInterface::OpenURL(moreAppsAddress(gameSettings().publisherName));
}

void MainScene::OpenParents(float) {
    _parentsButton->runAction(ScaleTo::create(0.1f, sy));
    _holdOverlay->setScale(0.0f);
    _holdHint->setScale(0.0f);
    if (grownUpPanelOpenOrComing()) return;
    IsPopUpScene = true;
    if (PopUpScene* gate = PopUpScene::create()) addChild(gate, 5000);
}

void MainScene::update(float) {
    if (IsCheckAns) {
        // Clearing the flag at once makes one right answer schedule one corner, not one per frame.
        IsCheckAns = false;
        scheduleOnce([this](float dt) { PopUpSoundCall(dt); }, 0.5f, "PopUpSoundCall");
    }
}

void MainScene::PopUpSoundCall(float) {
    // From here on onTouchBegan() refuses touches for as long as the flag stays set.
    isParentScene = true;
    if (SoundSetting* corner = SoundSetting::create()) addChild(corner, 50000);
}
