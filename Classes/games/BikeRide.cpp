#include "games/BikeRide.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Random.h>

#include <string>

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

namespace {
// Drawing order among the scene's children and inside the layers.
constexpr int kBackZ = 0;     // the sky
constexpr int kLayerZ = 1;    // mountains, clouds, bushes, trees
constexpr int kFrontZ = 2;    // road, bike, buttons, number bar
constexpr int kNumberZ = 50;  // the numbers on the road layer
constexpr int kSparkZ = 20;   // collection and completion particles
constexpr int kBoardZ = 999;  // the results board
constexpr int kHomeZ = 9999;  // the back button's layer
constexpr int kCloseZ = 111;

constexpr float kTileHalf = 750.0f;  // tiles are 1500 wide, two of them side by side
constexpr float kTileWidth = 1500.0f;

// Scrolling per frame, in design points (frame based): far layers go at half speed.
constexpr float kFarSpeed = 4.0f;
constexpr float kNearSpeed = 8.0f;

constexpr uint8_t kReady = 255;  // a number on its way that can still be collected
constexpr uint8_t kCollected = 254;

// The collecting rectangles around a number and around the scooter's front picture.
constexpr Rect kNumberBox{-34, -45, 68, 89};
constexpr Rect kBikeBox{-20, -60, 193, 344};

constexpr float kNumberInterval = 3.0f;
constexpr float kTreeInterval = 1.5f;
constexpr float kScooterInterval = 5.05f;
constexpr float kSoon = 0.001f;  // "at once, in the next frame"

const Vec2 kBikeAt{25.278f, 207.1f};
constexpr float kJumpHeight = 250.0f;

// Cloud start points (x scaled by sx) on screen.
const Vec2 kCloudStarts[3] = {{1080, 686.787f}, {1110, 657.389f}, {1120, 606.061f}};

// One tree group: picture, screen point at offset 0, z and tag.
struct TreeRow {
    const char* file;
    Vec2 at;
    int z;
    int tag;
};
const TreeRow kTrees[10] = {
    {"bike_ride_tree_1.png", {546.000f, 483.414f}, 101, 101}, {"bike_ride_tree_2.png", {694.776f, 579.634f}, 1, 102},
    {"bike_ride_tree_3.png", {354.839f, 580.407f}, 1, 103},   {"bike_ride_tree_4.png", {863.726f, 400.829f}, 1, 103},
    {"bike_ride_tree_5.png", {498.939f, 351.766f}, 1, 103},   {"bike_ride_tree_6.png", {352.816f, 181.660f}, 1, 103},
    {"bike_ride_tree_7.png", {737.470f, 149.720f}, 1, 103},   {"bike_ride_tree_8.png", {212.205f, 53.834f}, 1, 103},
    {"bike_ride_tree_9.png", {863.660f, 71.409f}, 1, 103},    {"bike_ride_poll.png", {459.944f, 302.726f}, 1, 103},
};

// Where each number lands on the results board, 1 to 20.
const Vec2 kBoardPlaces[20] = {
    {288.695f, 539.459f}, {405.190f, 539.459f}, {521.685f, 539.459f}, {637.978f, 539.459f}, {754.675f, 539.459f},
    {288.695f, 436.447f}, {405.430f, 436.447f}, {521.685f, 436.447f}, {638.179f, 436.447f}, {754.636f, 436.447f},
    {328.770f, 333.434f}, {455.265f, 333.434f}, {591.759f, 333.434f}, {718.735f, 333.434f}, {328.770f, 230.421f},
    {455.265f, 230.421f}, {591.999f, 230.421f}, {718.255f, 230.421f}, {455.265f, 127.409f}, {591.759f, 127.409f},
};
constexpr Vec2 kBoardParked{512, 55555};

Sprite* addPicture(Node* parent, const std::string& file, Vec2 at, float scale, int z) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    parent->addChild(s, z);
    return s;
}

Rect around(Vec2 p, const Rect& box) {
    return Rect(p.x + box.origin.x, p.y + box.origin.y, box.size.width, box.size.height);
}

