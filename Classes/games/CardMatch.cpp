#include "games/CardMatch.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include "core/AssetManifest.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/MiniGameFrame.h"
#include "core/Navigation.h"
#include "core/VoiceFeedback.h"
#include "screens/CloseClass.h"

using namespace eng;

const Vec2 CardMatch::kSlots[kCards + 1] = {
    {0, 0},
    {142.128f, 643.932f},
    {317.024f, 643.932f},
    {497.088f, 643.932f},
    {671.984f, 643.932f},
    {142.128f, 426.797f},
    {317.024f, 426.797f},
    {497.088f, 426.797f},
    {671.984f, 426.797f},
    {142.128f, 209.662f},
    {317.024f, 209.662f},
    {497.088f, 209.662f},
    {671.984f, 209.662f},
};

namespace {
const char* const kIntroduction = "9_mp_Tap the phone, memorize the number and find its pair.mp3";
constexpr float kIntroSeconds = 4.88f;     // the cards lie face up this long
constexpr float kMascotTalks = 4.78f;      // the mascot talks through the introduction
constexpr float kSpeechDelay = 0.1f;       // every clip starts this long after its touch
constexpr float kTurnSeconds = 0.1f;       // a card turns over in this time
constexpr float kTurnBackAfter = 1.0f;     // a wrong pair turns face down again
constexpr float kPairLockSeconds = 1.1f;   // touches wait this long after a pair's second card
constexpr float kPairTalkSeconds = 1.5f;   // the mascot talks after a match and after the win
constexpr float kAllCompleteAfter = 2.2f;  // "all_complete.mp3" after the sixth match
constexpr float kOverlayAfter = 2.5f;      // the overlay and the happy dance after the sixth match

constexpr int kBackZ = 1;
constexpr int kFaceZ = 0;
constexpr int kMascotZ = 50;
constexpr int kMascotTag = 1;
constexpr float kMascotScale = 0.5f;
constexpr int kOverlayZ = 11;
constexpr int kOverlayItemZ = 9999;
constexpr int kCloseZ = 111;
constexpr int kEffectsZ = 999;
constexpr int kWinParticlesZ = 20;

constexpr uint8_t kFaceDown = 255;  // can be turned
constexpr uint8_t kOpen = 254;      // open in the current pair, or matched

// The action on the layer that says a first card's number; while it runs no card turns.
constexpr int kNumberClipTag = 0x4E4F;
// Matched backs go here, out of the way for good.
const Vec2 kAwayForGood(50000, 9999);

// The overlay's buttons: the textures go before the click, a move of no distance marks the
// button pressed; home asks for the introduction again.
constexpr frame::Leave kHomeLeave{frame::PressMark::StandStill, frame::Purge::BeforeClick,
                                  frame::Introduction::SayAgain};
constexpr frame::Leave kNextLeave{frame::PressMark::StandStill, frame::Purge::BeforeClick, frame::Introduction::Keep};
}  // namespace

Scene* CardMatch::createScene() { return frame::sceneOf<CardMatch>(); }

