#include "games/BallonPop.h"

#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Label.h>
#include <eng/Log.h>
#include <eng/Physics.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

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

namespace {
constexpr const char* kIntroduction = "4_tn_Lets pop out all the balloons with number.mp3";
constexpr float kIntroductionSeconds = 3.24f;
constexpr const char* kWallTap = "4_tn_ballon_wall_tap.mp3";
constexpr float kWallTapSeconds = 0.47f;
constexpr const char* kPopSound = "4_tn_ballon_pop.mp3";
constexpr float kPopSeconds = 0.63f;

// Drawing order among the layer's children.
constexpr int kBackZ = 0;
constexpr int kGameZ = 1;  // walls, banner, label, balloons
constexpr int kMascotZ = 50;
constexpr int kObstacleZ = 51;
constexpr int kBlastZ = 20;
constexpr int kOverlayZ = 11;
constexpr int kCloseZ = 111;
constexpr int kMascotTag = 1;
constexpr int kObstacleTag = 2;

// The world. Walls and obstacle test bit 1; balloons collide with bit 2 and test bit 1; every
// category keeps the engine's default (all bits), so everything bounces off everything, until
// a popped balloon's category drops to kPoppedCategory (it then meets walls and corner only).
const PhysicsMaterial kWallMaterial{0.1f, 0.5f, 0.5f};
constexpr float kWallBorder = 3.0f;
const PhysicsMaterial kBouncy{0.0f, 1.0f, 0.0f};
constexpr float kObstacleBorder = 1.0f;
constexpr float kRadiusOfWidth = 0.25f;  // a balloon's circle: a quarter of its picture's width
const Vec2 kStartVelocity{100, 200};
constexpr float kPushInterval = 4.0f;
constexpr float kPushFactor = 0.5f;
constexpr int kPoppedCategory = 1;

constexpr uint8_t kTappable = 255;
constexpr uint8_t kPopped = 254;
constexpr int kColours = 6;
constexpr int kPopFrames = 6;
constexpr float kPopFrameSeconds = 0.1f;

// The win: fly-off, praise, particles, happy animation, overlay, the result named.
constexpr float kFlyOffAfter = 0.7f;
constexpr float kFlyOffSeconds = 0.5f;
const Vec2 kFlyOff{0, 2000};
constexpr float kCompletionAfter = 0.3f;
constexpr float kGameOverAfter = 0.4f;
constexpr float kHappyAfter = 1.2f;
constexpr float kAllCompleteAfter = 1.9f;
constexpr float kOverlayAfter = 2.5f;
constexpr float kSpeakAfter = 5.86f;
constexpr float kTalkAfterPop = 1.5f;

// Next: the textures go before the click, a move of no distance marks the button pressed.
constexpr frame::Leave kNextLeave{frame::PressMark::StandStill, frame::Purge::BeforeClick, frame::Introduction::Keep};
}  // namespace

Vec2 BallonPop::startPoint(int j) { return Vec2(300.0f + 185.0f * float(j % 4), 600.0f - 200.0f * float(j / 4)); }

Scene* BallonPop::createScene() {
    PhysicsScene* scene = frame::gravityFreeScene();
    if (BallonPop* layer = BallonPop::create()) {
        scene->addChild(layer);
        layer->joinWorld(scene->getPhysicsWorld());
    }
    return scene;
}

void BallonPop::joinWorld(PhysicsWorld* world) {
    _world = world;
    auto* contacts = EventListenerPhysicsContact::create();
    contacts->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
    world->addContactListener(contacts, this);
}

