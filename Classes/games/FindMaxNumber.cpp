/*
 * Runs one round of a fishing puzzle: init draws the task, builds the scene and starts the timers,
 * and taps carry the round to its end. WhichFindNo is drawn first because the spoken task, the
 * puzzle and the sign depend on it; drawPuzzle then gives the numbers for the shells and LettorNo,
 * the number a tap must match. Taps count once StartTouch clears _touchLock. A wrong one leaves
 * the round open, while the right one goes to answerRight, which aims the rope, locks the numbers
 * again and schedules GameOver to pull the rope up. Later code moves the rope and not the visible
 * hook, because update places that hook anew from the rope's end.
 */
#include "games/FindMaxNumber.h"

#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Math.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <cstdio>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/Navigation.h"
#include "core/VoiceFeedback.h"
#include "screens/CloseClass.h"

using namespace eng;

namespace {
// The task clips and how long each is played.
constexpr const char* kMaximumClip = "6_7_tmmn_Find out maximum number.mp3";
constexpr float kMaximumSeconds = 2.33f;
constexpr const char* kMinimumClip = "6_7_tmmn_Find out minimum number.mp3";
constexpr float kMinimumSeconds = 1.99f;
// The first visit of the game says what it is about before the task.
constexpr const char* kOpeningClip = "6_7_tmmn_Find out minimum or maximum number.mp3";
constexpr float kOpeningSeconds = 3.05f;
constexpr float kOpeningMaximumTouch = 5.38f;  // the numbers take taps after the whole opening
constexpr float kOpeningMinimumTouch = 5.04f;
constexpr float kOpeningMaximumTalk = 5.4f;  // the mascot talks through it
constexpr float kOpeningMinimumTalk = 5.04f;

// Drawing order among the layer's children.
constexpr int kBackZ = -1;
constexpr int kSceneryZ = 1;
constexpr int kShellZ = 2;
constexpr int kNumberZ = 3;
constexpr int kRopeZ = 50;
constexpr int kHookZ = 51;
constexpr int kFrontZ = 55;
constexpr int kOverlayZ = 55;
constexpr int kOverlayItemZ = 9999;
constexpr int kCloseZ = 111;

constexpr float kRopeLength = 1240.0f;  // the rope picture's height
constexpr float kDegreesPerRadian = 57.29578f;
// The rope starts at 0.25 and is stretched to at least about 0.4 to reach a number, so only the
// final pull to 0.05 in GameOver goes below this.
constexpr float kPulledUp = 0.1f;  // below this vertical scale the rope is pulled up
const Vec2 kPulledUpHook{-2, 10};

// A number's opacity doubles as its state: a tap is accepted only at exactly 255, and 253 marks
// the caught one with hardly any visible change. Fading a number would therefore also stop it
// taking taps.
constexpr uint8_t kReady = 255;
constexpr uint8_t kCaught = 253;

constexpr float kNumberY = 190.136f;
constexpr float kShellY = 137.136f;
constexpr float kSlotXs[3] = {212, 512, 812};

/// Up by 5 over 1.5 s and back, for ever.
Action* bob(float seconds = 1.5f) {
    // The two moves cancel out, so the node is back at its starting height after each round and
    // does not drift.
    return RepeatForever::create(
        Sequence::create(MoveBy::create(seconds, Vec2(0, 5)), MoveBy::create(seconds, Vec2(0, -5))));
}

/// One family of fish: its frames, where it swims and how long it takes.
struct Fish {
    const char* frames;
    int frameCount;
    int yFrom, yTo;  // the fish swims at 768 minus a number in this range
    float startX, endX;
    float seconds;
    bool rocks;  // the first kind also rocks and bobs
};
// Entry 0 is blank so that kinds 1 to 4 index the table directly. Kinds 1, 2 and 4 swim to the
// left and kind 3 to the right. Kind 1 covers 2098 points in 20 s and kind 3 covers 5150 in 50 s,
// both a little over 100 points a second.
const Fish kFish[5] = {
    {},
    {"touch_max_min_fish_1_%d.png", 6, 450, 550, 2048, -50, 20, true},
    {"touch_max_min_fish_2_%d.png", 9, 400, 500, 1024, -50, 18, false},
    {"touch_max_min_fish_3_%d.png", 7, 450, 600, -150, 5000, 50, false},
    {"touch_max_min_fish_4_%d.png", 6, 400, 550, 1536, -50, 20, false},
};
constexpr float kFishFrameSeconds = 0.5f;

std::string numbered(const char* format, int n) {
    // The format must hold exactly one %d. The names in the table come to 26 characters; snprintf
    // would cut one longer than 63.
    char file[64];
    std::snprintf(file, sizeof file, format, n);
    return assets::file(file);
}
}  // namespace

