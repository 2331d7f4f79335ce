#include "games/NumberCountingScene.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <algorithm>

#include "core/AssetManifest.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/MiniGameFrame.h"
#include "core/Navigation.h"
#include "core/VoiceFeedback.h"
#include "games/CountingGarden.h"
#include "games/SelectNoScene.h"
#include "screens/CloseClass.h"

using namespace eng;

namespace {
// The two spoken introductions, index 1 or 2 (their lengths: SundDurationNOCount).
const char* const kIntroductions[3] = {"", "2_nc_Lets count the objects.mp3", "2_nc_touch the object.mp3"};
constexpr float kCountClipSeconds = 1.14f;  // "Count.mp3"

constexpr int kItemZ = 50;
constexpr int kBadgeZ = 100;
constexpr int kOverlayZ = 101;
constexpr int kOverlayItemZ = 9999;
constexpr int kOverlayParticlesZ = 1000000;
constexpr int kCloseZ = 111;
constexpr int kMascotTag = 2;
constexpr Vec2 kPictureAt{549.101f, 636.772f};

constexpr uint8_t kReady = 255;
constexpr uint8_t kCounted = 150;

// The win: praise after 0.5 s, "task_complete.mp3" and the particles at 1.6 s, the number
// picture swapped and the final speech at 3.36 s; the overlay 0.5 s after the happy mascot.
constexpr float kPraiseAfter = 0.5f;
constexpr float kTaskCompleteAfter = 1.6f;
constexpr float kSpeakAfter = 3.36f;
constexpr float kFinalSpeechDelay = 0.4f;
constexpr float kOverlayAfter = 0.5f;
constexpr float kAllCompleteAfter = 0.6f;
constexpr float kFade = 0.5f;

// The overlay's buttons pulse, keep their opacity at 255 and empty the textures after the
// click; home has both introductions said again.
constexpr frame::Leave kNextLeave{frame::PressMark::Pulse, frame::Purge::AfterClick, frame::Introduction::Keep, kReady,
                                  kFade};
constexpr frame::Leave kHomeLeave{frame::PressMark::Pulse, frame::Purge::AfterClick, frame::Introduction::SayBothAgain,
                                  kReady, kFade};

// After 20 the counting picker comes back; before, the counting game for the next number.
Scene* sceneAfterNext() { return WhichNo > 20 ? SelectNoScene::createScene() : NumberCountingScene::createScene(); }
}  // namespace

Scene* NumberCountingScene::createScene() { return frame::sceneOf<NumberCountingScene>(); }

bool NumberCountingScene::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    // A cancelled touch goes to onTouchesEnded: it is a lift.
    frame::listenTouchesOf(this);
    touchLocked = true;

    // The picker sets WhichNo to 1..20; anything else would index past the clip tables.
    _n = std::clamp(WhichNo, 1, 20);
    _intro = random(1, 2);
    speakIntroduction();

    garden::addBack(this, sx);
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");
    garden::addBranches(this, sx);
    garden::addFront(this, sx);
    garden::addFlowers(this, sx);
    addBoard();
    addMascot();
    addOverlay();

    _close = CloseClass::addTo(this, Close13, kCloseZ);
    frame::squeezeForPhone(this);
    scheduleUpdate();
    return true;
}

// The first visit since the picker says which task it is; a rebuilt scene (next) only
// counts. Touches are taken again shortly before the last clip ends.
void NumberCountingScene::speakIntroduction() {
    SoundAction* count = SoundAction::create("Count.mp3", kCountClipSeconds, 0);
    SoundAction* object = SoundAction::create(assets::kObjectClip(_n), SundDurationObj[_n], 0);
    if (CallSoundFirstTime) {
        runAction(Sequence::create(DelayTime::create(0.1f), count, object));
        scheduleOnce([this](float dt) { IsTouchCheck(dt); }, SundDurationObj[_n] + 1.14f, "IsTouchCheck");
    } else {
        CallSoundFirstTime = true;
        runAction(Sequence::create(DelayTime::create(0.1f),
                                   SoundAction::create(kIntroductions[_intro], SundDurationNOCount[_intro], 0), count,
                                   object));
        scheduleOnce([this](float dt) { IsTouchCheck(dt); }, SundDurationObj[_n] + 1.15f + SundDurationNOCount[_intro],
                     "IsTouchCheck");
    }
}

