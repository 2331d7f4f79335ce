#include "games/ObjectCountingScene.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>
#include <eng/Texture.h>

#include <cstdio>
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

// The basket and the tile places are in the airship's own coordinates, since the tiles are its
// children; they drift with it and need no correction while it moves.
const Vec2 ObjectCountingScene::kBasket{638, 191};
const Vec2 ObjectCountingScene::kTilePlaces[4] = {
    {218.183f, 190.339f}, {311.072f, 171.536f}, {404.113f, 166.869f}, {496.695f, 174.384f}};

namespace {
// The hull and its front are both placed here, as both halves of the basket are at kBalloonAt, so
// each pair must move together for the pictures to stay aligned.
constexpr Vec2 kAirshipAt{404.113f, 340.412f};
constexpr Vec2 kBalloonAt{888.785f, 479.746f};
constexpr int kLayerZ = 50;
constexpr int kItemZ = 50;
constexpr int kFrontZ = 51;  // the front of the hull and of the basket cover what stands in them
constexpr int kCloseZ = 111;
constexpr int kOverlayZ = 150;
constexpr int kOverlayItemZ = 9999;
constexpr int kMascotTag = 1;

constexpr uint8_t kLive = 255;
// Any value other than kLive would do: tileAt compares the opacity for equality, so 250 looks
// almost the same but takes the tile out of play.
constexpr uint8_t kChosen = 250;

constexpr float kOpeningSeconds = 2.04f;  // "5_co_Lets count the objects.mp3"
// One length serves all five encouragement clips, whichever of them answerWrong draws.
constexpr float kNegativeSeconds = 2.66f;
constexpr float kFlyIn = 0.5f;
constexpr float kOverlayAfter = 3.0f;
constexpr float kAllCompleteAfter = 2.3f;
constexpr float kFade = 1.0f;

// --- the objects on the airship ---------------------------------------------------------------

// One line of objects: `count` of them at height y, from x0 on, `step` apart.
struct Line {
    float y;
    int count;
    float x0;
    float step;
};
using Lines = std::vector<Line>;

// Lines top first as the table has them (single objects as lines of one).
const Lines kLayout[21] = {
    {},
    {{261.300f, 1, 373.735f, 0}},
    {{275.437f, 1, 449.074f, 0}, {362.030f, 1, 319.538f, 0}},
    {{261.400f, 1, 488.450f, 0}, {375.256f, 1, 381.893f, 0}, {261.400f, 1, 278.592f, 0}},
    {{385.886f, 2, 308.608f, 153.782f}, {268.901f, 2, 308.608f, 153.782f}},
    {{402.847f, 2, 296.322f, 174.576f}, {333.575f, 1, 382.435f, 0}, {257.320f, 2, 296.322f, 174.576f}},
    {{394.196f, 3, 267.329f, 117.685f}, {274.697f, 3, 267.329f, 117.685f}},
    {{388.859f, 3, 290.677f, 84.704f}, {271.096f, 4, 253.242f, 84.704f}},
    {{436.292f, 3, 280.706f, 105.082f}, {346.936f, 2, 324.097f, 105.082f}, {257.280f, 3, 280.706f, 105.082f}},
    {{428.758f, 3, 310.483f, 75.305f}, {339.886f, 3, 310.483f, 75.305f}, {251.014f, 3, 310.483f, 75.305f}},
    {{432.320f, 3, 315.879f, 61.051f}, {342.005f, 3, 315.879f, 61.051f}, {251.689f, 4, 288.309f, 61.051f}},
    {{457.006f, 2, 337.943f, 93.607f},
     {388.209f, 3, 302.358f, 84.263f},
     {319.432f, 3, 302.358f, 84.263f},
     {250.645f, 3, 302.358f, 84.263f}},
    {{383.431f, 6, 243.210f, 57.029f}, {268.121f, 6, 243.210f, 57.029f}},
    // 13: three lines of three unevenly spaced objects, then four.
    {{449.344f, 1, 301.611f, 0},
     {449.344f, 1, 384.653f, 0},
     {449.344f, 1, 473.695f, 0},
     {389.185f, 1, 301.611f, 0},
     {389.185f, 1, 384.653f, 0},
     {389.185f, 1, 473.695f, 0},
     {329.026f, 1, 301.611f, 0},
     {329.026f, 1, 384.653f, 0},
     {329.026f, 1, 473.695f, 0},
     {268.867f, 4, 258.589f, 86.042f}},
    {{434.168f, 5, 259.723f, 65.785f}, {343.986f, 4, 285.022f, 65.785f}, {253.804f, 5, 259.723f, 65.785f}},
    {{423.536f, 5, 243.762f, 70.569f}, {347.825f, 5, 243.762f, 70.569f}, {272.114f, 5, 243.762f, 70.569f}},
    {{417.685f, 5, 265.466f, 60.165f}, {346.004f, 6, 234.186f, 60.165f}, {274.333f, 5, 265.466f, 60.165f}},
    {{448.495f, 4, 300.861f, 60.649f},
     {381.672f, 4, 300.861f, 60.649f},
     {314.849f, 4, 300.861f, 60.649f},
     {248.026f, 5, 271.153f, 60.649f}},
    {{452.938f, 5, 264.497f, 64.013f},
     {386.646f, 4, 300.619f, 64.013f},
     {320.354f, 4, 300.619f, 64.013f},
     {254.062f, 5, 264.497f, 64.013f}},
    {{468.298f, 3, 310.928f, 76.162f},
     {413.208f, 4, 274.624f, 77.201f},
     {358.118f, 4, 274.624f, 77.201f},
     {303.028f, 4, 274.624f, 77.201f},
     {247.938f, 4, 274.624f, 77.201f}},
    {{441.165f, 5, 251.400f, 67.279f},
     {379.510f, 5, 251.400f, 67.279f},
     {317.855f, 5, 251.400f, 67.279f},
     {256.200f, 5, 251.400f, 67.279f}},
};

// A tile flying between the basket and its place: it grows or shrinks while the move
// swings out and back in.
FiniteTimeAction* flyTile(float scale, Vec2 to) {
    // The growth and the move run side by side for the same 0.5 s, so the tile reaches its full
    // size, or vanishes, just as it arrives.
    return Spawn::create(ScaleTo::create(kFlyIn, scale), EaseBackInOut::create(MoveTo::create(kFlyIn, to)));
}

// A tapped tile's press: to 0.9 and back over 0.8 s. Tagged, so that the right answer can
// end it on a wrong tile still pulsing.
constexpr int kPulseTag = 1;
FiniteTimeAction* pulse() {
    FiniteTimeAction* press = Sequence::create(ScaleTo::create(0.4f, 0.9f), ScaleTo::create(0.4f, 1.0f));
    // The tag belongs on the whole sequence, because that is the action the tile runs and the one
    // answerRight stops by tag; tagging only one of the two steps would not do.
    press->setTag(kPulseTag);
    return press;
}

// The overlay's buttons pulse and keep their opacity; the textures stay; a 1 s fade. Home has
// both introductions said again.
constexpr frame::Leave kNextLeave{frame::PressMark::Pulse, frame::Purge::Never, frame::Introduction::Keep, kLive,
                                  kFade};
constexpr frame::Leave kHomeLeave{frame::PressMark::Pulse, frame::Purge::Never, frame::Introduction::SayBothAgain,
                                  kLive, kFade};
}  // namespace

