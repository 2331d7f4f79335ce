#include "games/FindMissingNumber.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/ParticleSystem.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>
#include <eng/Texture.h>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/MiniGameFrame.h"
#include "core/Navigation.h"
#include "core/VoiceFeedback.h"
#include "screens/CloseClass.h"

using namespace eng;

const float FindMissingNumber::kCardX[kCards + 1] = {0.0f, 229.304f, 442.209f, 656.280f};

namespace {
// The train rolls in from x 512 (layer position) to -512: every train position below is
// given as it reads once the train stands, and stored inside the layer with 512 added.
constexpr float kTrainStartX = 512.0f;
constexpr float kArriveAfter = 2.53f;   // the horn blows first
constexpr float kArriveSeconds = 7.5f;  // then the train rolls 1024 points in
constexpr float kStopsAt = 10.0f;       // the wheels stop and the cards rise
constexpr float kHornSeconds = 2.53f;
constexpr float kRollingSeconds = 1.02f;
constexpr int kRollingRepeats = 8;
constexpr float kWheelTurnSeconds = 3.0f;
constexpr float kHintAfter = 11.03f;
constexpr float kSpeechDelay = 0.1f;
constexpr float kCardsBelowY = -362.811f;

const Vec2 kTrainAt(435.223f, 392.502f);
const Vec2 kSmokeAt(197, 312);  // in the train back's own space
const Vec2 kWagonNumbersAt[FindMissingNumber::kWagons] = {
    {285.596f, 487.771f}, {445.117f, 487.771f}, {604.638f, 487.771f}, {764.159f, 487.771f}, {923.680f, 487.771f}};
// The gap markers of gaps 1..3 (index 0 unused), and where the two unused ones go.
const Vec2 kGapAt[FindMissingNumber::kCards + 1] = {{0, 0}, {450, 510}, {607, 510}, {770, 510}};
const Vec2 kNowhere(500000, 500000);

// The two ways the mascot asks for the card, with their lengths.
struct Task {
    const char* clip;
    float seconds;
};
const Task kTasks[3] = {{"", 0.0f}, {"8_fmn_Choose a number.mp3", 1.66f}, {"8_fmn_Find out missing number.mp3", 1.87f}};

// Once the right card is in: the train waits, then leaves to the left over 15 s; the overlay
// comes in 10 s after the drop.
constexpr float kLeaveSeconds = 15.0f;
constexpr float kHappyAfter = 1.5f;
constexpr float kAllCompleteAfter = 9.0f;
constexpr float kOverlayAfter = 10.0f;
constexpr float kRedirectAfter = 0.6f;

constexpr int kTrainZ = 1;
constexpr int kCardZ = 1;
constexpr int kDraggedZ = 10;
constexpr int kMarkerZ = 100;
constexpr int kHandZ = 100;
constexpr int kMascotZ = 50;
constexpr int kMascotTag = 1;
constexpr int kOverlayZ = 11;
constexpr int kOverlayItemZ = 9999;
constexpr int kCloseZ = 111;
constexpr uint8_t kReady = 255;
constexpr uint8_t kPressed = 250;

// Home: the pulse and opacity 250, the textures emptied after the click, both introductions
// to be said again.
constexpr frame::Leave kHomeLeave{frame::PressMark::Pulse, frame::Purge::AfterClick, frame::Introduction::SayBothAgain,
                                  kPressed};

FiniteTimeAction* pulse() { return Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)); }
ActionInterval* turnWheel() { return RepeatForever::create(RotateBy::create(kWheelTurnSeconds, -360.0f)); }
}  // namespace

Scene* FindMissingNumber::createScene() { return frame::sceneOf<FindMissingNumber>(); }