// Slots count from 1 and the table from 0, so slot 2 reads kSlotXs[1], which is 512. The range 1
// to 3 is the caller's duty and is not checked.
float FindMaxNumber::slotX(int i) { return kSlotXs[i - 1]; }

Scene* FindMaxNumber::createScene() { return frame::sceneOf<FindMaxNumber>(); }

bool FindMaxNumber::init() {
    if (!Layer::init()) return false;
    _touchLock = true;
    frame::playGameMusic("6_7_tmmn_bg.mp3");
    WhichFindNo = random(1, 2);
    _scale = frame::windowScale();
    frame::listenTouchesOf(this);

    frame::addBackground(this, "bg_touch_max_min_1.png", _scale, kBackZ);
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");

    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setAnimation(0, "talk", true);
    _mascot->setScale(0.4f);
    _mascot->setPosition(556, 382);
    addChild(_mascot, kSceneryZ);
    _mascot->runAction(bob());
    speakOpening();

    addBoat();
    addSea();
    addRodAndRope();
    _front = frame::addBackground(this, "bg_touch_max_min_10.png", _scale, kFrontZ);
    startFish();

    eng::log("WhichFindNo :%d", WhichFindNo);
    Puzzle puzzle = drawPuzzle(WhichFindNo);
    LettorNo = puzzle.target;
    // addShells reads _slots, so they have to be stored before it runs.
    _slots = puzzle.slots;
    addShells();
    AudioEngine::getInstance()->playEffect(assets::letterClip(LettorNo), false, 1.0f, 0.0f, 1.0f);

    // The whole layer is narrowed to 0.85 here, so the two pictures widened to 1.25 end up at 1.25
    // x 0.85 = 1.0625 across. Both must already exist at this point.
    if (isIphone) {
        _sea9->setScaleX(1.25f);
        _front->setScaleX(1.25f);
        setScaleX(0.85f);
    }
    addOverlay();
    addTaskSign();
    AddParticle(this, "Bubbles.plist", Vec2(512, -20), false, false, kOverlayItemZ);
    scheduleOnce([this](float dt) { StartAnimation(dt); }, 0.5f, "StartAnimation");

    _close = CloseClass::addTo(this, Close3, kCloseZ);
    NormalAnimation();
    schedule([this](float dt) { RandomAnimation(dt); }, 0.0f, "RandomAnimation");
    scheduleUpdate();
    return true;
}