// Re-adds a sprite to its parent so that it draws as the newest of its z (a recycled tree
// group stands in front of the older groups, as a freshly created one would).
void readd(Sprite* s) {
    Node* parent = s->getParent();
    int z = s->getLocalZOrder();
    s->retain();
    parent->removeChild(s, false);
    parent->addChild(s, z);
    s->release();
}

// Home: the introduction is to be heard again; the textures go after the click.
constexpr frame::Leave kHomeLeave{frame::PressMark::StandStill, frame::Purge::AfterClick,
                                  frame::Introduction::SayAgain};
}  // namespace

Scene* BikeRide::createScene() { return frame::sceneOf<BikeRide>(); }

bool BikeRide::init() {
    if (!Layer::init()) return false;
    frame::playGameMusic("10_sr_bg.mp3");
    if (!CallSoundFirstTime) {
        CallSoundFirstTime = true;
        voice::sayClips(this, 0.1f, {{"10_sr_Lets ride & collect numbers.mp3", 5.0f}});
    }

    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    Size win = Director::getInstance()->getWinSize();
    w = win.width;
    h = win.height;
    _fingers.clear();              // the touch counter starts at 1: no finger down
    frame::listenTouchesOf(this);  // with its own onTouchesCancelled

    addLandscape();
    addBike();

    AllLayerSpeedSlow();
    AllLayerSpeedStop();
    schedule([this](float dt) { TreeMoveCreate(dt); }, kTreeInterval, "TreeMoveCreate");

    addButtons();
    addNumberBar();
    frame::squeezeForPhone(this);

    scheduleUpdate();
    _count = 0;
    schedule([this](float dt) { MoveAlphabets(dt); }, kNumberInterval, "MoveAlphabets");

    addHomeLayer();
    _close = CloseClass::addTo(this, Close12, kCloseZ);
    return true;
}

// Every scrolling layer starts at x = -2 * I5Width, so the phone's inset is covered.
Layer* BikeRide::addScrollLayer(int z) {
    Layer* layer = Layer::create();
    layer->setPosition(-2 * I5Width, 0);
    addChild(layer, z);
    return layer;
}

void BikeRide::addLandscape() {
    for (int k = 0; k < 2; ++k) addPicture(this, "bg_bike_ride_1.png", Vec2(w / 2, h / 2), sx, kBackZ);

    const Vec2 firstTile(kTileHalf, h / 2), secondTile(kTileHalf + kTileWidth, h / 2);
    _mountainLayer = addScrollLayer(kLayerZ);
    _mountains[0] = addPicture(_mountainLayer, "bg_bike_ride_tilable_mountain.png", firstTile, sx, kLayerZ);
    _mountains[1] = addPicture(_mountainLayer, "bg_bike_ride_tilable_mountain.png", secondTile, sx, kLayerZ);
    _hills[0] = addPicture(_mountainLayer, "bg_bike_ride_2.png", firstTile, sx, kLayerZ);
    _hills[1] = addPicture(_mountainLayer, "bg_bike_ride_2.png", secondTile, sx, kLayerZ);

    _cloudLayer = addScrollLayer(kLayerZ);
    CloudMovescall(0);
    float cloudInterval = float(random(4, 6));
    schedule([this](float dt) { CloudMovescall(dt); }, cloudInterval, "CloudMovescall");

    _bushLayer = addScrollLayer(kLayerZ);
    _bushes[0] = addPicture(_bushLayer, "bg_bike_ride_tilable_bush.png", firstTile, sx, kLayerZ);
    _bushes[1] = addPicture(_bushLayer, "bg_bike_ride_tilable_bush.png", secondTile, sx, kLayerZ);

    _treeLayer = addScrollLayer(kLayerZ);

    _roadLayer = addScrollLayer(kFrontZ);
    _roads[0] = addPicture(_roadLayer, "bg_bike_ride_tilable_road_1.png", firstTile, sx, kFrontZ);
    _roads[1] = addPicture(_roadLayer, "bg_bike_ride_tilable_road_1.png", secondTile, sx, kFrontZ);
}

