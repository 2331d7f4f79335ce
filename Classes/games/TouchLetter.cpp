#include "games/TouchLetter.h"

#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Label.h>
#include <eng/Log.h>
#include <eng/Physics.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/AssetManifest.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/MiniGameFrame.h"
#include "core/VoiceFeedback.h"
#include "screens/CloseClass.h"

using namespace eng;

const Vec2 TouchLetter::kTargets[4] = {
    {446.112f, 467.734f}, {764.336f, 467.734f}, {448.453f, 182.95f}, {764.336f, 184.234f}};

namespace {
// The two spoken introductions, index 1 or 2 (their lengths: SundDurationTouchNo).
const char* const* const kIntroductions = assets::kTouchIntroductions;

constexpr int kNumberBubbles = 4;
constexpr int kAllBubbles = 10;
constexpr Vec2 kBlowFrom{128, 358};  // the bubbles wait in the mascot's bubble wand
constexpr int kBubbleZ = 501;
constexpr int kMascotZ = 500;
constexpr int kMascotTag = 1;
constexpr Vec2 kMascotAt{130, 80};
constexpr float kMascotScale = 0.45f;
constexpr int kTopZ = 50;     // trees and banner
constexpr int kLabelZ = 110;  // the asked number over the banner
constexpr int kOverlayZ = 555;
constexpr int kCloseZ = 9999;

constexpr uint8_t kTappable = 255;
constexpr uint8_t kPopped = 254;

// The right bubble: the pop sound, praise, "all_complete.mp3" after 1.5 s, the overlay at 4 s,
// the result named from 4.86 s.
const voice::RightAnswer kRight{{"3_tn_bubble_touch.mp3", 5.0f}, 1.7f, "hand_right_2_talk", 1.5f};
constexpr float kHappyAfter = 1.7f;
constexpr float kOverlayAfter = 4.0f;
constexpr float kSpeakAfter = 4.86f;

float unitRandom() { return float(double(random32()) / 4294967295.0); }

// Next: the textures go before the click, a move of no distance marks the button pressed.
constexpr frame::Leave kNextLeave{frame::PressMark::StandStill, frame::Purge::BeforeClick, frame::Introduction::Keep};
}  // namespace

Scene* TouchLetter::createScene() {
    PhysicsScene* scene = frame::gravityFreeScene();
    if (TouchLetter* layer = TouchLetter::create()) {
        layer->_world = scene->getPhysicsWorld();
        scene->addChild(layer);
    }
    return scene;
}

bool TouchLetter::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    frame::listenTouches(this, [this](Touch* t) { return onTouchesBegan(t); });

    frame::playGameMusic("3_tn_bg.mp3");

    _n = random(1, 20);
    speakIntroduction();

    frame::addBackground(this, "bg_touch_number.png", scale);
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");

    addTrees();
    addBanner();

    // The asked number's letter clip: "A1.mp3" for 1 up to "T1.mp3" for 20.
    char letterClip[16];
    std::snprintf(letterClip, sizeof letterClip, "%c1.mp3", char(64 + _n));
    AudioEngine::getInstance()->playEffect(letterClip);

    std::array<int, 4> numbers = chooseBubbleNumbers(_n);
    std::copy(numbers.begin(), numbers.end(), _numbers);
    addBubbles();
    addMascots();

    // The bubbles are blown once the introduction and the number have been said.
    float introSeconds = SundDurationTouchNo[_intro] + TouchLatterSundDurationNO[_n];
    scheduleOnce([this](float) { ChangeAnimation(1); }, introSeconds, "animation");

    frame::squeezeForPhone(this);
    addOverlay();

    NormalAnimation();
    schedule([this](float dt) { RandomAnimation(dt); }, 0.0f, "RandomAnimation");

    _close = CloseClass::addTo(this, Close6, kCloseZ);
    _busy = true;
    return true;
}

void TouchLetter::speakIntroduction() {
    AudioEngine::getInstance()->stopAllEffects();
    _intro = random(1, 2);
    voice::sayClips(this, 0.1f,
                    {{kIntroductions[_intro], SundDurationTouchNo[_intro]}, {assets::kNumberClip(_n), 5.0f}});
}