// Needs WhichFindNo and _mascot to be set. CallSoundFirstTime lives outside the class and so
// outlasts the scene: while it is false the opening clip goes before the task, and later rounds
// say the task alone.
void FindMaxNumber::speakOpening() {
    const bool maximum = WhichFindNo == kMaximum;
    const voice::Clip task =
        maximum ? voice::Clip{kMaximumClip, kMaximumSeconds} : voice::Clip{kMinimumClip, kMinimumSeconds};
    if (CallSoundFirstTime) {
        voice::sayClips(this, 0.1f, {task});
        // This delay counts from now while the clip starts 0.1 s later, so the numbers open about
        // 0.1 s before the clip is over.
        scheduleOnce([this](float dt) { StartTouch(dt); }, task.seconds, "StartTouch");
        _mascot->runAction(voice::talkFor(_mascot, task.seconds, "talk"));
        return;
    }
    CallSoundFirstTime = true;
    voice::sayClips(this, 0.1f, {{kOpeningClip, kOpeningSeconds}});
    voice::sayClips(this, kOpeningSeconds, {task});
    scheduleOnce([this](float dt) { StartTouch(dt); }, maximum ? kOpeningMaximumTouch : kOpeningMinimumTouch,
                 "StartTouch");
    // init has already set the looping "talk" animation, so here it only has to be replaced by
    // "still_1" when the voice ends.
    _mascot->runAction(Sequence::create(DelayTime::create(maximum ? kOpeningMaximumTalk : kOpeningMinimumTalk),
                                        SetAnimation::create(_mascot, "still_1", true, 0)));
}

void FindMaxNumber::addBoat() {
    _boat = createSprite(this, "touch_max_min_boat.png", Vec2(478.701f, 467.060f), -1, kSceneryZ);
    _boat->setScale(_scale.sx);
    _boat->runAction(
        RepeatForever::create(Sequence::create(RotateBy::create(1.5f, -3.0f), RotateBy::create(1.5f, 3.0f))));
    _boat->runAction(bob());
}

void FindMaxNumber::addSea() {
    _sea = frame::addBackground(this, "bg_touch_max_min_2.png", _scale, kSceneryZ);
    _sea9 = frame::addBackground(this, "bg_touch_max_min_9.png", _scale, kSceneryZ);
    Sprite* bubbles = createSprite(this, "touch_max_min_bubbles.png", Vec2(522.077f, 184.413f), -1, kSceneryZ);
    bubbles->setScale(_scale.sx);
}

// There are two hooks. The inner one is an invisible child of the rope and only marks the rope's
// end; the visible one is a child of the layer, so the rope's vertical scale does not squash it.
void FindMaxNumber::addRodAndRope() {
    _rod = createSprite(this, "touch_max_min_fish_rod.png", Vec2(721.803f, 596.277f), -1, kSceneryZ);
    _rod->setScale(_scale.sx);
    _rod->runAction(bob());

    _rope = Sprite::create("touch_max_min_fish_hook_rope.png");
    // With the anchor at the top centre, turning and stretching the rope leaves its upper end in
    // place at the rod.
    _rope->setAnchorPoint(Vec2(0.5f, 1.0f));
    _rope->setPosition(817.805f, 690.117f);
    _rope->setScaleY(0.25f);
    addChild(_rope, kRopeZ);
    // The same bob as the rod's, started together with it, keeps the rope's top level with the
    // rod.
    _rope->runAction(bob());

    _innerHook = Sprite::create("touch_max_min_fish_hook.png");
    _innerHook->setAnchorPoint(Vec2(0.5f, 1.0f));
    // This is in the rope's unscaled space, 10 points above its lower edge. At a vertical scale of
    // 0.25 that comes to 2.5 points on the layer.
    _innerHook->setPosition(_rope->getContentSize().width / 2, 10);
    _innerHook->setVisible(false);
    _rope->addChild(_innerHook, kRopeZ);

    _hook = Sprite::create("touch_max_min_fish_hook.png");
    _hook->setAnchorPoint(Vec2(0.5f, 1.0f));
    _hook->setPosition(convertToNodeSpace(_rope->convertToWorldSpace(_innerHook->getPosition())));
    addChild(_hook, kHookZ);
}

void FindMaxNumber::startFish() {
    // The repeating timers below first fire at 20 s or later, so one fish of a random kind fills
    // the start. Kind 3 swims for 50 s and comes every 20 s, so several of them can be alive at
    // once.
    int first = random(1, 4);
    scheduleOnce([this, first](float) { swimFish(first); }, 0.5f, "FirstFish");
    schedule([this](float dt) { FishOneCall(dt); }, 20.0f, "FishOneCall");
    schedule([this](float dt) { FishTwoCall(dt); }, 26.0f, "FishTwoCall");
    schedule([this](float dt) { FishThreeCall(dt); }, 20.0f, "FishThreeCall");
    schedule([this](float dt) { FishFourCall(dt); }, 22.0f, "FishFourCall");
}