bool CardMatch::init() {
    if (!Layer::init()) return false;
    frame::playGameMusic("9_mp_bg.mp3");

    if (!CallSoundFirstTime) CallSoundFirstTime = true;
    voice::sayClips(this, kSpeechDelay, {{kIntroduction, kIntroSeconds}});

    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    Size win = Director::getInstance()->getWinSize();
    for (const char* file : {"bg_memory_card_1.png", "bg_memory_card_2.png"}) {
        Sprite* bg = Sprite::create(file);
        bg->setPosition(win.width / 2, win.height / 2);
        bg->setScale(sx, sy);
        addChild(bg);
    }

    for (int i = 1; i <= kCards; ++i) {
        backs[i] = Sprite::create("memory_card_back.png");
        addChild(backs[i], kBackZ);
        backs[i]->setScale(sy);
    }
    deal();

    frame::listenTouches(
        this, [this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
        [this](Touch* t) { onTouchEnded(t); });
    scheduleUpdate();

    addMascot();
    addOverlay();
    _close = CloseClass::addTo(this, Close1, kCloseZ);
    showFacesUp();

    startLock = true;
    scheduleOnce([this](float dt) { StartTouchScreen(dt); }, kIntroSeconds, "StartTouchScreen");
    frame::squeezeForPhone(this);
    return true;
}

// Six different numbers, card i and card i + 6 showing the same one; then every card gets
// a grid slot of its own.
void CardMatch::deal() {
    for (int i = 1; i <= kPairs; ++i) {
        int n = random(1, 20);
        while (numberUsed[n]) n = random(1, 20);
        numberUsed[n] = true;
        for (int card : {i, i + kPairs}) {
            faces[card] = Sprite::create(assets::kMemoryCard(n));
            faces[card]->setTag(n);
            backs[card]->setTag(n);
            faces[card]->setVisible(false);
            addChild(faces[card], kFaceZ);
            faces[card]->setScale(sy);
        }
    }
    for (int j = 1; j <= kCards; ++j) {
        int p = random(1, kCards);
        while (slotUsed[p]) p = random(1, kCards);
        slotUsed[p] = true;
        _slotOf[j] = p;
        faces[j]->setPosition(kSlots[p]);
        backs[j]->setPosition(kSlots[p]);
    }
}

void CardMatch::addMascot() {
    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setScale(kMascotScale);
    _mascot->setPosition(I5Width + 887, 48);
    addChild(_mascot, kMascotZ, kMascotTag);
    _mascot->setAnimation(0, "hand_right_22_talk", true);
    _mascot->runAction(
        Sequence::create(DelayTime::create(kMascotTalks), SetAnimation::create(_mascot, "still_1", true, 0)));
}

void CardMatch::addOverlay() {
    overlayLayer = frame::makeOverlay(this, kOverlayZ);
    createSprite(overlayLayer, "bg_well_done.png", Vec2(512, 384), -1, kOverlayItemZ);
    _next = createSprite(overlayLayer, "btn_next.png", Vec2(412, 329.441f * sy), -1, kOverlayItemZ);
    _home = createSprite(overlayLayer, "btn_home.png", Vec2(612, 329.441f * sy), -1, kOverlayItemZ);
    frame::parkOverlay(overlayLayer);
}

void CardMatch::showFacesUp() {
    for (int i = 1; i <= kCards; ++i) {
        faces[i]->runAction(Sequence::create(ScaleTo::create(kTurnSeconds, sy, sy), Show::create()));
        backs[i]->runAction(Sequence::create(ScaleTo::create(kTurnSeconds, sy, sy), Hide::create()));
    }
}

void CardMatch::update(float) {}

void CardMatch::StartTouchScreen(float dt) {
    startLock = false;
    FlipCard(dt);
}

void CardMatch::FlipCard(float) {
    for (int i = 1; i <= kCards; ++i) {
        if (faces[i]->getOpacity() == kFaceDown)
            faces[i]->runAction(Sequence::create(ScaleTo::create(kTurnSeconds, -sy, sy), Hide::create()));
        backs[i]->runAction(Sequence::create(Show::create(), ScaleTo::create(kTurnSeconds, sy, sy)));
    }
}

void CardMatch::EnableTouch(float) { pairLock = false; }

void CardMatch::timerUpdate(float) { frame::playHappy(_mascot, frame::kCardsHappy); }

void CardMatch::Appreciation() { voice::praise(); }

void CardMatch::onTouchMoved(Touch* touch) { (void)frame::touchPoint(this, touch); }

void CardMatch::onTouchEnded(Touch* touch) { (void)frame::touchPoint(this, touch); }

bool CardMatch::onTouchBegan(Touch* touch) {
    if (startLock) return true;
    Vec2 p = frame::touchPoint(this, touch);
    if (pressHome(p) || pressNext(p)) return true;
    for (int i = 1; i <= kCards; ++i) {
        if (!canTurn(i, p)) continue;
        turn(i);
        break;  // one touch turns one card
    }
    return true;
}

// The overlay's buttons react only while it stands at x = 0; the press runs a 1 s move of
// no distance on the button, which blocks a second press.
bool CardMatch::pressHome(Vec2 p) {
    if (!frame::buttonFree(_home, overlayLayer, p)) return false;
    frame::leaveThrough(_home, {sx, sy}, kHomeLeave, nav::worldMapScene);
    return true;
}

bool CardMatch::pressNext(Vec2 p) {
    if (!frame::buttonFree(_next, overlayLayer, p)) return false;
    frame::leaveThrough(_next, {sx, sy}, kNextLeave, createScene);
    return true;
}

// A card turns when it is face down, no pair is locked, the overlay is away and no first
// card's number is being said. The encouragement after a wrong pair does not hold touches
// up: they resume with the pair's lock.
bool CardMatch::canTurn(int i, Vec2 p) const {
    return faces[i]->getBoundingBox().containsPoint(p) && faces[i]->getOpacity() == kFaceDown && !pairLock &&
           !frame::overlayShown(overlayLayer) && getActionByTag(kNumberClipTag) == nullptr;
}

void CardMatch::turn(int i) {
    int n = faces[i]->getTag();
    AudioEngine::getInstance()->stopAllEffects();
    _mascot->stopAllActions();
    _mascot->runAction(voice::talkFor(_mascot, CardSundDurationNO[n], "hand_right_22_talk"));

    openCount += 1;
    faces[i]->setOpacity(kOpen);
    faces[i]->runAction(Sequence::create(ScaleTo::create(kTurnSeconds, sy, sy), Show::create()));
    backs[i]->runAction(Sequence::create(ScaleTo::create(kTurnSeconds, sy, sy), Hide::create()));

    if (openCount <= 1) {  // the first card of a pair says its number
        voice::Clip clip = voice::numberClip(n, CardSundDurationNO);
        Action* say =
            Sequence::create(DelayTime::create(kSpeechDelay), SoundAction::create(clip.file, clip.seconds, 0));
        say->setTag(kNumberClipTag);
        runAction(say);
    }

    if (secondPick) {
        secondPick = false;
        secondTag = n;
        secondIndex = i;
    } else {
        secondPick = true;
        firstTag = n;
        firstIndex = i;
    }

    if (openCount == 2) {
        pairLock = true;
        if (firstTag == secondTag)
            answerMatch();
        else
            answerMismatch();
        openCount = 0;
        scheduleOnce([this](float dt) { EnableTouch(dt); }, kPairLockSeconds, "EnableTouch");
    }
}

void CardMatch::answerMatch() {
    Appreciation();
    _mascot->stopAllActions();
    _mascot->runAction(voice::talkFor(_mascot, kPairTalkSeconds, "hand_right_22_talk"));

    AddParticle(this, "GameComplete4.plist", Vec2(512, 700), false, true, kEffectsZ);
    auto* audio = AudioEngine::getInstance();
    for (int i : {firstIndex, secondIndex}) {
        audio->playEffect("particle.mp3");
        AddParticle(this, "CoinBlast.plist", backs[i]->getPosition(), false, true, kEffectsZ);
    }
    for (int i : {firstIndex, secondIndex}) {
        faces[i]->runAction(
            Sequence::create(ScaleTo::create(kTurnSeconds, 1.05f * sy), ScaleTo::create(kTurnSeconds, sy)));
        backs[i]->runAction(Sequence::create(DelayTime::create(kTurnSeconds), MoveTo::create(0.001f, kAwayForGood)));
    }
    matchCount += 1;
    if (matchCount == kPairs) win();
}

void CardMatch::answerMismatch() {
    _mascot->stopAllActions();
    voice::shakeHeadNo(_mascot);
    AudioEngine::getInstance()->stopAllEffects();
    int k = random(1, 5);
    voice::sayClips(this, kSpeechDelay, {{assets::kNegativeClip(k), NegetiveSoundDuration1[k]}});
    faces[firstIndex]->setOpacity(kFaceDown);
    faces[secondIndex]->setOpacity(kFaceDown);
    scheduleOnce([this](float dt) { FlipCard(dt); }, kTurnBackAfter, "FlipCard");
}

void CardMatch::win() {
    _mascot->stopAllActions();
    _mascot->runAction(voice::talkFor(_mascot, kPairTalkSeconds, "hand_right_22_talk"));
    AudioEngine::getInstance()->stopAllEffects();  // cuts the praise: the closing clip says it all
    voice::sayCompletion(this, kSpeechDelay);
    frame::sayAllComplete(this, kAllCompleteAfter);
    frame::hideClose(Close1);
    scheduleOnce([this](float dt) { timerUpdate(dt); }, kOverlayAfter, "timerUpdate");
    frame::showOverlayAfter(overlayLayer, kOverlayAfter);
    AddParticle(this, "GameComplete2.plist", Vec2(512, 384), false, true, kWinParticlesZ);
}