bool FindMissingNumber::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    frame::listenTouchesOf(this);
    frame::playGameMusic("8_fmn_bg.mp3");

    frame::addBackground(this, "bg_find_missing_back.png", scale, 0);
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");
    frame::addBackground(this, "bg_find_missing.png", scale, 1);
    frame::addBackground(this, "bg_find_missing_front.png", scale, 1);

    addTrain();
    voice::sayClips(this, kSpeechDelay, {{"8_fmn_train_horn.mp3", kHornSeconds}});
    scheduleOnce([this](float dt) { GameOver(dt); }, kArriveAfter, "GameOver");

    for (int g = 1; g <= kCards; ++g) {
        _markers[g] = Sprite::create("find_missing_number_btn.png");
        _markers[g]->setScale(0.5f);
        _markers[g]->setVisible(false);
        addChild(_markers[g], kMarkerZ);
    }
    chooseNumbers();
    addWagonNumbers();
    chooseGap();
    addCards();
    addMascot();
    addOverlay();
    addDragHint();

    _close = CloseClass::addTo(this, Close2, kCloseZ);
    frame::squeezeForPhone(this);
    scheduleUpdate();
    scheduleOnce([this](float dt) { TrainTyreStop(dt); }, kStopsAt, "TrainTyreStop");
    eng::log("targetNo :%d", targetNo);
    return true;
}

void FindMissingNumber::addTrain() {
    _train = Layer::create();
    _train->setPosition(kTrainStartX, 0);
    addChild(_train, kTrainZ);
    _train->runAction(
        Sequence::create(DelayTime::create(kArriveAfter), MoveBy::create(kArriveSeconds, Vec2(-2 * kTrainStartX, 0))));

    const Vec2 at = kTrainAt + Vec2(kTrainStartX, 0);
    _back = createSprite(_train, "find_missing_train_back_fill.png", at, -1, 1);
    _back->setScale(sx);
    ParticleSystemQuad* smoke = AddParticle(_back, "TrainSmoke.plist", kSmokeAt, false, false, -1);
    smoke->setPositionType(ParticleSystem::PositionType::RELATIVE);  // the smoke travels with the train

    const float bigWheelsX[2] = {217.569f, 288.194f};
    const float smallWheelsX[10] = {378.204f, 452.371f, 537.825f, 611.993f,  697.825f,
                                    771.993f, 857.825f, 931.993f, 1017.825f, 1091.993f};
    for (int w = 0; w < kWheels; ++w) {
        bool big = w < 2;
        Vec2 p = big ? Vec2(bigWheelsX[w], 175.106f) : Vec2(smallWheelsX[w - 2], 165.106f);
        _wheels[w] =
            createSprite(_back, big ? "find_missing_train_wheel_1.png" : "find_missing_train_wheel_2.png", p, -1, 1);
        _wheels[w]->setScale(sx);
        _wheels[w]->runAction(turnWheel());
    }

    _front = createSprite(_train, "find_missing_train_front.png", at, -1, 1);
    _front->setScale(sx);
}

// StartNo from 5 to 15, and four different smaller numbers for the cards.
void FindMissingNumber::chooseNumbers() {
    StartNo = random(5, 15);
    eng::log("StartNo :%d", StartNo);
    _used[StartNo] = true;
    for (int k = 1; k <= 4;) {
        int n = random(1, StartNo - 1);
        if (_used[n]) continue;
        _used[n] = true;
        _slots[k++] = n;
    }
}

void FindMissingNumber::addWagonNumbers() {
    for (int j = 0; j < kWagons; ++j) {
        Sprite* number = Sprite::create(assets::kTrainNumber(StartNo + j));
        number->setScale(sx);
        number->setAnchorPoint(Vec2(0.5f, 0.0f));
        number->setPosition(kWagonNumbersAt[j] + Vec2(kTrainStartX, 0));
        _train->addChild(number, 1);
        _numbers[j] = number;
    }
}

// The second, third or fourth wagon loses its number; one of the three cards carries it.
void FindMissingNumber::chooseGap() {
    _gap = random(1, 3);
    _numbers[_gap]->setVisible(false);
    targetNo = StartNo + _gap;
    _slots[random(1, 3)] = targetNo;
    for (int g = 1; g <= kCards; ++g) _markers[g]->setPosition(g == _gap ? kGapAt[g] : kNowhere);
    for (int k = 1; k <= kCards; ++k) eng::log("RandomGenerate :%d", _slots[k]);
}

void FindMissingNumber::addCards() {
    for (int k = 1; k <= kCards; ++k) {
        Sprite* card = Sprite::create(assets::kTrainNumber(_slots[k]));
        card->setScale(sx);
        card->setTag(_slots[k]);
        card->setAnchorPoint(Vec2(0.5f, 0.0f));
        card->setPosition(kCardX[k], kCardsBelowY);
        addChild(card, kCardZ);
        _cards[k] = card;
    }
}