FindMaxNumber::Puzzle FindMaxNumber::drawPuzzle(int task) {
    Puzzle p;
    p.task = task;
    bool used[21] = {};
    // The lowest draw is 5 because the loop below needs four different smaller numbers: with 5 it
    // takes exactly 1 to 4, and with less it would never end.
    p.drawn = random(5, 20);
    eng::log("LettorNo :%d", p.drawn);
    used[p.drawn] = true;
    for (int found = 0; found < 4;) {
        int d = random(1, p.drawn - 1);
        if (used[d]) continue;
        used[d] = true;
        p.slots[size_t(found++)] = d;
    }
    // The largest number replaces one of the three shown, so it is always on a shell. For example,
    // 9 drawn with slots 4, 7, 2, 5 and place 2 gives 4, 9, 2, 5: the maximum is 9 and the 7 is
    // gone.
    p.slots[size_t(random(1, 3) - 1)] = p.drawn;
    p.target = p.drawn;
    // The search starts from the largest number and goes down through the three shown slots only.
    // With 4, 9, 2, 5 the target goes from 9 to 4 and then to 2; slot 4 is left out because the
    // child could not tap it.
    if (task == kMinimum) {
        for (int i = 0; i < 3; ++i) {
            if (p.slots[size_t(i)] <= p.target) {
                p.target = p.slots[size_t(i)];
                eng::log("Which MIN No :%d", p.target);
            }
        }
    }
    return p;
}

void FindMaxNumber::addShells() {
    for (int i = 1; i <= 3; ++i) {
        Sprite* shell = createSprite(this, "touch_max_min_shell_open.png", Vec2(slotX(i), kShellY), -1, kShellZ);
        shell->setScale(_scale.sx);
        int n = _slots[size_t(i - 1)];
        Sprite* number = Sprite::create(assets::kMaxMinNumber(n));
        number->setScale(_scale.sx);
        // The tag carries the number's value: a tap compares it with LettorNo, and answerRight
        // reads it to choose the hook's picture.
        number->setTag(n);
        // Anchored at its top centre, the number's position is the point where the rope's end
        // lands in answerRight.
        number->setAnchorPoint(Vec2(0.5f, 1.0f));
        number->setPosition(slotX(i), kNumberY);
        addChild(number, kNumberZ);
        _shells[i - 1] = shell;
        _numbers[i - 1] = number;
    }
}

void FindMaxNumber::addOverlay() {
    _overlay = frame::makeOverlay(this, kOverlayZ);
    _buttons = frame::addWellDone(_overlay, _scale);
    frame::parkOverlay(_overlay);
}

// Kept as the game has it: the minimum picture for the maximum task and the other way round.
void FindMaxNumber::addTaskSign() {
    const char* file = WhichFindNo == kMaximum ? "touch_max_min_find_minimum.png" : "touch_max_min_find_maximum.png";
    // As a child of the boat the sign rocks and bobs with it, and its position is in the boat's
    // own space.
    _sign = createSprite(_boat, file, Vec2(99, 285), -1, kSceneryZ);
    _sign->setScale(_scale.sx);
}

// --- what runs by itself ---------------------------------------------------------------------

// The pulled-up offset is added in the rope's own space, where the hook's place is kept: with
// the rope pulled up to a vertical scale of 0.05 it moves the hook 2 points left and half a
// point up from its place at the rope's end (not 10 points up).
void FindMaxNumber::update(float) {
    Vec2 p = _innerHook->getPosition();
    if (_rope->getScaleY() < kPulledUp) p += kPulledUpHook;
    _hook->setPosition(convertToNodeSpace(_rope->convertToWorldSpace(p)));
    // The visible hook is not the rope's child, so it has to be given the rope's turn separately.
    _hook->setRotation(_rope->getRotation());
    _innerHook->setScale(0.45f);
}