void NumberCountingScene::addBoard() {
    Size win = Director::getInstance()->getWinSize();
    Sprite* board = Sprite::create("balloon_pop_counting.png");
    board->setPosition(win.width / 2 + 15, win.height / 2 - 20);
    board->setScale(sx);
    addChild(board, kItemZ);

    _picture = Sprite::create(assets::kCountPicture1(_n));
    _picture->setPosition(kPictureAt);
    _picture->setScaleX(sx);
    addChild(_picture, kItemZ);

    // Every object of the scene shows the picture of the number N.
    std::vector<Vec2> points = frame::objectLayout(_n, frame::Layout::Counting);
    for (int i = 1; i <= int(points.size()); ++i) {
        Sprite* object = Sprite::create(assets::kNumberCountingObject(_n));
        object->setAnchorPoint(Vec2(0.5f, 0.0f));
        object->setPosition(points[size_t(i - 1)]);
        addChild(object, kItemZ, i);
        _objects.push_back(object);
    }
}

// The mascot talks through the introduction; on the first visit since the world map it
// talks through the task clip too.
void NumberCountingScene::addMascot() {
    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setAnimation(0, "hand_right_3_talk", false);
    _mascot->setScale(0.5f);
    _mascot->setPosition(120 - 2 * I5Width, 65);
    addChild(_mascot, kItemZ, kMascotTag);
    float talk = SundDurationObj[_n] + kCountClipSeconds;
    if (GameInFirstTime) {
        _mascot->runAction(
            Sequence::create(DelayTime::create(talk), SetAnimation::create(_mascot, "still_1", true, 0)));
    } else {
        GameInFirstTime = true;
        _mascot->runAction(Sequence::create(DelayTime::create(SundDurationNOCount[_intro] + talk),
                                            SetAnimation::create(_mascot, "still_1", true, 0)));
    }
}

void NumberCountingScene::addOverlay() {
    float h = Director::getInstance()->getWinSize().height;
    _overlay = frame::makeOverlay(this, kOverlayZ);
    createSprite(_overlay, "bg_well_done.png", Vec2(512, 384), -1, kOverlayItemZ);
    _next = createSprite(_overlay, "btn_next.png", Vec2(412, 329.441f * h / 768.0f), -1, kOverlayItemZ);
    _home = createSprite(_overlay, "btn_home.png", Vec2(612, 329.441f * h / 768.0f), -1, kOverlayItemZ);
    _overlay->setPosition(frame::kParkedX, 0);
    AddParticle(_overlay, "FullScreen.plist", Vec2(512, 768), false, true, kOverlayParticlesZ);
}

void NumberCountingScene::CloudMovescall(float) { frame::addCloud(this, frame::kCountingClouds); }

// --- touches -----------------------------------------------------------------------------------

bool NumberCountingScene::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _lastTouch = p;
    if (_leaving) return true;  // next or home has been pressed: one scene change only
    if (pressNext(p) || pressHome(p)) return true;
    if (Sprite* object = objectAt(p)) countObject(object);
    return true;
}

void NumberCountingScene::onTouchesMoved(Touch* touch) { _lastTouch = frame::touchPoint(this, touch); }

void NumberCountingScene::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("NumberCountingScene touch ended at %.1f, %.1f", p.x, p.y);
}

bool NumberCountingScene::overlayButtonReady(const Sprite* button, Vec2 p) const {
    return button->getBoundingBox().containsPoint(p) && button->getOpacity() == kReady && button->isVisible() &&
           frame::overlayShown(_overlay);
}

bool NumberCountingScene::pressNext(Vec2 p) {
    if (!overlayButtonReady(_next, p)) return false;
    _leaving = true;
    stopEverything();
    if (WhichNo <= 20) ++WhichNo;
    frame::leaveThrough(_next, {sx, sy}, kNextLeave, sceneAfterNext);
    return true;
}

bool NumberCountingScene::pressHome(Vec2 p) {
    if (!overlayButtonReady(_home, p)) return false;
    _leaving = true;
    stopEverything();
    frame::leaveThrough(_home, {sx, sy}, kHomeLeave, nav::worldMapScene);
    return true;
}

