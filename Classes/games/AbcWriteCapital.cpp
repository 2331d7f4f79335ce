/*
 * Builds a tracing scene for one number and carries it from the spoken introduction to the change
 * of scene. init() lays out the pictures and starts the hint hand; after that touches drive the
 * progress, with traceStep() filling the due piece, changeStroke() moving the hint on and
 * completeNumber() starting the celebration. startIndex and strokeIndex count from 1 and never go
 * back within a scene, while canTrace holds tracing between strokes. A button press changes the
 * global whichCapitalLetter first, and RedirectLevel() then reads it to choose the next scene.
 */
#include "games/AbcWriteCapital.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <cstring>

#include "core/AssetManifest.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/HitDetectHelper.h"
#include "core/MiniGameFrame.h"
#include "core/VoiceFeedback.h"
#include "games/SelectLetterCapital.h"
#include "screens/CloseClass.h"

using namespace eng;

namespace {
// The two spoken introductions, index 1 or 2 (their lengths: sundDurationAbc).
const char* const* const kIntroductions = assets::kTracingIntroductions;

constexpr Vec2 kMascotAt{220, 165};
constexpr int kMascotZ = 50;
constexpr int kMascotTag = 2;
// Parking place for the hand and the touch marker until a path or a touch gives them a real
// position.
constexpr Vec2 kOffScreen{500000, 500000};
constexpr int kHandZ = 100;
constexpr int kMarkerZ = -1;  // behind the background pictures
constexpr int kOutlineZ = 10;
constexpr int kTraceZ = 11;  // guides and pieces
constexpr int kCelebrationZ = 12;
constexpr int kButtonZ = 51;
constexpr int kCloseZ = 111;
constexpr Vec2 kNextAt{931, 73};
constexpr Vec2 kBackAt{92, 73};

constexpr float kPhoneSqueeze = 0.85f;
constexpr float kHintSeconds = 2.0f;
constexpr float kHintTension = 1.0f;
constexpr float kScribbleBurst = 0.57f;  // the scribble sound plays in bursts this long
constexpr float kStrokePraiseDelay = 0.1f;
constexpr float kButtonsAfter = 2.0f;
constexpr float kRedirectDelay = 0.6f;
constexpr float kHappyAfter = 1.5f;
constexpr float kFinalPraiseDelay = 0.3f;

// A button's opacity doubles as its state: pressButton() takes a press at exactly 255, so 250 and
// 150 both refuse it.
constexpr uint8_t kReady = 255;
constexpr uint8_t kPressed = 250;
constexpr uint8_t kDimmed = 150;

// The seven breathing trees, 3 to 9, all standing at y -1.207.
constexpr float kBreathingTreeX[7] = {-89.176f, 418.95f, 1210.912f, 993.856f, 628.116f, 33.799f, -186.912f};
constexpr float kBreathingTreeY = -1.207f;
}  // namespace

Scene* AbcWriteCapital::createScene() { return frame::sceneOf<AbcWriteCapital>(); }