void FindMaxNumber::CloudMovescall(float) { frame::addCloud(this, frame::kFishingClouds); }

void FindMaxNumber::StartTouch(float) { _touchLock = false; }

void FindMaxNumber::FishOneCall(float) { swimFish(1); }
void FindMaxNumber::FishTwoCall(float) { swimFish(2); }
void FindMaxNumber::FishThreeCall(float) { swimFish(3); }
void FindMaxNumber::FishFourCall(float) { swimFish(4); }

// The kind must be 1 to 4, since entry 0 has no frame names. The scene keeps no pointer to a fish;
// each one removes itself at the end of its swim, which also ends its endless actions.
void FindMaxNumber::swimFish(int kind) {
    const Fish& f = kFish[kind];
    Sprite* fish = Sprite::create(numbered(f.frames, 1));
    fish->setScale(_scale.sx);
    // Kind 1 draws 450 to 550, which puts it between y 318 and y 218. The same y is used for the
    // end point, so the path is level.
    float y = 768.0f - float(random(f.yFrom, f.yTo));
    fish->setPosition(f.startX, y);
    addChild(fish, kSceneryZ);

    auto* frames = Animation::create();
    for (int k = 1; k <= f.frameCount; ++k) frames->addSpriteFrameWithFile(numbered(f.frames, k));
    frames->setDelayPerUnit(kFishFrameSeconds);
    fish->runAction(RepeatForever::create(Animate::create(frames)));
    fish->runAction(Sequence::create(MoveTo::create(f.seconds, Vec2(f.endX, y)), RemoveSelf::create()));
    if (f.rocks) {
        fish->runAction(
            RepeatForever::create(Sequence::create(RotateBy::create(0.7f, -10.0f), RotateBy::create(0.7f, 10.0f))));
        fish->runAction(bob(0.7f));
    }
}

void FindMaxNumber::StartAnimation(float) {
    auto* frames = Animation::create();
    for (int k = 2; k <= 8; ++k) frames->addSpriteFrameWithFile(assets::kFishingSea(k));
    frames->setDelayPerUnit(0.3f);
    _sea->runAction(RepeatForever::create(Animate::create(frames)));
}

// --- touches -------------------------------------------------------------------------------------

bool FindMaxNumber::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _touch = p;
    if (pressButtons(p)) return true;
    for (int i = 1; i <= 3; ++i) {
        Sprite* number = _numbers[i - 1];
        // answerRight sets both the lock and the opacity, and StartTouch has already fired by
        // then, so no number takes a tap after the catch.
        if (!number->getBoundingBox().containsPoint(p) || number->getOpacity() != kReady || _touchLock ||
            frame::overlayShown(_overlay))
            continue;
        if (number->getTag() == LettorNo)
            answerRight(i);
        else
            answerWrong();
    }
    return true;
}

void FindMaxNumber::onTouchesMoved(Touch* touch) { _touch = frame::touchPoint(this, touch); }

void FindMaxNumber::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("touch ended at %.1f, %.1f", p.x, p.y);
}

// Home, then next: the press, every sound stopped, the button's click, the textures emptied,
// then the world map or a new puzzle through a 0.5 s fade.
bool FindMaxNumber::pressButtons(Vec2 p) {
    // The overlay is parked and later moved in, so the point is taken through world space into the
    // overlay's own space, where the buttons are placed.
    Vec2 q = _overlay->convertToNodeSpace(convertToWorldSpace(p));
    return frame::handleWellDone(_buttons, _overlay, q, _scale, createScene);
}