bool BallonPop::init() {
    if (!Layer::init()) return false;
    frame::playGameMusic("4_tap_number_bg.mp3");
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    listenTouches();

    frame::addBackground(this, "bg_balloon_pop_back.png", scale, kBackZ);
    frame::addBackground(this, "bg_balloon_pop.png", scale, kBackZ);
    CloudMovescall(0);
    schedule([this](float dt) { CloudMovescall(dt); }, frame::kCloudInterval, "CloudMovescall");

    addWalls();
    targetNumber = random(1, 20);
    speakIntroduction();
    addBanner();

    int numbers[kBalloons];
    drawDistractors(numbers);
    addBalloons(numbers);
    placeRightBalloons();

    schedule([this](float dt) { update(dt); }, kPushInterval, "update");
    addMascot();
    addObstacle();
    frame::squeezeForPhone(this);
    addOverlay();

    NormalAnimation();
    _close = CloseClass::addTo(this, Close7, kCloseZ);
    return true;
}

// A cancelled touch is a lift: it goes to onTouchesEnded.
void BallonPop::listenTouches() { frame::listenTouchesOf(this); }

void BallonPop::speakIntroduction() {
    AudioEngine::getInstance()->stopAllEffects();
    voice::sayClips(this, 0.1f, {{kIntroduction, kIntroductionSeconds}, {assets::kNumberClip(targetNumber), 5.0f}});
}

void BallonPop::addWalls() {
    Size win = Director::getInstance()->getWinSize();
    _walls = Node::create();
    _walls->setPosition(win.width / 2, win.height / 2);
    PhysicsBody* box = PhysicsBody::createEdgeBox(win, kWallMaterial, kWallBorder);
    box->setCollisionBitmask(1);
    box->setContactTestBitmask(1);
    _walls->setPhysicsBody(box);
    addChild(_walls, kGameZ);
}

void BallonPop::addBanner() {
    frame::NumberBanner top =
        frame::addNumberBanner(this, "balloon_pop_top_banner.png", targetNumber, {sx, sy}, kGameZ, kGameZ);
    _banner = top.banner;
    _label = top.label;
}

void BallonPop::drawDistractors(int out[kBalloons]) {
    for (int found = 0; found < kBalloons;) {
        int d = random(1, 20);
        if (d == targetNumber || _usedNumbers[d]) continue;
        _usedNumbers[d] = true;
        eng::log("Number = %d", d);
        out[found++] = d;
    }
}

void BallonPop::addBalloons(const int numbers[kBalloons]) {
    for (int j = 0; j < kBalloons; ++j) {
        int colour = random(1, kColours);
        Sprite* balloon = Sprite::create(assets::kBalloonFrame(colour, 1));
        balloon->setScale(sx);
        balloon->setName(std::to_string(numbers[j]));
        balloon->setTag(colour);
        balloon->setPosition(startPoint(j));

        PhysicsBody* body = PhysicsBody::createCircle(balloon->getContentSize().width * kRadiusOfWidth, kBouncy);
        body->setContactTestBitmask(1);
        body->setVelocity(kStartVelocity);
        body->setCollisionBitmask(2);
        balloon->setPhysicsBody(body);
        addChild(balloon, kGameZ);

        Sprite* number = Sprite::create(assets::kBalloonNumber(numbers[j]));
        number->setScale(sx);
        Size size = balloon->getContentSize();
        number->setPosition(size.width / 2, size.height / 2);
        balloon->addChild(number);

        _balloons[j] = balloon;
        _numbers[j] = number;
        _bodies[j] = body;
    }
}

void BallonPop::placeRightBalloons() {
    for (int placed = 0; placed < kRightBalloons; ++placed) {
        int k = random(1, kBalloons);
        while (_usedSlots[k]) k = random(1, kBalloons);
        _usedSlots[k] = true;
        ++targetCount;
        _balloons[k - 1]->setName(std::to_string(targetNumber));
        _numbers[k - 1]->setTexture(assets::kBalloonNumber(targetNumber));
    }
}