AbcWriteCapital* AbcWriteCapital::create() {
    auto* layer = new AbcWriteCapital();
    // The tables must be in place before init(), because addNumber() and buildHintPaths() read the
    // counts from the members.
    layer->copyTables();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void AbcWriteCapital::copyTables() {
    // The byte count is that of the member array, so each source table must have the same element
    // type and at least the same dimensions.
    std::memcpy(pieceCount, tracing::pieceCount, sizeof pieceCount);
    std::memcpy(strokeCount, tracing::strokeCount, sizeof strokeCount);
    std::memcpy(strokeEnd, tracing::strokeEnd, sizeof strokeEnd);
    std::memcpy(firstDigitPieces, tracing::firstDigitPieces, sizeof firstDigitPieces);
}

bool AbcWriteCapital::init() {
    if (!Layer::init()) return false;
    // The picker and the buttons only ever set 1..20; anything else would index past the tables.
    _n = whichCapitalLetter >= tracing::kFirstNumber && whichCapitalLetter <= tracing::kLastNumber
             ? whichCapitalLetter
             : tracing::kFirstNumber;

    frame::listenTouchesOf(this);  // a cancel is a lift

    createSprite(this, "123_write_bg_1.png", Vec2(512, 384), -1, 0);
    // The direct call brings in a cloud at once; the schedule takes care of the later ones.
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");
    _bgFront = createSprite(this, "123_write_bg_2.png", Vec2(512, 384), -1, 1);
    addTrees();

    _mascot = frame::makeFrontMascot();
    _mascot->setAnimation(0, "hand_right_3_talk", false);
    _mascot->setScale(0.5f);
    _mascot->setPosition(kMascotAt);
    addChild(_mascot, kMascotZ, kMascotTag);
    speakIntroduction();

    _hintHand = Sprite::create("abc_write_hand.png");
    // The anchor is the picture's top right corner, so that corner, not the middle of the hand,
    // follows the stroke.
    _hintHand->setAnchorPoint(Vec2(1, 1));
    _hintHand->setPosition(kOffScreen);
    _hintHand->setScale(0.5f);
    _hintHand->setVisible(false);
    addChild(_hintHand, kHandZ);
    _touchMarker = createSprite(this, "touchImgae.png", kOffScreen, -1, kMarkerZ);

    startIndex = 1;
    strokeIndex = 1;
    canTrace = true;
    lastNumberDone = false;
    addNumber();
    // Must come before hintAnimation() below, which returns without showing the hand when its path
    // is still empty.
    buildHintPaths();
    addBreathingTrees();
    addButtons();
    hintAnimation(_hintPaths[_n][1]);
    _close = CloseClass::addTo(this, Close8, kCloseZ);
    // Comes after all the pictures are added, since it walks the children present at that moment.
    squeezeForPhone();
    // From here update() sets the opacity of both buttons on every frame, until pressButton()
    // stops it.
    scheduleUpdate();
    return true;
}

// While CallSoundFirstTime is false, one of the two introductions is spoken before the number and
// the flag is set; while it is true, the number is spoken alone and _intro stays 0. In both cases
// AnimationCall() is timed from the clip lengths to end the mascot's talking pose.
void AbcWriteCapital::speakIntroduction() {
    const voice::Clip number = voice::numberClip(_n, AbcWriteSundDurationNO);
    float talk = 0;
    if (CallSoundFirstTime) {
        _intro = 0;
        voice::sayClips(this, 0.1f, {{number.file, number.seconds}});
        talk = number.seconds + 0.1f;
    } else {
        CallSoundFirstTime = true;
        AudioEngine::getInstance()->stopAllEffects();
        _intro = random(1, 2);
        voice::sayClips(this, 0.1f, {{kIntroductions[_intro], sundDurationAbc[_intro]}, {number.file, number.seconds}});
        talk = sundDurationAbc[_intro] + number.seconds;
    }
    scheduleOnce([this](float dt) { AnimationCall(dt); }, talk, "AnimationCall");
}

void AbcWriteCapital::AnimationCall(float) { _mascot->setAnimation(0, "still_1", true); }

void AbcWriteCapital::addTrees() {
    struct Rocking {
        int k;
        Vec2 at;
        float first;  // degrees of the first half swing
    };
    const Rocking trees[2] = {{1, {843.877f, 367.474f}, -5.0f}, {2, {199.375f, 366.399f}, 5.0f}};
    for (const Rocking& t : trees) {
        Sprite* tree = Sprite::create(assets::kTraceTree(t.k));
        tree->setAnchorPoint(Vec2(0.5f, 0.0f));
        tree->setPosition(t.at);
        addChild(tree, 1);
        // The two turns cancel out, so the tree never drifts: the first one leans from 0 to -5
        // degrees and back in 30 s, the second leans the other way. The anchor at the bottom
        // centre keeps the foot in place.
        tree->runAction(RepeatForever::create(
            Sequence::create(RotateBy::create(15.0f, t.first), RotateBy::create(15.0f, -t.first))));
    }
}

// Creates every guide and piece of the number up front, so tracing merely changes visibility and
// opacity. The guide slot after the last stroke is left null, and changeStroke() uses that to
// recognise the end of the number.
void AbcWriteCapital::addNumber() {
    _outline = createSprite(this, assets::kTraceOutline(_n), tracing::kArtCentre, -1, kOutlineZ);
    for (int s = 1; s <= strokeCount[_n]; ++s) {
        Sprite* guide = createSprite(this, assets::kTraceGuide(_n, s), tracing::kArtCentre, -1, kTraceZ);
        guide->setVisible(s == 1);
        _guides[s] = guide;
    }
    for (int k = 1; k <= pieceCount[_n]; ++k) {
        Sprite* piece = createSprite(this, assets::kTracePiece(_n, k), tracing::kArtCentre, -1, kTraceZ);
        piece->setOpacity(kUntraced);
        _pieces[k] = piece;
    }
    _celebrationSprite = Sprite::create();
    _celebrationSprite->setPosition(tracing::kArtCentre);
    _celebrationSprite->setVisible(false);
    _celebrationSprite->setOpacity(0);
    addChild(_celebrationSprite, kCelebrationZ);
}

// Fills the paths of all the numbers, not just _n, so getHintPath() can answer for any of them;
// the hand itself uses those of _n.
void AbcWriteCapital::buildHintPaths() {
    for (int n = tracing::kFirstNumber; n <= tracing::kLastNumber; ++n)
        for (int s = 1; s <= strokeCount[n]; ++s) tracing::buildHintPath(n, s, _hintPaths[n][s]);
}

void AbcWriteCapital::addBreathingTrees() {
    for (int k = 3; k <= 9; ++k) {
        Sprite* tree = Sprite::create(assets::kTraceTree(k));
        tree->setAnchorPoint(Vec2(0.5f, 0.0f));
        tree->setPosition(kBreathingTreeX[k - 3], kBreathingTreeY);
        addChild(tree, 1);
        // Both durations are whole seconds drawn once per tree, so the trees breathe out of step.
        // With 2 and 4, for example, a tree shrinks for 2 s, grows for 4 s and repeats every 6 s.
        float d1 = float(random(2, 4));
        float d2 = float(random(2, 4));
        tree->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(d1, 0.97f), ScaleTo::create(d2, 1.0f))));
    }
}