// Turns the table's lines into one foot point per object, line after line and left to right within
// a line. Counts outside 1 to 20 give an empty list instead of reading past the table, whose entry
// 0 is only a filler that lets the count be the index.
std::vector<Vec2> ObjectCountingScene::objectLayout(int count) {
    if (count < 1 || count > 20) return {};
    std::vector<Vec2> points;
    // For 7, the first line gives x = 290.677, 375.381 and 460.085 at y = 388.859, and the second
    // gives four more from 253.242 to 507.354. The counts of an entry's lines must add up to its
    // index, or the child would see a different number of objects than the right tile says.
    for (const Line& line : kLayout[count])
        for (int i = 0; i < line.count; ++i) points.emplace_back(line.x0 + float(i) * line.step, line.y);
    return points;
}

// Widens the range as rounds go by: t from 0 to 9 allows up to 5 objects, 10 to 19 up to 10, and
// 20 or more up to 20. The larger limit has to be tested first, since a t of 25 passes both tests.
int ObjectCountingScene::largestCount(int t) {
    if (t >= 20) return 20;
    if (t >= 10) return 10;
    return 5;
}

// The count itself must be among the four numbers, because a round is won only by a tile whose tag
// equals _count.
std::array<int, 4> ObjectCountingScene::chooseTiles(int count) { return frame::fourChoicesWith(count); }