// The first object under p that is still to be counted, while touches are taken: not
// during the introduction or a spoken count, except in the very frame of a counted touch.
Sprite* NumberCountingScene::objectAt(Vec2 p) const {
    if (frame::overlayShown(_overlay)) return nullptr;
    bool sameFrame = _batchFrame == Director::getInstance()->getTotalFrames();
    if (touchLocked && !sameFrame) return nullptr;
    for (Sprite* object : _objects)
        if (object->getBoundingBox().containsPoint(p) && object->getNumberOfRunningActions() == 0 &&
            object->getOpacity() == kReady)
            return object;
    return nullptr;
}

void NumberCountingScene::countObject(Sprite* object) {
    uint64_t now = Director::getInstance()->getTotalFrames();
    bool follows = _batchFrame == now;
    touchLocked = true;
    int c = ++tapCount;
    float said = SundDurationNO[c];

    // A touch of the same frame says its number after the ones before it, never over them.
    if (!follows) {
        AudioEngine::getInstance()->stopAllEffects();
        _batchFrame = now;
        _batchSeconds = 0.0f;
    }
    voice::sayClips(this, 0.1f + _batchSeconds, {{assets::kNumberClip(c), said}});
    _batchSeconds += said;

    _mascot->stopAllActions();
    _mascot->runAction(voice::talkFor(_mascot, _batchSeconds));

    object->setOpacity(kCounted);
    object->runAction(Sequence::create(ScaleTo::create(0.7f, 1.05f), ScaleTo::create(0.7f, 1.0f)));
    Sprite* badge = Sprite::create(assets::kCountBadge(c));
    Size size = object->getContentSize();
    badge->setPosition(size.width / 2, size.height / 2);
    object->addChild(badge, kBadgeZ);

    if (c == _n) win();
    unschedule("IsTouchCheck");
    scheduleOnce([this](float dt) { IsTouchCheck(dt); }, _batchSeconds + 0.1f, "IsTouchCheck");
}

void NumberCountingScene::IsTouchCheck(float) { touchLocked = false; }

// --- winning -------------------------------------------------------------------------------------

void NumberCountingScene::win() {
    frame::hideClose(_close);
    _picture->runAction(Sequence::create(ScaleTo::create(1.4f, 0.0f), ScaleTo::create(1.4f, 1.0f)));
    voice::sayClips(this, kTaskCompleteAfter, {{"task_complete.mp3", 5.0f}});
    scheduleOnce([this](float dt) { GameOver(dt); }, kTaskCompleteAfter, "GameOver");
    _mascot->stopAllActions();
    _mascot->runAction(voice::talkFor(_mascot, 1.7f));
    voice::sayCompletion(this, kPraiseAfter);
    scheduleOnce([this](float dt) { SpeakSoundCall(dt); }, kSpeakAfter, "SpeakSoundCall");
}

void NumberCountingScene::GameOver(float) { frame::addGameCompleteParticles(this); }

void NumberCountingScene::SpeakSoundCall(float) {
    speakPending = true;
    _picture->setTexture(assets::kCountPicture2(_n));
}

// The number and its object word are said once the number picture has changed.
void NumberCountingScene::update(float) {
    if (!speakPending) return;
    speakPending = false;
    if (tapCount == _n) {
        voice::sayClips(
            this, kFinalSpeechDelay,
            {{assets::kNumberClip(_n), SundDurationNO[_n]}, {assets::kObjectClip(_n), SundDurationObj[_n]}});
        float talk = SundDurationNO[_n] + SundDurationObj[_n] + 0.3f;
        _mascot->stopAllActions();
        _mascot->runAction(voice::talkFor(_mascot, talk));
        scheduleOnce([this](float dt) { PlayAnimation(dt); }, talk, "PlayAnimation");
    }
    unscheduleUpdate();
}

void NumberCountingScene::PlayAnimation(float) {
    frame::playHappy(_mascot, frame::kQuietHappy);
    frame::sayAllComplete(this, kAllCompleteAfter);
    frame::showOverlayAfter(_overlay, kOverlayAfter);
}

// --- leaving ---------------------------------------------------------------------------------------

void NumberCountingScene::stopEverything() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    speakPending = false;
    if (_mascot) _mascot->stopAllActions();
}

void NumberCountingScene::stopSounds(Node* gameLayer) {
    if (auto* game = dynamic_cast<NumberCountingScene*>(gameLayer)) game->stopEverything();
}