void AbcWriteCapital::addButtons() {
    auto button = [this](const char* file, Vec2 at) {
        Sprite* b = createSprite(this, file, at, -1, kButtonZ);
        if (isIphone)
            b->setScale(kPhoneSqueeze, 1.0f);
        else
            b->setScale(1.0f);
        // Hidden buttons take no press; completeNumber() shows them once the number is written.
        b->setVisible(false);
        return b;
    };
    _next = button("btn_next.png", kNextAt);
    _back = button("btn_back.png", kBackAt);
}

// The phone layout squeezes every picture across, but the front background, the hand and
// the mascot keep their own proportions. The pieces are drawn wider to match.
void AbcWriteCapital::squeezeForPhone() {
    if (!isIphone) return;
    // Changes the horizontal scale alone. The loop also reaches the front background, the hand and
    // the mascot, so their own scales must be set again after it.
    for (Node* child : getChildren()) child->setScaleX(kPhoneSqueeze);
    _bgFront->setScaleX(1.0f);
    _hintHand->setScale(0.5f);
    _mascot->setScale(0.35f, 0.5f);
}

void AbcWriteCapital::CloudMovescall(float) { frame::addCloud(this, frame::kTracingClouds); }

void AbcWriteCapital::hintAnimation(const std::vector<Vec2>& path) {
    if (path.empty()) return;
    // Ends the ride along the previous stroke, which would otherwise keep moving the hand as well.
    // Visibility and opacity are set again because traceStep() hides the hand and may stop it in
    // the middle of a fade.
    _hintHand->stopAllActions();
    _hintHand->setVisible(true);
    _hintHand->setOpacity(255);
    _hintHand->setPosition(path.front());
    // One round takes 2.2 s: 2 s along the path, 0.1 s fading out, a jump back to the start while
    // unseen, and 0.1 s fading in.
    _hintHand->runAction(RepeatForever::create(
        Sequence::create(CardinalSplineTo::create(kHintSeconds, path, kHintTension), FadeOut::create(0.1f),
                         Place::create(path.front()), FadeIn::create(0.1f))));
}