// --- set-up ---------------------------------------------------------------------------------------

Scene* ObjectCountingScene::createScene() { return frame::sceneOf<ObjectCountingScene>(); }

bool ObjectCountingScene::init() {
    if (!Layer::init()) return false;
    frame::Scale scale = frame::windowScale();
    sx = scale.sx;
    sy = scale.sy;
    // A cancelled touch goes to onTouchesEnded: it is a lift.
    frame::listenTouchesOf(this);

    frame::playGameMusic("5_co_bg.mp3");
    voice::sayClips(this, 0.1f, {{"5_co_Lets count the objects.mp3", kOpeningSeconds}});

    frame::addBackground(this, "bg_counting_objects.png", scale);
    Sprite* cloud = createSprite(this, "counting_objects_cloud.png", Vec2(534.729f, 30.861f), -1, kItemZ);
    cloud->setScale(sx);

    _airship = Layer::create();
    _airship->setPosition(0, 0);
    addChild(_airship, kLayerZ);
    _balloon = Layer::create();
    _balloon->setPosition(0, 0);
    addChild(_balloon, kLayerZ);
    addAirship();
    addBalloon();
    _airship->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(3.0f, Vec2(20, 0)), MoveBy::create(3.0f, Vec2(-20, 0)))));
    _balloon->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(3.0f, Vec2(0, 20)), MoveBy::create(3.0f, Vec2(0, -20)))));

    chooseCount();
    _numbers = chooseTiles(_count);
    addObjects();
    addTiles();

    _close = CloseClass::addTo(this, Close14, kCloseZ);
    frame::squeezeForPhone(this);
    addOverlay();
    scheduleUpdate();
    return true;
}

void ObjectCountingScene::addAirship() {
    auto add = [this](const char* file, Vec2 at, int z) {
        Sprite* s = createSprite(_airship, file, at, -1, z);
        s->setScale(sx);
        return s;
    };
    add("counting_object_airship_shadow.png", Vec2(404.113f, 44.664f), kItemZ);
    add("counting_objects_airship.png", kAirshipAt, kItemZ);
    Sprite* flame = add("counting_object_airship_fire_1.png", Vec2(702.914f, 183.466f), kItemZ);
    auto* burning = Animation::create();
    burning->addSpriteFrameWithFile("counting_object_airship_fire_1.png");
    burning->addSpriteFrameWithFile("counting_object_airship_fire_2.png");
    burning->setDelayPerUnit(0.05f);
    // The count is the largest 32-bit unsigned value. At two frames of 0.05 s a pass takes 0.1 s,
    // so the flame would burn for more than 13 years: endless in practice.
    flame->runAction(Repeat::create(Animate::create(burning), 4294967295u));
    add("counting_objects_airship_front.png", kAirshipAt, kFrontZ);
}

void ObjectCountingScene::addBalloon() {
    createSprite(_balloon, "counting_objects_baloon_back.png", kBalloonAt, -1, kItemZ)->setScale(sx);
    createSprite(_balloon, "counting_object_balloon_shadow.png", Vec2(890.249f, 92.244f), -1, kItemZ)->setScale(sx);
    _mascot = frame::makeFrontMascot(1.0f);
    _mascot->setAnimation(0, "talk", true);
    // The mascot is added at kItemZ, below the basket's front at kFrontZ, so it appears to stand
    // inside the basket.
    _mascot->setScale(0.2f);
    _mascot->setPosition(892, 271);
    _balloon->addChild(_mascot, kItemZ, kMascotTag);
    _mascot->runAction(
        Sequence::create(DelayTime::create(kOpeningSeconds), SetAnimation::create(_mascot, "still_1", true, 0)));
    createSprite(_balloon, "counting_objects_baloon_front.png", kBalloonAt, -1, kFrontZ)->setScale(sx);
}