void BikeRide::addBike() {
    _bikeLayer = addScrollLayer(kFrontZ);

    _back = Sprite::create("bike_ride_main_bike_back.png");
    _back->setAnchorPoint(Vec2(0, 0));
    _back->setPosition(kBikeAt);
    _bikeLayer->addChild(_back, kFrontZ);
    _wheels[0] = addPicture(_back, "bike_ride_main_bike_wheel_1.png", Vec2(125, 97.018f), 1.0f, kFrontZ);
    _wheels[1] = addPicture(_back, "bike_ride_main_bike_wheel_2.png", Vec2(68, 97.018f), 1.0f, kFrontZ);

    _front = Sprite::create(assets::kRideFront(3));
    _front->setAnchorPoint(Vec2(0, 0));
    _front->setPosition(kBikeAt);
    _bikeLayer->addChild(_front, kFrontZ);
    _blinkFront = Sprite::create(assets::kRideFront(2));
    _blinkFront->setAnchorPoint(Vec2(0, 0));
    _blinkFront->setPosition(kBikeAt);
    _blinkFront->setVisible(false);
    _bikeLayer->addChild(_blinkFront, kFrontZ);

    // The rider blinks every 4 s: the eyes-closed picture shows for 0.2 s.
    _front->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(4.0f), Hide::create(), DelayTime::create(0.2f), Show::create())));
    _blinkFront->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(4.0f), Show::create(), DelayTime::create(0.2f), Hide::create())));
}

void BikeRide::addButtons() {
    _rideButton = addPicture(this, "bike_ride_btn_stop.png", Vec2(174.251f, 122.506f), sx, kFrontZ);
    _jumpButton = addPicture(this, "bike_ride_btn_jump.png", Vec2(830.932f, 122.506f), sx, kFrontZ);
}

// The row of slots is wider than the screen: the later slots wait off screen to the right
// until the bar shifts.
void BikeRide::addNumberBar() {
    addPicture(this, "bike_ride_top_panel.png", Vec2(512, 34.167f), sx, kFrontZ);
    for (int n = 1; n <= 20; ++n) {
        Sprite* slot = Sprite::create(assets::kRideBarEmpty(n));
        slot->setAnchorPoint(Vec2(0.5f, 0.0f));
        slot->setScale(sx);
        slot->setPosition(40.0f + 120.0f * float(n - 1), 7.145f);
        addChild(slot, kFrontZ);
        _slots[n - 1] = slot;
    }
}

void BikeRide::addHomeLayer() {
    _homeLayer = Layer::create();
    _homeLayer->setPosition(frame::kParkedX, 0);
    addChild(_homeLayer, kHomeZ);
    _homeButton = addPicture(_homeLayer, "btn_back.png", Vec2(70 - 2 * I5Width, 693 * h / 768), 1.0f, kHomeZ);
}

// --- trees and clouds ------------------------------------------------------------------------

void BikeRide::AllLayerSpeedSlow() { addTreeGroup(0); }
void BikeRide::AllLayerSpeedStop() { addTreeGroup(768); }

void BikeRide::TreeMoveCreate(float) {
    if (_riding) addTreeGroup(1024);
}

// Ten trees at the group's screen points (shifted by `offset`), in the tree layer's space.
// A group that has scrolled out of view to the left is moved to the new place instead of
// building another, so a long ride keeps a handful of groups.
void BikeRide::addTreeGroup(float offset) {
    TreeGroup* group = nullptr;
    for (TreeGroup& g : _treeGroups) {
        bool gone = true;
        for (Sprite* s : g) gone = gone && s->getWorldBoundingBox().getMaxX() < 0;
        if (gone) {
            group = &g;
            break;
        }
    }
    bool recycled = group != nullptr;
    if (!recycled) group = &_treeGroups.emplace_back();
    for (int k = 0; k < 10; ++k) {
        Vec2 at = _treeLayer->convertToNodeSpace(Vec2(kTrees[k].at.x + offset, kTrees[k].at.y));
        Sprite*& s = (*group)[k];
        if (recycled) {
            s->setPosition(at);
            readd(s);
        } else {
            s = Sprite::create(kTrees[k].file);
            s->setPosition(at);
            s->setTag(kTrees[k].tag);
            _treeLayer->addChild(s, kTrees[k].z);
        }
    }
}