// The null past the last piece matters to traceStep(): once the number is complete, startIndex is
// pieceCount + 1 and further touches fill nothing.
Sprite* AbcWriteCapital::getPiece(int k) const { return k >= 1 && k <= pieceCount[_n] ? _pieces[k] : nullptr; }

Sprite* AbcWriteCapital::getGuide(int s) const { return s >= 1 && s <= strokeCount[_n] ? _guides[s] : nullptr; }

// --- touches ---------------------------------------------------------------------------------

bool AbcWriteCapital::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _lastTouch = p;
    // A press that hits a button ends here, so the same touch-down cannot also fill a piece.
    if (pressButton(_next, p, +1) || pressButton(_back, p, -1)) return true;
    traceStep(touch);
    return true;
}

void AbcWriteCapital::onTouchesMoved(Touch* touch) { traceStep(touch); }

void AbcWriteCapital::onTouchesEnded(Touch* touch) {
    _lastTouch = frame::touchPoint(this, touch);
    canTrace = true;
    // Any lift after completion triggers the praise, and clearing the flag first makes it happen
    // once per scene.
    if (finalPraisePending) {
        finalPraisePending = false;
        int j = voice::pickCompletion();
        // A stroke praise may still be running on the mascot; its last step would set "still_1"
        // and cut this talk short.
        _mascot->stopAllActions();
        _mascot->runAction(SetAnimation::create(_mascot, "hand_right_2_talk", true, 0));
        scheduleOnce([this](float dt) { PlayAnimation(dt); }, kHappyAfter, "PlayAnimation");
        voice::sayCompletionClip(this, kFinalPraiseDelay, j);
    }
    eng::log("touch ended at %.1f, %.1f", _lastTouch.x, _lastTouch.y);
}

// Next (step +1) and back (step -1): a press leaves, after its animation, for the following
// or the previous number. The first press makes both buttons ignore any further one: the
// other button, when ready, is marked pressed too (250, as good as opaque), so a back after
// a next cannot undo it; a dimmed one stays dimmed (150), as it already takes no press.
bool AbcWriteCapital::pressButton(Sprite* button, Vec2 p, int step) {
    if (!button->getBoundingBox().containsPoint(p) || button->getOpacity() != kReady || !button->isVisible())
        return false;
    // update() would put the opacity back to 255 on the next frame and make the buttons pressable
    // again, so it has to stop before they are marked.
    unscheduleUpdate();
    AudioEngine::getInstance()->stopAllEffects();
    for (Sprite* b : {_next, _back})
        if (b->getOpacity() == kReady) b->setOpacity(kPressed);
    // Both variants narrow the button and return it to its resting width, which is 0.85 on the
    // phone and 1 elsewhere.
    if (isIphone)
        button->runAction(Sequence::create(ScaleTo::create(0.5f, 0.75f, 1.0f), ScaleTo::create(0.5f, 0.85f, 1.0f)));
    else
        button->runAction(Sequence::create(ScaleTo::create(0.5f, 0.9f, 1.0f), ScaleTo::create(0.5f, 1.0f, 1.0f)));
    AudioEngine::getInstance()->playEffect("btn.mp3");
    // The limits keep the number within 1 to 20. Next on 19 gives 20; next on 20 leaves 20, which
    // RedirectLevel() together with lastNumberDone takes as the way to the picker.
    if (step > 0 && whichCapitalLetter <= 19) ++whichCapitalLetter;
    if (step < 0 && whichCapitalLetter >= 2) --whichCapitalLetter;
    scheduleOnce([this](float dt) { RedirectLevel(dt); }, kRedirectDelay, "RedirectLevel");
    return true;
}