void FindMaxNumber::answerRight(int slot) {
    Sprite* number = _numbers[slot - 1];
    eng::log("IS TRUE");
    number->setOpacity(kCaught);
    _caughtSlot = slot;
    _caughtNumber = number->getTag();

    // The rope hangs from its top: turned and stretched so, its end lands on the number.
    Vec2 from = _rope->getPosition(), to = number->getPosition();
    // The angle is measured from straight down, and a positive one swings the end to the left. For
    // slot 1, leaving out the bob, the end is 605.8 points left and 500.0 below: about 50.5
    // degrees, a distance of 785.5 and a vertical scale of 785.5 / 1240 = 0.63.
    _rope->setRotation(math::atan2(from.x - to.x, from.y - to.y) * kDegreesPerRadian);
    _rope->setScaleY(from.distance(to) / kRopeLength);

    scheduleOnce([this](float dt) { GameOver(dt); }, 0.02f, "GameOver");
    // An encouragement for a wrong tap of the same moment (another finger) is not said over
    // the catch.
    stopAllActions();
    AudioEngine::getInstance()->stopAllEffects();
    // The praise and the clips start after the two stops above, which would otherwise cut them off
    // too.
    Appreciation();
    voice::sayClips(this, 0.1f, {{"6_7_tmmn_hook_catch_up.mp3", 5.0f}});
    frame::sayAllComplete(this, 1.5f);

    _touchLock = true;
    frame::hideClose(_close);
    _overlay->runAction(Sequence::create(DelayTime::create(2.0f), Place::create(Vec2(0, 0))));
    eng::log("True");
    for (int i = 1; i <= 3; ++i) {
        // The shells and the other numbers are moved far off rather than removed, so the pointers
        // in _shells and _numbers stay valid for the getters.
        _shells[i - 1]->runAction(Sequence::create(DelayTime::create(1.7f), Place::create(Vec2(500000, 500000))));
        if (i != slot)
            _numbers[i - 1]->runAction(Sequence::create(DelayTime::create(1.7f), Place::create(Vec2(500000, 500000))));
    }
}

// Relies on _caughtSlot and _caughtNumber, which answerRight sets before scheduling this. The rope
// straightens and shrinks to 1240 x 0.05 = 62 points in 0.7 s.
void FindMaxNumber::GameOver(float) {
    AddParticle(this, "GameComplete2.plist", Vec2(512, 384), false, true, 20);
    _rope->runAction(Spawn::create(RotateTo::create(0.7f, 0.0f), ScaleTo::create(0.7f, 1.0f, 0.05f)));
    // The number is not moved along with the rope: its sprite is hidden and the hook takes a
    // picture chosen by the number, so update carries both up as one.
    _numbers[_caughtSlot - 1]->setVisible(false);
    _hook->setTexture(assets::kHookNumber(_caughtNumber));
}

void FindMaxNumber::answerWrong() {
    // The count covers actions run on the layer itself, not on its children. An endless action on
    // this layer would keep it above 0 and shut out every wrong answer.
    if (getNumberOfRunningActions() != 0) return;  // the opening voice or the last answer is still said
    eng::log("IS FALSE");
    _mascot->stopAllActions();
    voice::shakeHeadNo(_mascot);
    AudioEngine::getInstance()->stopAllEffects();
    voice::sayClips(this, 0.1f, {{assets::kNegativeClip(random(1, 5)), 2.11f}});
}

// --- the mascot ---------------------------------------------------------------------------------

void FindMaxNumber::Appreciation() { voice::praiseTalking(_mascot); }

void FindMaxNumber::NormalAnimation() { frame::fillIdleList(_idle); }

// The idle check of the frame, as this game has it: when the mascot's track runs out it draws
// an idle animation but queues nothing, so the mascot keeps its last looping animation.
void FindMaxNumber::RandomAnimation(float) {
    // The empty test has to come first, as the remainder below would divide by zero on an empty
    // list.
    if (_idle.empty() || (_mascot->getCurrent(0) && !_mascot->getQueue(0).empty())) return;
    (void)(random32() % _idle.size());
}