void FindMissingNumber::addMascot() {
    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setAnimation(0, "still_1", true);
    _mascot->setScale(0.45f);
    _mascot->setPosition(880 + 2 * I5Width, 100);
    addChild(_mascot, kMascotZ, kMascotTag);
}

void FindMissingNumber::addOverlay() {
    _overlay = frame::makeOverlay(this, kOverlayZ);
    createSprite(_overlay, "bg_well_done.png", Vec2(512, 384), -1, kOverlayItemZ);
    Size win = Director::getInstance()->getWinSize();
    float y = 329.441f * win.height / 768.0f;
    _next = createSprite(_overlay, "btn_next.png", Vec2(412, y), -1, kOverlayItemZ);
    _home = createSprite(_overlay, "btn_home.png", Vec2(612, y), -1, kOverlayItemZ);
    frame::parkOverlay(_overlay);
}

// Shown once after the introduction flags were cleared (by the world map, the close control
// or this game's home button); a puzzle started with next shows none.
void FindMissingNumber::addDragHint() {
    if (GameInFirstTime) return;
    GameInFirstTime = true;
    _hand = Sprite::create("abc_write_hand.png");
    _hand->setPosition(kNowhere);
    _hand->setAnchorPoint(Vec2(1, 1));
    _hand->setScale(0.5f);
    _hand->setVisible(false);
    addChild(_hand, kHandZ);
    Vec2 start;
    for (int k = 1; k <= kCards; ++k)
        if (_cards[k]->getTag() == targetNo) start = Vec2(_cards[k]->getPositionX(), kRisenY);
    Vec2 end = _markers[_gap]->getPosition();
    scheduleOnce([this, start, end](float) { HandHintAnimation(start, end); }, kHintAfter, "animation");
}

void FindMissingNumber::update(float) {}

void FindMissingNumber::CloudMovescall(float) { frame::addCloud(this, frame::kTrainClouds); }

void FindMissingNumber::GameOver(float) {
    runAction(Repeat::create(SoundAction::create("8_fmn_train_moving.mp3", kRollingSeconds, 0), kRollingRepeats));
}

void FindMissingNumber::TrainTyreStop(float) {
    AudioEngine::getInstance()->stopAllEffects();
    const Task& task = kTasks[random(1, 2)];
    voice::sayClips(this, kSpeechDelay, {{task.clip, task.seconds}});
    _mascot->runAction(voice::talkFor(_mascot, task.seconds, "hand_right_22_talk"));
    const float waits[kCards + 1] = {0.0f, 0.3f, 0.5f, 0.7f};
    for (int k = 1; k <= kCards; ++k)
        _cards[k]->runAction(Sequence::create(DelayTime::create(waits[k]),
                                              EaseBackInOut::create(MoveTo::create(0.5f, Vec2(kCardX[k], kRisenY)))));
    _answersOpen = true;
    for (Sprite* wheel : _wheels) wheel->stopAllActions();
}

void FindMissingNumber::TainTyreRotate(float) {
    for (Sprite* wheel : _wheels) wheel->runAction(turnWheel());
}

void FindMissingNumber::HandHintAnimation(Vec2 start, Vec2 end) {
    if (!_hand) return;
    _hand->stopAllActions();
    _hand->setVisible(true);
    _hand->setOpacity(255);
    _hand->setPosition(start);
    _hand->runAction(RepeatForever::create(Sequence::create(MoveTo::create(2.0f, end), FadeOut::create(0.1f),
                                                            Place::create(start), FadeIn::create(0.1f))));
}

void FindMissingNumber::PlayAnimation(float) { frame::playHappy(_mascot, frame::kQuietHappy); }

void FindMissingNumber::Appreciation() { voice::praiseTalking(_mascot); }

void FindMissingNumber::RedirectLevel(float) {
    frame::purgeTextures();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(createScene());
}

// --- touches ---------------------------------------------------------------------------------

bool FindMissingNumber::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    pressNext(p);  // the tests below still run for the same touch
    pressHome(p);
    pickCard(touch, p);
    return true;
}