// The tracing step of a touch-down or a move: only the piece that is due is tested.
void AbcWriteCapital::traceStep(Touch* touch) {
    _lastTouch = frame::touchPoint(this, touch);
    _touchMarker->setPosition(_lastTouch);
    Sprite* piece = getPiece(startIndex);
    // The cheap tests first: the pixel test draws the piece.
    if (!piece || !canTrace || piece->getOpacity() != kUntraced || !HitDetectHelper::hitTest(piece, touch, 0, 0))
        return;

    // Pieces filled during a burst start no second sound. The id is kept so that proSoundRun() can
    // stop this very effect.
    if (!writeSoundPlaying) {
        writeSoundPlaying = true;
        writeSoundId = AudioEngine::getInstance()->playEffect("write.mp3", false, 1.0f, 0.0f, 1.0f);
        scheduleOnce([this](float dt) { proSoundRun(dt); }, kScribbleBurst, "proSoundRun");
    }
    // Has to come before changeStroke(), which brings the hand back for the next stroke.
    _hintHand->setVisible(false);
    _hintHand->stopAllActions();

    piece->setOpacity(255);
    // Advanced before the comparisons, so "greater than" means the end was just filled. If a
    // stroke ends at piece 5, filling piece 5 makes startIndex 6 and changes the stroke. strokeEnd
    // counts strokes from 0, hence strokeIndex - 1. On the last piece both conditions hold:
    // changeStroke() returns early, then completeNumber() runs.
    ++startIndex;
    eng::log("startIndex=%d", startIndex);
    eng::log("a-%d", strokeEnd[_n][strokeIndex - 1]);
    if (startIndex > strokeEnd[_n][strokeIndex - 1]) changeStroke();
    if (startIndex > pieceCount[_n] && !levelDone) completeNumber();
}

// The last piece of a stroke was just filled: the next stroke starts with a new touch.
void AbcWriteCapital::changeStroke() {
    ++strokeIndex;
    if (!_guides[strokeIndex]) return;  // that was the last stroke
    // Numbers up to 9 earn praise after each stroke but the last. From 10 on there is one praise,
    // at the first stroke change where all pieces of the first digit are filled; firstDigitPraised
    // keeps the later strokes quiet.
    if (_n <= 9) {
        scheduleOnce([this](float dt) { CalpingSound(dt); }, kStrokePraiseDelay, "CalpingSound");
    } else if (startIndex > firstDigitPieces[_n] && !firstDigitPraised) {
        scheduleOnce([this](float dt) { CalpingSound(dt); }, kStrokePraiseDelay, "CalpingSound");
        firstDigitPraised = true;
    }
    canTrace = false;
    _guides[strokeIndex]->setVisible(true);
    hintAnimation(_hintPaths[_n][strokeIndex]);
}

void AbcWriteCapital::proSoundRun(float) {
    // Lets the next filled piece start a new burst, so the scribble goes on only while the child
    // makes progress.
    writeSoundPlaying = false;
    AudioEngine::getInstance()->stopEffect(writeSoundId);
}

void AbcWriteCapital::CalpingSound(float) {
    _mascot->runAction(Sequence::create(SetAnimation::create(_mascot, "hand_right_2_talk", true, 0),
                                        DelayTime::create(1.0f), SetAnimation::create(_mascot, "still_1", true, 0)));
    // This stops every sound effect, a running scribble included. writeSoundPlaying stays set
    // until proSoundRun() fires, so no new scribble starts before then.
    voice::praise();
}

// --- the number is written --------------------------------------------------------------------