void TouchLetter::addTrees() {
    auto sway = [](float first, float t1, float t2) {
        return RepeatForever::create(Sequence::create(RotateBy::create(t1, first), RotateBy::create(t2, -first)));
    };
    struct Tree {
        const char* file;
        Vec2 at;
    };
    const Tree trees[3] = {{"touch_number_tree_1.png", {12.291f, 273.348f}},
                           {"touch_number_tree_3.png", {986.358f, 235.75f}},
                           {"touch_number_tree_4.png", {407.293f, 283.144f}}};
    for (int k = 0; k < 3; ++k) {
        Sprite* tree = Sprite::create(trees[k].file);
        tree->setAnchorPoint(Vec2(0.5f, 0.0f));
        tree->setPosition(trees[k].at);
        tree->setScale(sx);
        addChild(tree, kTopZ);
        if (k == 0) {
            tree->runAction(sway(-5.0f, 8.0f, 8.0f));
        } else {
            // The other two sway at their own pace, drawn once per tree.
            float t1 = float(random(6, 8));
            float t2 = float(random(6, 8));
            tree->runAction(sway(k == 1 ? -5.0f : 5.0f, t1, t2));
        }
    }
}

void TouchLetter::addBanner() {
    frame::NumberBanner top = frame::addNumberBanner(this, "touch_number_top_banner.png", _n, {sx, sy}, kTopZ, kLabelZ);
    _banner = top.banner;
    _label = top.label;
}

std::array<int, 4> TouchLetter::chooseBubbleNumbers(int n) { return frame::fourChoicesWith(n); }

void TouchLetter::addBubbles() {
    for (int k = 1; k <= kAllBubbles; ++k) {
        bool isNumber = k <= kNumberBubbles;
        int number = isNumber ? _numbers[k - 1] : 0;
        Sprite* bubble = Sprite::create(isNumber ? assets::kTouchNumber(number) : "touch_letter_bubble_1.png");
        bubble->setScale(0.0f);
        bubble->setName(std::to_string(number));
        bubble->setTag(random(1, 8));
        bubble->setPosition(kBlowFrom);
        addChild(bubble, kBubbleZ);

        // The shell is drawn over the number picture; the empty decoys are their own shell.
        Sprite* shell = Sprite::create("touch_letter_bubble_1.png");
        Size size = bubble->getContentSize();
        shell->setPosition(size.width / 2, size.height / 2);
        shell->setScale(isNumber ? sx : 0.0f);
        bubble->addChild(shell, kBubbleZ - 1);

        bubble->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(0.1f * k), MoveBy::create(1.0f, Vec2(0, -10)), MoveBy::create(1.0f, Vec2(0, 10)))));
        _bubbles[k - 1] = bubble;
        _shells[k - 1] = shell;
    }
}

void TouchLetter::addMascots() {
    _front = frame::makeFrontMascot();
    _front->setAnimation(0, "hand_right_2_talk", true);
    _front->setScale(kMascotScale);
    _front->setPosition(kMascotAt);
    addChild(_front, kMascotZ, kMascotTag);
    _front->runAction(Sequence::create(DelayTime::create(SundDurationTouchNo[_intro] + TouchLatterSundDurationNO[_n]),
                                       SetAnimation::create(_front, "still_1", true, 0)));

    _side = frame::makeSideMascot();
    _side->setAnimation(0, "bubble", true);
    _side->setScale(kMascotScale);
    _side->setPosition(kMascotAt);
    addChild(_side, kMascotZ, kMascotTag);
    _side->setVisible(false);
}

void TouchLetter::addOverlay() {
    _overlay = frame::makeOverlay(this, kOverlayZ);
    // The objects stand where the table puts them on screen: each point goes through this
    // layer's transform now (its phone squeeze included) and is used inside the overlay.
    frame::CountedNumber counted =
        frame::addCountedNumber(_overlay, this, "touch_number_counting_1.png", _n, {sx, sy}, frame::Breath::Plain);
    _next = counted.next;
    _objects = counted.objects;
    frame::parkOverlay(_overlay);
}

void TouchLetter::CloudMovescall(float) { frame::addCloud(this, frame::kBubbleClouds); }

void TouchLetter::ChangeAnimation(int step) {
    if (step == 1) {
        blowBubbles();
        scheduleOnce([this](float) { ChangeAnimation(0); }, 1.5f, "animation1");
    } else {
        _busy = false;
        _front->setVisible(true);
        _side->setVisible(false);
    }
}