// The limit comes from TapToCount before it is raised: a value of 9 still draws from 1 to 5, and
// the next round, with 10, draws from 1 to 10. The result stays within 1 to 20, which the layout
// and the clip tables indexed by _count rely on.
void ObjectCountingScene::chooseCount() {
    _count = random(1, largestCount(TapToCount));
    ++TapToCount;
    eng::log("WhichObject Generate:%d", _count);
}

void ObjectCountingScene::addObjects() {
    std::vector<Vec2> points = objectLayout(_count);
    for (int i = 1; i <= int(points.size()); ++i) {
        Sprite* object = Sprite::create(assets::kCountingObject(_count));
        // Anchored at the middle of its lower edge, so the layout's points are where the objects
        // stand, whatever the height of their picture.
        object->setAnchorPoint(Vec2(0.5f, 0.0f));
        object->setPosition(points[size_t(i - 1)]);
        _airship->addChild(object, kItemZ, i);
        _objects.push_back(object);
    }
}

// The tiles wait unseen in the basket and fly out one after the other.
void ObjectCountingScene::addTiles() {
    for (int k = 1; k <= 4; ++k) {
        int number = _numbers[size_t(k - 1)];
        Sprite* tile = Sprite::create(assets::kSelectNumber(number));
        tile->setScale(0.0f);
        tile->setPosition(kBasket);
        // The tag is the number shown, not the slot, and onTouchesBegan judges the answer by it.
        // The objects on the same airship are tagged from 1 upwards, so a tag alone does not tell
        // a tile from an object; reach tiles through _tiles.
        _airship->addChild(tile, kItemZ, number);
        // Tile k sets off after 0.2 * k seconds and flies for 0.5 s, so the first settles at 0.7 s
        // and the fourth at 1.3 s. Until then its running action keeps tileAt from taking it.
        tile->runAction(Sequence::create(DelayTime::create(0.2f * float(k)), flyTile(1.0f, kTilePlaces[k - 1])));
        _tiles[size_t(k - 1)] = tile;
    }
}

void ObjectCountingScene::addOverlay() {
    _overlay = frame::makeOverlay(this, kOverlayZ);
    _wellDone = createSprite(_overlay, "bg_well_done.png", Vec2(512, 384), -1, kOverlayItemZ);
    _wellDone->setScale(sx);
    _next = createSprite(_overlay, "btn_next.png", Vec2(416, 340), -1, kOverlayItemZ);
    _next->setScale(sx);
    _home = createSprite(_overlay, "btn_home.png", Vec2(614, 340), -1, kOverlayItemZ);
    _home->setScale(sx);
    // The overlay is built complete but parked during set-up; answerRight then only has to show
    // it.
    frame::parkOverlay(_overlay);
}

// Nothing is driven frame by frame in this game.
void ObjectCountingScene::update(float) {}

// --- touches -----------------------------------------------------------------------------------

bool ObjectCountingScene::onTouchesBegan(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    _lastTouch = p;
    if (_leaving) return true;  // next or home has been pressed: one scene change only
    if (pressNext(p) || pressHome(p)) return true;
    int slot = tileAt(p);
    if (slot == 0) return true;
    // A right answer is taken even while the opening clip plays; only answerWrong waits for
    // silence.
    if (_tiles[size_t(slot - 1)]->getTag() == _count)
        answerRight(slot);
    else
        answerWrong(slot);
    return true;
}

void ObjectCountingScene::onTouchesMoved(Touch* touch) { _lastTouch = frame::touchPoint(this, touch); }

// A lift decides nothing, since buttons and tiles act on the press; this is why a cancelled touch
// can be handled as a lift.
void ObjectCountingScene::onTouchesEnded(Touch* touch) {
    Vec2 p = frame::touchPoint(this, touch);
    eng::log("ObjectCountingScene touch ended at %.1f, %.1f", p.x, p.y);
}

bool ObjectCountingScene::pressNext(Vec2 p) {
    if (!frame::buttonReady(_next, _overlay, p)) return false;
    // None of these methods clears the flag again, so from here on a touch only updates
    // _lastTouch.
    _leaving = true;
    // The new scene runs init again and with it chooseCount, so next brings a fresh count, drawn
    // with TapToCount one higher.
    frame::leaveThrough(_next, {sx, sy}, kNextLeave, createScene);
    return true;
}