void BallonPop::addMascot() {
    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setAnimation(0, "hand_right_2_talk", true);
    _mascot->setScale(0.4f);
    _mascot->setPosition(130 - 2 * I5Width, 80);
    addChild(_mascot, kMascotZ, kMascotTag);
    _mascot->runAction(Sequence::create(DelayTime::create(BallonSundDurationNOo[targetNumber] + 3.25f),
                                        SetAnimation::create(_mascot, "still_1", true, 0)));
}

// An invisible box where the mascot stands, so the balloons bounce off that corner. The box
// surrounds the picture, which stands on its anchor at the bottom centre.
void BallonPop::addObstacle() {
    _obstacle = Sprite::create("dummyChar.png");
    _obstacle->setAnchorPoint(Vec2(0.5f, 0.0f));
    _obstacle->setScale(0.45f);
    _obstacle->setPosition(130, 90);
    _obstacle->setOpacity(0);
    _obstacle->setVisible(false);
    Size size = _obstacle->getContentSize();
    PhysicsBody* box = PhysicsBody::createEdgeBox(size, kBouncy, kObstacleBorder, Vec2(0, size.height / 2));
    box->setDynamic(false);
    box->setCollisionBitmask(1);
    _obstacle->setPhysicsBody(box);
    addChild(_obstacle, kObstacleZ, kObstacleTag);
}

void BallonPop::addOverlay() {
    _overlay = frame::makeOverlay(this, kOverlayZ);
    // Each point of the table goes through the overlay's transform while it still stands at
    // (0, 0) (the phone squeeze of this layer included) and is used as the object's position.
    frame::CountedNumber counted = frame::addCountedNumber(_overlay, _overlay, "balloon_pop_counting.png", targetNumber,
                                                           {sx, sy}, frame::Breath::AfterNoWait);
    _next = counted.next;
    _objects = counted.objects;
    frame::parkOverlay(_overlay);
}

bool BallonPop::onContactBegin(PhysicsContact&) { return true; }

void BallonPop::update(float) {
    for (PhysicsBody* body : _bodies) body->setVelocity(body->getPosition() * kPushFactor);
}

void BallonPop::CloudMovescall(float) { frame::addCloud(this, frame::kBalloonClouds); }

// --- touches -----------------------------------------------------------------------------------

bool BallonPop::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _touch = p;
    if (pressNext(p)) return true;
    for (int j = 0; j < kBalloons; ++j) {
        if (!balloonTakesTap(j, p)) continue;
        int number = std::atoi(_balloons[j]->getName().c_str());
        eng::log("%d", number);
        if (number == targetNumber) {
            pop(j);
            break;
        }
        // A wrong balloon answers only while nothing is being said; otherwise the test goes
        // on with the balloons behind it.
        if (getNumberOfRunningActions() == 0) {
            answerWrong();
            break;
        }
    }
    return true;
}

void BallonPop::onTouchesMoved(Touch* touch) { _touch = frame::touchPoint(this, touch); }

void BallonPop::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("touch ended at %.1f, %.1f", p.x, p.y);
}

// The next button is hidden until the result has been said; a hidden button takes no press.
// The press runs a 1 s move of no distance, which marks the button pressed.
bool BallonPop::pressNext(Vec2 p) {
    if (!_next->isVisible() || !frame::buttonFree(_next, _overlay, p)) return false;
    frame::leaveThrough(_next, {sx, sy}, kNextLeave, createScene);
    return true;
}

bool BallonPop::balloonTakesTap(int j, Vec2 p) const {
    const Sprite* b = _balloons[j];
    return b->getBoundingBox().containsPoint(p) && b->getNumberOfRunningActions() == 0 &&
           b->getOpacity() == kTappable && !frame::overlayShown(_overlay) && !gameWon;
}

void BallonPop::answerWrong() {
    voice::shakeHeadNo(_mascot, "hand_right_3");
    AudioEngine::getInstance()->stopAllEffects();
    voice::sayClips(this, 0.1f, {{kWallTap, kWallTapSeconds}});
    int n = random(1, 5);
    voice::sayClips(this, 0.1f, {{assets::kNegativeClip(n), NegetiveSoundDuration2[n]}});
}