void TouchLetter::blowBubbles() {
    _front->setVisible(false);
    _side->setVisible(true);
    for (int m = 0; m < kNumberBubbles; ++m)
        _bubbles[m]->runAction(
            Sequence::create(DelayTime::create(0.1f * (m + 1)),
                             Spawn::create(ScaleTo::create(1.0f, 1.0f), MoveTo::create(1.0f, kTargets[m]))));
    // The empty decoys fly out to a random place and then float up and away.
    for (int k = kNumberBubbles; k < kAllBubbles; ++k) {
        float wait = 0.1f + 0.4f * unitRandom();
        float size = 0.3f + 0.2f * unitRandom();
        float h = 0.8f + 0.7f * unitRandom();
        // x is drawn before y (arguments of one call have no order of their own in C++).
        float toX = float(random(300, 800));
        float toY = float(random(300, 500));
        Vec2 to(toX, toY);
        float rise = 1.0f + 0.8f * unitRandom();
        float dx = float(random(50, 100));
        _bubbles[k]->runAction(Sequence::create(DelayTime::create(wait),
                                                Spawn::create(ScaleTo::create(h, size), MoveTo::create(h, to)),
                                                MoveBy::create(rise, Vec2(dx, 600))));
    }
}

bool TouchLetter::onTouchesBegan(Touch* touch) {
    if (_busy) return false;
    Vec2 p = frame::touchPoint(this, touch);
    if (pressNext(p)) return true;

    int m = bubbleAt(p);
    if (m < 0) return true;
    int number = std::atoi(_bubbles[m]->getName().c_str());
    _answering = true;
    eng::log("%d", number);
    if (number == _n)
        answerRight(m);
    else
        answerWrong();
    return true;
}

// The next button takes a press as soon as the overlay is in, even before it shows.
bool TouchLetter::pressNext(Vec2 p) {
    if (!frame::buttonFree(_next, _overlay, p)) return false;
    // This scene's voice ends here, so nothing it still has to say runs over the new puzzle's
    // introduction during the fade.
    unschedule("SpeakSoundObject");
    stopAllActions();
    frame::leaveThrough(_next, {sx, sy}, kNextLeave, createScene);  // a move of no distance marks it pressed
    return true;
}

// The first number bubble under p that has arrived (it runs only its float) and takes taps.
int TouchLetter::bubbleAt(Vec2 p) const {
    if (frame::overlayShown(_overlay) || _done || _answering) return -1;
    for (int m = 0; m < kNumberBubbles; ++m) {
        Sprite* b = _bubbles[m];
        if (b->getBoundingBox().containsPoint(p) && b->getNumberOfRunningActions() == 1 && b->getOpacity() == kTappable)
            return m;
    }
    return -1;
}

void TouchLetter::answerRight(int m) {
    Sprite* bubble = _bubbles[m];
    AudioEngine::getInstance()->stopAllEffects();
    bubble->setOpacity(kPopped);
    _shells[m]->setVisible(false);

    auto* pop = Animation::create();
    for (int f = 1; f <= 8; ++f) pop->addSpriteFrameWithFile(assets::kBubbleFrame(f));
    pop->setDelayPerUnit(0.05f);
    bubble->runAction(Sequence::create(Animate::create(pop), Hide::create(), ScaleTo::create(0.0f, 0.0f)));

    _done = true;
    stopAllActions();  // the introduction, if it is still being said
    voice::answerRight(this, _front, kRight, [this] { Appreciation(); });
    _front->setLocalZOrder(999);

    _banner->runAction(MoveBy::create(10.0f, Vec2(0, 5000)));
    _label->runAction(MoveBy::create(10.0f, Vec2(0, 5000)));
    frame::hideClose(_close);
    AddParticle(this, "BallonBlast.plist", bubble->getPosition(), false, true, 20);
    frame::addGameCompleteParticles(this);
    scheduleOnce([this](float dt) { timerUpdate(dt); }, kHappyAfter, "timerUpdate");
    frame::showOverlayAfter(_overlay, kOverlayAfter);
    scheduleOnce([this](float dt) { SpeakSoundObject(dt); }, kSpeakAfter, "SpeakSoundObject");
}

void TouchLetter::answerWrong() {
    voice::answerWrong(
        this, _front, {NegetiveSoundDuration, 5.0f, "still_1"}, [this](float dt) { IsTouchCall(dt); }, "IsTouchCall");
}

void TouchLetter::IsTouchCall(float) { _answering = false; }

void TouchLetter::SpeakSoundObject(float) {
    float said = voice::speakInStep(
        this, _front,
        {voice::numberClip(_n, TouchLatterSundDurationNO), voice::objectClip(_n, TouchLatterBallonSundDurationObj)},
        2 * TouchLatterSundDurationNO[_n]);
    scheduleOnce([this](float) { _next->setVisible(true); }, said, "ShowNext");
}

void TouchLetter::timerUpdate(float) { frame::playHappy(_front, frame::kBubbleHappy); }

void TouchLetter::Appreciation() { voice::praise(); }

void TouchLetter::NormalAnimation() { frame::fillIdleList(_idle); }

void TouchLetter::RandomAnimation(float) { frame::idleStep(_front, _idle); }