void BikeRide::CloudMovescall(float) {
    int k = random(1, 3);
    Sprite* cloud = Sprite::create(assets::kRideCloud(k));
    cloud->setTag(frame::kCloudTag);
    int j = random(1, 3);
    Vec2 start(kCloudStarts[j - 1].x * sx, kCloudStarts[j - 1].y);
    cloud->setPosition(_cloudLayer->convertToNodeSpace(start));
    _cloudLayer->addChild(cloud);
    int seconds = random(70, 80);
    // Once its drift is over the cloud is far beyond the left edge and goes away.
    cloud->runAction(Sequence::create(MoveBy::create(float(seconds), Vec2(-5000 * sx, 0)), RemoveSelf::create()));
}

// --- numbers ------------------------------------------------------------------------------------

void BikeRide::MoveAlphabets(float) {
    // Standing, nothing is sent; after the twentieth number a late tick sends no second 20.
    if (!_riding || _count >= 20) return;
    int n = ++_count;
    int r = random(1, 2);
    if (n == 20) r = 1;  // the last number always comes on the road
    Sprite* number = Sprite::create(assets::kRideNumber(n));
    number->setScale(sx);
    number->setTag(n);
    number->setPosition(_roadLayer->convertToNodeSpace(r == 1 ? kRoadStart : kAirStart));
    _roadLayer->addChild(number, kNumberZ);
    number->runAction(RepeatForever::create(
        Sequence::create(JumpBy::create(0.5f, Vec2(0, 20), 10, 1), JumpBy::create(0.5f, Vec2(0, -20), 10, 1))));
    _numbers[n - 1] = number;

    // The bar scrolls so that the slots still to fill come into view.
    if (n == 9 || n == 13 || n == 17)
        for (Sprite* slot : _slots) slot->runAction(MoveBy::create(1.0f, Vec2(-600, 0)));
}

void BikeRide::update(float) {
    if (_count == 20) unschedule("MoveAlphabets");
    if (_riding) {
        recycleTiles();
        scroll();
    }
    collectNumbers();

    Sprite* last = _numbers[19];
    if (last && !_lastPassed && !_ended) {
        float x = _roadLayer->convertToWorldSpace(last->getPosition()).x;
        if (x <= -2 * I5Width * sx - 150) {
            _lastPassed = true;
            endRide();
        }
    }
}

// A tile that has gone out of view to the left moves to the right of its partner.
void BikeRide::recycleTiles() {
    auto worldX = [](Sprite* tile) { return tile->getParent()->convertToWorldSpace(tile->getPosition()).x; };
    auto recycle = [&](Sprite* const* pair, Sprite* const* carried) {
        for (int k = 0; k < 2; ++k) {
            Sprite* tile = pair[k];
            Sprite* other = pair[1 - k];
            if (worldX(tile) > -kTileHalf * sx) continue;
            tile->setPosition(other->getPositionX() + kTileWidth * sx, 768 * sy / 2);
            if (carried) carried[k]->setPosition(carried[1 - k]->getPositionX() + kTileWidth * sx, 768 * sy / 2);
        }
    };
    recycle(_bushes, nullptr);
    recycle(_mountains, _hills);
    recycle(_roads, nullptr);
}

void BikeRide::scroll() {
    for (Layer* far : {_mountainLayer, _bushLayer}) far->setPositionX(far->getPositionX() - kFarSpeed * sx);
    for (Layer* near : {_treeLayer, _roadLayer, _cloudLayer})
        near->setPositionX(near->getPositionX() - kNearSpeed * sx);
}

void BikeRide::collectNumbers() {
    Rect bike = around(_bikeLayer->convertToWorldSpace(_front->getPosition()), kBikeBox);
    for (int n = 1; n <= 20; ++n) {
        Sprite* number = _numbers[n - 1];
        if (!number || number->getOpacity() != kReady) continue;
        if (around(_roadLayer->convertToWorldSpace(number->getPosition()), kNumberBox).intersectsRect(bike)) collect(n);
    }
}