void BallonPop::pop(int j) {
    Sprite* b = _balloons[j];
    stopAllActions();  // whatever is still being said ends here
    b->setOpacity(kPopped);
    ++poppedCount;
    _numbers[j]->setVisible(false);
    // Scaled to 0 at the end of its burst, the balloon's body would stay in the world as an
    // invisible point as heavy as a balloon, off which the others would bounce in mid-air.
    // Its category becomes wall and corner only: the live balloons (colliding with bit 2) pass
    // through it, while it still bounces inside the walls and is still pushed.
    _bodies[j]->setCategoryBitmask(kPoppedCategory);

    auto* frames = Animation::create();
    for (int f = 1; f <= kPopFrames; ++f) frames->addSpriteFrameWithFile(assets::kBalloonFrame(b->getTag(), f));
    frames->setDelayPerUnit(kPopFrameSeconds);
    b->runAction(Sequence::create(Animate::create(frames), Hide::create(), ScaleTo::create(0.0f, 0.0f)));

    AudioEngine::getInstance()->stopAllEffects();
    voice::sayClips(this, 0.05f, {{kWallTap, kWallTapSeconds}});
    voice::sayClips(this, 0.1f, {{kPopSound, kPopSeconds}});
    Appreciation();

    _mascot->stopAllActions();
    _mascot->runAction(
        Sequence::create(DelayTime::create(0.1f), voice::talkFor(_mascot, kTalkAfterPop, "hand_right_3_talk")));

    eng::log("True");
    AddParticle(this, "BallonBlast.plist", b->getPosition(), false, true, kBlastZ);
    if (poppedCount >= targetCount) win();
}

void BallonPop::win() {
    for (Sprite* b : _balloons)
        b->runAction(Sequence::create(DelayTime::create(kFlyOffAfter), MoveBy::create(kFlyOffSeconds, kFlyOff)));
    gameWon = true;
    frame::hideClose(_close);
    _banner->setVisible(false);
    _label->setVisible(false);

    AudioEngine::getInstance()->stopAllEffects();
    voice::sayCompletion(this, kCompletionAfter);
    _mascot->runAction(
        Sequence::create(DelayTime::create(0.1f), voice::talkFor(_mascot, kTalkAfterPop, "hand_right_3_talk")));
    scheduleOnce([this](float dt) { GameOver(dt); }, kGameOverAfter, "GameOver");
    scheduleOnce([this](float dt) { timerUpdate(dt); }, kHappyAfter, "timerUpdate");
    frame::sayAllComplete(this, kAllCompleteAfter);
    frame::showOverlayAfter(_overlay, kOverlayAfter);
    scheduleOnce([this](float dt) { SpeakSoundObject(dt); }, kSpeakAfter, "SpeakSoundObject");
}

// --- the mascot and what it says ---------------------------------------------------------------

void BallonPop::Appreciation() { voice::praise(); }

void BallonPop::timerUpdate(float) { frame::playHappy(_mascot, frame::kQuietHappy); }

void BallonPop::GameOver(float) { AddParticle(this, "GameComplete2.plist", Vec2(512, 384), false, true, 100); }

void BallonPop::SpeakSoundObject(float) {
    AudioEngine::getInstance()->stopAllEffects();
    float said = BallonSundDurationNOo[targetNumber] + BallonSundDurationObjo[targetNumber];
    _mascot->runAction(voice::talkFor(_mascot, said));
    _next->runAction(Sequence::create(DelayTime::create(said), Show::create()));
    voice::sayClips(this, 0.1f,
                    {voice::numberClip(targetNumber, BallonSundDurationNOo),
                     voice::objectClip(targetNumber, BallonSundDurationObjo)});
}

void BallonPop::NormalAnimation() { frame::fillIdleList(_idle); }