void AbcWriteCapital::completeNumber() {
    levelDone = true;
    eng::log("Level Done");
    // The finger that filled the last piece is still down, so the final praise waits for
    // onTouchesEnded().
    finalPraisePending = true;
    celebrate();
    if (_n >= 20) {
        _next->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f))));
        // Makes update() stop dimming the next button on 20, so it can be pressed, and lets
        // RedirectLevel() choose the picker.
        lastNumberDone = true;
    }
    _back->runAction(Sequence::create(DelayTime::create(kButtonsAfter), Show::create()));
    _next->runAction(Sequence::create(DelayTime::create(kButtonsAfter), Show::create()));
    voice::sayClips(this, 0.3f, {{"1_nw_write.mp3", 0.78f}});
    frame::sayAllComplete(this, 2.5f);
    AddParticle(this, "FullScreen.plist", Vec2(512, 768), false, true, 9999);
    AddParticle(this, "GameComplete2.plist", Vec2(512, 384), false, true, 20);
}

// One of three celebrations, for ever, on the outline, every guide, every piece and the
// empty sprite. Scales are (across, up); the phone layout keeps the pictures squeezed.
void AbcWriteCapital::celebrate() {
    _celebration = random(1, 3);
    // Across and up both grow by 0.1: from 1.0 to 1.1, or from 0.85 to 0.95 across on the phone.
    // Ending at rest keeps the phone's squeeze.
    const float across = isIphone ? 0.95f : 1.1f, rest = isIphone ? kPhoneSqueeze : 1.0f;
    float wait = 0;
    // The quotient is a fraction between 0 and 1, so the pause lies between 2 and 3 s; a draw of
    // 2147483648 gives 2.5 s. It is drawn once, outside the lambda, so that all the pictures stay
    // in step.
    if (_celebration == 1) wait = 2.0f + float(double(random32()) / 4294967296.0);
    // Builds a fresh action on each call, because a running action belongs to a single node and
    // cannot be shared among the pictures.
    auto variant = [&]() -> Action* {
        switch (_celebration) {
            case 1: {
                auto* skew = SkewBy::create(0.4f, 0.0f, 2.0f);
                return RepeatForever::create(Sequence::create(skew, skew->reverse(), DelayTime::create(wait),
                                                              ScaleTo::create(0.1f, across, 1.1f),
                                                              ScaleTo::create(0.1f, rest, 1.0f)));
            }
            case 2:
                // The jumps cover no distance: each second holds four hops of height 30 that land
                // where they began, so the pieces stay aligned with the outline.
                return RepeatForever::create(Sequence::create(DelayTime::create(0.2f),
                                                              JumpBy::create(1.0f, Vec2(0, 0), 30.0f, 4),
                                                              JumpBy::create(1.0f, Vec2(0, 0), 30.0f, 4)));
            default:
                return RepeatForever::create(
                    Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0.5f, across, 1.1f),
                                     EaseElasticInOut::create(ScaleTo::create(0.5f, rest, 1.0f), 0.3f)));
        }
    };
    _outline->runAction(variant());
    for (int s = 1; s <= strokeCount[_n]; ++s) _guides[s]->runAction(variant());
    for (int k = 1; k <= pieceCount[_n]; ++k) _pieces[k]->runAction(variant());
    _celebrationSprite->runAction(variant());
}

void AbcWriteCapital::PlayAnimation(float) { frame::playHappy(_mascot, frame::kQuietHappy); }

void AbcWriteCapital::update(float) {
    // Tests _n, which is fixed for the scene, rather than whichCapitalLetter. On 20 the next
    // button stays at 150 until the number is written, then goes to 255.
    _next->setOpacity(_n == 20 && !lastNumberDone ? kDimmed : kReady);
    _back->setOpacity(_n == 1 ? kDimmed : kReady);
}

void AbcWriteCapital::RedirectLevel(float) {
    frame::purgeTextures();
    AudioEngine::getInstance()->stopAllEffects();
    // Both conditions are needed. Next on 19 arrives here with 20 but lastNumberDone false, and
    // opens 20 for tracing; back from a finished 20 arrives with 19, and opens 19.
    if (whichCapitalLetter == 20 && lastNumberDone)
        Director::getInstance()->replaceScene(SelectLetterCapital::createScene());
    else
        Director::getInstance()->replaceScene(createScene(), 0.0f);
}