void BikeRide::collect(int n) {
    Sprite* number = _numbers[n - 1];
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->playEffect("1_nw_write.mp3");
    AddParticle(this, "ToolComplete.plist", Vec2(230 - I5Width, number->getPositionY()), false, true, kSparkZ);
    _collected[n - 1] = true;
    number->setVisible(false);
    number->setOpacity(kCollected);
    number->stopAllActions();
    voice::sayClips(this, 0.05f, {{assets::kNumberClip(n), CardSundDurationNO1[n]}});
    // One key per number: two numbers collected within half a second both fill their slot.
    scheduleOnce([this, n](float) { ChangeLetter(n); }, 0.5f, "ChangeLetter" + std::to_string(n));
    if (n == 20) endRide();
}

void BikeRide::ChangeLetter(int n) {
    if (n >= 1 && n <= 20) _slots[n - 1]->setTexture(assets::kRideBarFill(n));
}

void BikeRide::endRide() {
    _ended = true;
    _riding = false;
    _engineSound = false;
    stopLandscape();
    scheduleOnce([this](float dt) { BikeStopSound(dt); }, kSoon, "BikeStopSound");
    unschedule("MoveAlphabets");
    scheduleOnce([this](float dt) { OpenCompleteScreen(dt); }, 1.0f, "OpenCompleteScreen");
}

void BikeRide::stopLandscape() {
    for (Node* n : {(Node*)_mountainLayer, (Node*)_bushLayer, (Node*)_treeLayer, (Node*)_roadLayer, (Node*)_wheels[0],
                    (Node*)_wheels[1]})
        n->stopAllActions();
}

// --- touches --------------------------------------------------------------------------------------

bool BikeRide::onTouchesBegan(Touch* touch) {
    _fingers.insert(touch->getId());
    Vec2 p = frame::touchPoint(this, touch);
    _touchAt = p;
    if (!pressHome(p) && !pressRide(p)) pressJump(p);
    return true;
}

// The home layer's button: a 1 s move of no distance keeps it busy; the textures go after the click.
bool BikeRide::pressHome(Vec2 p) {
    if (!frame::buttonFree(_homeButton, _homeLayer, p)) return false;
    frame::leaveThrough(_homeButton, {sx, sy}, kHomeLeave, nav::worldMapScene);
    return true;
}

bool BikeRide::pressRide(Vec2 p) {
    if (!_rideButton->getBoundingBox().containsPoint(p) || _rideButton->getNumberOfRunningActions() != 0 || _ended)
        return false;
    AudioEngine::getInstance()->playEffect("btn.mp3");
    _rideButton->runAction(ScaleTo::create(0.2f, 0.9f));  // stays pressed while riding
    _engineSound = true;
    playScooterLoop();
    schedule([this](float dt) { BikeStartSound(dt); }, kScooterInterval, "BikeStartSound");
    _riding = true;
    stopLandscape();  // a second press while riding restarts the wheels rather than adding a turn
    for (Sprite* wheel : _wheels) wheel->runAction(RepeatForever::create(RotateBy::create(0.5f, 360)));
    return true;
}

bool BikeRide::pressJump(Vec2 p) {
    if (!_jumpButton->getBoundingBox().containsPoint(p) || _jumping || _bikeLayer->getNumberOfRunningActions() != 0 ||
        _ended)
        return false;
    AudioEngine::getInstance()->playEffect(assets::kJumpSound(random(1, 2)));
    _jumpButton->runAction(Sequence::create(ScaleTo::create(0.3f, 0.97f), ScaleTo::create(0.3f, 1.0f)));
    _jumping = true;
    _bikeLayer->runAction(
        Sequence::create(MoveBy::create(0.5f, Vec2(0, kJumpHeight)), MoveBy::create(0.5f, Vec2(0, -kJumpHeight))));
    return true;
}

void BikeRide::onTouchesMoved(Touch* touch) { _touchAt = frame::touchPoint(this, touch); }

void BikeRide::onTouchesEnded(Touch* touch) { fingerUp(touch); }

void BikeRide::onTouchesCancelled(Touch* touch) { fingerUp(touch); }