bool ObjectCountingScene::pressHome(Vec2 p) {
    if (!frame::buttonReady(_home, _overlay, p)) return false;
    _leaving = true;
    frame::leaveThrough(_home, {sx, sy}, kHomeLeave, nav::worldMapScene);
    return true;
}

// The slot (1..4) of the first live tile under p that has settled, 0 when none. The tiles
// ride on the drifting airship, so p is taken into the airship's own space for them.
int ObjectCountingScene::tileAt(Vec2 p) const {
    if (frame::overlayShown(_overlay)) return 0;
    Vec2 onShip = _airship->convertToNodeSpace(convertToWorldSpace(p));
    for (int k = 1; k <= 4; ++k) {
        Sprite* tile = _tiles[size_t(k - 1)];
        // The opacity test shuts out the tile already chosen, and the action test shuts out tiles
        // that are flying or pulsing. After a right answer the other three are waiting or flying
        // and end at scale 0, so a round is not won twice.
        if (tile->getBoundingBox().containsPoint(onShip) && tile->getOpacity() == kLive &&
            tile->getNumberOfRunningActions() == 0)
            return k;
    }
    return 0;
}

void ObjectCountingScene::answerRight(int slot) {
    AudioEngine::getInstance()->playEffect("btn.mp3");
    TextureCache::getInstance()->removeUnusedTextures();
    Director::getInstance()->purgeCachedData();

    Sprite* chosen = _tiles[size_t(slot - 1)];
    chosen->setOpacity(kChosen);
    frame::hideClose(_close);
    // A wrong tile tapped just before still pulses, and a tile may still be flying out; either
    // would add its own change to the way back, so it ends here and every other tile ends in
    // the basket.
    for (int k = 1; k <= 4; ++k) {
        if (k == slot) continue;
        Sprite* tile = _tiles[size_t(k - 1)];
        tile->stopAllActions();
        tile->runAction(Sequence::create(DelayTime::create(0.1f * float(slot)), flyTile(0.0f, kBasket)));
    }

    float number = ObjectCountSundDurationNO[_count];
    float object = ObjectCountSundDurationObj[_count];
    runAction(Sequence::create(SoundAction::create(assets::kNumberClip(_count), number, 0),
                               SoundAction::create(assets::kObjectClip(_count), object, 0)));
    chosen->setVisible(false);
    _mascot->stopAllActions();
    _mascot->runAction(Sequence::create(SetAnimation::create(_mascot, "talk", true, 0),
                                        DelayTime::create(number + object),
                                        SetAnimation::create(_mascot, "still_1", true, 0)));
    frame::addGameCompleteParticles(this);
    frame::sayAllComplete(this, kAllCompleteAfter);
    chosen->runAction(pulse());
    frame::showOverlayAfter(_overlay, kOverlayAfter);
}

// A wrong tile is answered only while the scene says nothing: not during the opening clip,
// an earlier encouragement or the right answer's clips.
void ObjectCountingScene::answerWrong(int slot) {
    // Only actions on the scene node itself count here; the endless swaying runs on the airship
    // and balloon layers and does not interfere. A lasting action put on the scene would silence
    // wrong answers for good.
    if (getNumberOfRunningActions() != 0) return;
    std::string clip = assets::kNegativeClip(random(1, 5));
    voice::sayClips(this, 0.1f, {{clip, kNegativeSeconds}});
    _mascot->stopAllActions();
    _mascot->setAnimation(0, "no", false);
    char still[16];
    // The remainder is 0 to 4, so the name runs from "still_1" to "still_5", well within the 16
    // characters.
    std::snprintf(still, sizeof still, "still_%u", 1 + random32() % 5);
    // Queued behind "no", which does not loop, so the head-shake plays to its end before the
    // resting pose takes over and repeats.
    _mascot->addAnimation(0, still, true, 0.0f);
    AudioEngine::getInstance()->playEffect("btn.mp3");
    // While the pulse runs, for 0.8 s, tileAt passes over this tile, so quick repeated taps do not
    // stack pulses.
    _tiles[size_t(slot - 1)]->runAction(pulse());
}