bool FindMissingNumber::pressNext(Vec2 p) {
    if (!frame::buttonReady(_next, _overlay, p) || !_next->isVisible()) return false;
    auto* cache = TextureCache::getInstance();
    cache->removeUnusedTextures();
    cache->removeAllTextures();  // the engine's cached data goes too
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->playEffect("btn.mp3");
    _next->setOpacity(kPressed);
    _next->runAction(pulse());
    scheduleOnce([this](float dt) { RedirectLevel(dt); }, kRedirectAfter, "RedirectLevel");
    return true;
}

// Once next has been pressed the new puzzle is on its way (0.6 s, without a fade that would
// hold touches off): home no longer leads anywhere else.
bool FindMissingNumber::pressHome(Vec2 p) {
    if (!frame::buttonReady(_home, _overlay, p) || !_home->isVisible() || isScheduled("RedirectLevel")) return false;
    frame::leaveThrough(_home, {sx, sy}, kHomeLeave, nav::worldMapScene);
    return true;
}

// A card is picked once the train stands and while the overlay is away, by one finger at a
// time. A card still rising stops there: from now on it follows the finger.
void FindMissingNumber::pickCard(Touch* touch, Vec2 p) {
    if (!_answersOpen || frame::overlayShown(_overlay) || _drag.active()) return;
    for (int k = 1; k <= kCards; ++k) {
        Sprite* card = _cards[k];
        if (!card->isVisible() || !card->getBoundingBox().containsPoint(p)) continue;
        if (!_drag.grab(card, touch)) return;
        // The hint is over once the child holds a card: one picked before the hint's start
        // keeps it from showing at all.
        if (_hand) _hand->setVisible(false);
        unschedule("animation");
        card->stopAllActions();
        _dragged = k;
        card->setLocalZOrder(kDraggedZ);
        return;
    }
}

void FindMissingNumber::onTouchesMoved(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("move %.1f, %.1f", p.x, p.y);
    if (!_drag.follow(touch, p)) return;
    // The right card counts as soon as any part of it overlaps the gap.
    Sprite* card = _cards[_dragged];
    if (card->getTag() == targetNo && frame::Drag::overlaps(card, _markers[_gap])) {
        _drag.release(touch);
        rightDrop();
    }
}

void FindMissingNumber::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("end %.1f, %.1f", p.x, p.y);
    if (_drag.release(touch) && !_solved) sendHome(_dragged);
}

void FindMissingNumber::sendHome(int k) {
    _cards[k]->setLocalZOrder(kCardZ);
    _cards[k]->setPosition(kCardX[k], kHomeY);
}

void FindMissingNumber::rightDrop() {
    _markers[_gap]->setVisible(false);
    _answersOpen = false;
    _solved = true;

    Sprite* number = _numbers[_gap];
    number->setVisible(true);
    number->runAction(
        Sequence::create(JumpBy::create(0.5f, Vec2(0, 20), 20, 1), JumpBy::create(0.5f, Vec2(0, -20), 20, 1)));
    _cards[_dragged]->setVisible(false);
    _train->stopAllActions();

    Appreciation();
    scheduleOnce([this](float dt) { PlayAnimation(dt); }, kHappyAfter, "PlayAnimation");
    frame::addGameCompleteParticles(this);

    _train->runAction(
        Sequence::create(DelayTime::create(kArriveAfter), MoveBy::create(kLeaveSeconds, Vec2(-2048 * sx, 0))));
    voice::sayClips(this, kSpeechDelay, {{"8_fmn_train_horn.mp3", kHornSeconds}});
    scheduleOnce([this](float dt) { GameOver(dt); }, kArriveAfter, "GameOver");
    scheduleOnce([this](float dt) { TainTyreRotate(dt); }, kArriveAfter, "TainTyreRotate");

    for (int k = 1; k <= kCards; ++k) _cards[k]->runAction(MoveBy::create(0.5f, Vec2(0, -500)));

    frame::sayAllComplete(this, kAllCompleteAfter);
    if (_close)
        _close->runAction(
            Sequence::create(DelayTime::create(kOverlayAfter), CallFunc::create([this] { frame::hideClose(_close); })));
    frame::showOverlayAfter(_overlay, kOverlayAfter);
}