// Only fingers this scene saw come down count; one forgotten in the background is ignored.
void BikeRide::fingerUp(Touch* touch) {
    _fingers.erase(touch->getId());
    _jumping = false;
    if (_riding && getTouchCounter() == 1) stopRiding();
}

void BikeRide::stopRiding() {
    _riding = false;
    _engineSound = false;
    _rideButton->runAction(ScaleTo::create(0.2f, 1.0f));
    scheduleOnce([this](float dt) { BikeStopSound(dt); }, kSoon, "BikeStopSound");
    stopLandscape();
}

void BikeRide::didEnterBackground() {
    _fingers.clear();
    _jumping = false;
    if (!_riding) return;
    stopRiding();
    // The frame loop stands still in the background: the engine sound stops now, not a frame later.
    unschedule("BikeStopSound");
    BikeStopSound(0);
}

// --- sounds ---------------------------------------------------------------------------------------

// A press of the ride button starts the engine sound afresh: the clip a previous press
// started is stopped first.
void BikeRide::playScooterLoop() {
    auto* audio = AudioEngine::getInstance();
    audio->stopEffect(_scooterId);
    _scooterId = audio->playEffect("scooter_loop.mp3");
}

// Every 5.05 s of riding the clip is played once more and the new one remembered; the one
// still playing runs out on its own, so a clip longer than 5.05 s keeps its tail.
void BikeRide::BikeStartSound(float) {
    if (_engineSound) _scooterId = AudioEngine::getInstance()->playEffect("scooter_loop.mp3");
}

void BikeRide::BikeStopSound(float) {
    unschedule("BikeStartSound");
    AudioEngine::getInstance()->stopEffect(_scooterId);
}

void BikeRide::CarSoundStop(float) { AudioEngine::getInstance()->playEffect("car_2_stop.mp3"); }

void BikeRide::CarSoundStopAll(float) {
    _engineSound = false;
    // Nothing the ride has scheduled runs any more: no restart of the loop, no stop sound,
    // no number sent or collected, no board, while the scene fades out.
    unscheduleAllCallbacks();
    AudioEngine::getInstance()->stopEffect(_scooterId);
}

void BikeRide::stopSounds(Node* gameLayer) {
    if (auto* ride = dynamic_cast<BikeRide*>(gameLayer)) ride->CarSoundStopAll(0);
}

void BikeRide::timerUpdate(float) { AudioEngine::getInstance()->playEffect("task_complete.mp3"); }

// --- the end --------------------------------------------------------------------------------------

void BikeRide::OpenCompleteScreen(float) {
    stopLandscape();
    scheduleOnce([this](float dt) { CarSoundStop(dt); }, kSoon, "CarSoundStop");
    AddParticle(this, "GameComplete2.plist", Vec2(512, 384), false, true, kSparkZ);
    scheduleOnce([this](float dt) { OpenComplete(dt); }, 1.5f, "OpenComplete");
}

void BikeRide::OpenComplete(float) {
    _bikeLayer->setVisible(false);
    auto* audio = AudioEngine::getInstance();
    audio->stopEffect(_scooterId);

    addPicture(this, "overlay.png", Vec2(w / 2, h / 2), sx, kBoardZ);
    addPicture(this, "bg_car_ride_letters.png", Vec2(532.647f, h / 2), sx, kBoardZ);
    for (int n = 1; n <= 20; ++n) {
        Sprite* finish = addPicture(this, assets::kRideFinish(n), kBoardParked, sx, kBoardZ);
        finish->setAnchorPoint(Vec2(0.5f, 0.5f));
        _finish[n - 1] = finish;
        if (_collected[n - 1])
            finish->runAction(
                Sequence::create(DelayTime::create(0.2f * float(n)), MoveTo::create(0.5f, kBoardPlaces[n - 1])));
    }

    frame::hideClose(_close);
    frame::showOverlayAfter(_homeLayer, 6.0f);
    audio->stopAllEffects();
    audio->playEffect("all_complete.mp3");
    scheduleOnce([this](float dt) { timerUpdate(dt); }, 6.0f, "timerUpdate");
}
