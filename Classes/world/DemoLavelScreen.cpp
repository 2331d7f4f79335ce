// Building the world map, the greeting, scrolling, the home button, the touch chain and
// the game entrances.
#include "world/DemoLavelScreen.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Scheduler.h>
#include <eng/Texture.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameRegistry.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/HitDetectHelper.h"
#include "core/Navigation.h"

using namespace eng;

namespace {

// Opacity doubles as state: an entrance or an arrow at 255 is ready; a fired entrance is
// marked 254 (not visibly different) so that it fires once per visit; a hidden arrow is 0.
constexpr uint8_t kReady = 255;
constexpr uint8_t kFired = 254;
constexpr uint8_t kHidden = 0;

// Scrolling: a fixed step a frame; the world ends at the first offset not above the limit.
constexpr int kScrollStep = 6;
// The test runs before each step, so the world can pass this value by less than one step. From
// offset 0 at 6 points a frame, -10188 is still above the limit and moves once more to -10194,
// where scrolling ends.
constexpr float kRightLimit = -10190.0f;

// The mascot rides in during the first 3 s; the ride is parked and the arrows come in then.
constexpr float kRideInSeconds = 3.0f;
constexpr float kHomeHoldSeconds = 3.0f;

// --- greeting ------------------------------------------------------------------------------

struct Clip {
    const char* file;
    float seconds;
};

// This clip has its own sequence in startGreeting and is heard on both kinds of visit. The
// greeting proper waits kGreetingDelay from the same starting moment, so changing one delay shifts
// the clips against each other.
constexpr Clip kHello{"Hello Kids.mp3", 1.15f};
constexpr float kHelloDelay = 0.1f;
constexpr float kGreetingDelay = 1.19f;

// First visit of the run (entered from the title screen): one of three groups.
const std::vector<Clip> kFirstVisitGroups[3] = {
    {{"I am Tilko.mp3", 1.37f}, {"I hope you will enjoy my company.mp3", 2.35f}},
    {{"Lets start the ride and find a game for you.mp3", 3.14f}},
    {{"Let us try a new game today.mp3", 2.47f},
     {"Lets visit my amazing numbers world.mp3", 2.71f},
     {"Lets go on ride and choose a game for you.mp3", 2.78f}},
};

// Back from a game or a number picker: one of six clips.
constexpr Clip kReturnClips[6] = {
    {"Ta-Da I am glad to see you back..mp3", 2.4f},     {"Lets go on ride and choose a game for you.mp3", 2.78f},
    {"Let us try a new game today.mp3", 2.47f},         {"Select the game you wish to enjoy.mp3", 2.81f},
    {"Lets visit my amazing numbers world.mp3", 2.71f}, {"Lets play and have fun.mp3", 1.99f},
};

// --- game entrances ------------------------------------------------------------------------

enum class EntranceExtra { None, Water, Phone, Scooter };

// One row holds what fireEntrance needs for one entrance: the slot it tests and marks, the sound
// it speaks, the game it stores and the pause before leaving.
struct Entrance {
    int slot;
    const char* title;  // spoken when the entrance fires
    int game;           // WhichGameMiniGame
    float wait;         // seconds before OpenScene
    EntranceExtra extra;
};

// Rows in the order the touch chain tests them.
enum EntranceRow { kTracing, kCounting, kBalloonTree, kBubbles, kObjects, kFishing, kTrain, kMemory, kScooter };
// fireEntrance indexes this table with an EntranceRow value, so the rows must stay in the enum's
// order. kFishing is 5, for example, and picks the row with slot 96 and game 6. Reordering one
// without the other would open the wrong game.
constexpr Entrance kEntrances[] = {
    {43, "1_number_write.mp3", 1, 1.5f, EntranceExtra::None},
    {59, "2_number_counting.mp3", 2, 1.5f, EntranceExtra::None},
    {65, "3_tap_number.mp3", 3, 1.5f, EntranceExtra::None},
    {84, "4_touch_number.mp3", 4, 1.5f, EntranceExtra::None},
    {89, "5_object_counting.mp3", 5, 1.5f, EntranceExtra::None},
    {96, "6_7_touch_min_max_number.mp3", 6, 1.5f, EntranceExtra::Water},
    {113, "8_find_missing_number.mp3", 7, 1.5f, EntranceExtra::None},
    {122, "9_memory_phone.mp3", 8, 1.5f, EntranceExtra::Phone},
    {131, "10_scooter_ride.mp3", 9, 2.0f, EntranceExtra::Scooter},
};

// The same game number as the balloon tree's row in kEntrances, so the tree and the loose balloons
// lead to the same game. Keep both values equal if the games are renumbered.
constexpr int kBalloonGame = 3;
constexpr float kBalloonWait = 1.5f;
constexpr int kBalloonSlots[] = {66, 67, 68, 69, 70};

constexpr int kSwingHouseSlot = 116;
constexpr int kBenchSlot = 73;
constexpr int kPhoneScreenSlot = 121;
constexpr int kDogSlot = 61;
constexpr int kDuckSlots[] = {191, 192, 193};
constexpr int kHouseSlots[] = {34, 52};

// The position is in the parent's own coordinates, so the same numbers land elsewhere under the
// scrolling layers than under the map itself. The parent holds the sprite; the returned pointer is
// for use, not for release.
Sprite* addPicture(Node* parent, const char* file, Vec2 pos, int z) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    parent->addChild(s, z);
    return s;
}

FiniteTimeAction* squash(float seconds, float sy) { return EaseBackInOut::create(ScaleTo::create(seconds, 1.0f, sy)); }

}  // namespace

// --- scene ---------------------------------------------------------------------------------

Scene* nav::worldMapScene() { return DemoLavelScreen::createScene(); }

Scene* DemoLavelScreen::createScene() {
    Scene* scene = Scene::create();
    // If the map cannot be created, the caller still receives the scene, just without a map in it.
    if (DemoLavelScreen* layer = DemoLavelScreen::create()) scene->addChild(layer);
    return scene;
}

DemoLavelScreen::SceneFactory DemoLavelScreen::sceneForGame(int game) {
    // A game that is not in the table of games yet leaves the map in place.
    const GameRow* row = findGame(game);
    // A null result tells OpenScene not to replace the scene, so callers must test it before
    // calling it.
    return row ? row->createScene : nullptr;
}

bool DemoLavelScreen::init() {
    if (!Layer::init()) return false;

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchesCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("world_day.mp3", true);

    winSize = Director::getInstance()->getWinSize();
    // The layout is drawn for 1024 by 768 and this holds the factor for each axis. A 1280 by 720
    // window gives 1.25 and 0.9375. The arrows, the home button and the right scrolling limit use
    // it.
    screenScale = Vec2(winSize.width / 1024.0f, winSize.height / 768.0f);

    buildSky();

    // The layers are added from back to front: sky, world layer, mascot, then the upper layer at
    // order 10. Both scrolling layers open at worldLastPos; if they started at different offsets,
    // the foreground would stay shifted against the ground, since MoveScreen adds the same step to
    // both.
    worldLayer = Layer::create();
    addChild(worldLayer, 0);
    worldLayer->setAnchorPoint(Vec2(0.0f, 0.5f));
    worldLayer->setPosition(worldLastPos);
    worldLayer->setContentSize(Size(world::kWorldWidth, world::kWorldHeight));

    // These flags make updateLayer act once on reaching an end instead of on each frame spent
    // there. With the back flag set, a map opened at offset 0 parks the ride and hides the back
    // arrow on the first update.
    nextArrowShown = false;
    backArrowShown = true;

    // Tile centres lie 1023 points apart, starting left of the world's origin: -512, 511, 1534 and
    // so on.
    for (int i = 0; i < world::kGroundTiles; ++i)
        addPicture(worldLayer, "ground_bg.png", Vec2(-512.0f + 1023.0f * float(i), 384.0f), 0);

    buildMascot();
    startGreeting();

    // Both jobs start when the ride-in time is over. The second has interval 0, so it then runs on
    // each frame, and by that time init has long created the arrows and the fountain that
    // updateLayer reads.
    scheduleOnce([this](float) { changeTilkoAnimation(); }, kRideInSeconds, "changeTilkoAnimation");
    schedule([this](float) { updateLayer(); }, 0.0f, Scheduler::REPEAT_FOREVER, kRideInSeconds, "updateLayer");

    // Cleared only after startGreeting has read it. Clearing it earlier would give the first visit
    // a return clip instead of one of the first-visit groups.
    FlagForWorld = false;

    upperLayer = Layer::create();
    addChild(upperLayer, 10);
    upperLayer->setAnchorPoint(Vec2(0.0f, 0.5f));
    upperLayer->setPosition(worldLastPos);
    upperLayer->setContentSize(Size(world::kWorldWidth, world::kWorldHeight));

    // Needs both scrolling layers, because each slot is attached to one of them. The later steps
    // that work on the scenery must follow it, as the slot pointers are null until then.
    buildLandscape();
    startTreeMotions();
    startSwing();
    buildClouds();
    buildFlock();
    buildButtons();

    // The whole map is narrowed to 0.85, so the two skies are widened to make up for it: 0.85
    // times 1.25 is 1.0625, slightly more than their original width.
    if (isIphone) {
        setScaleX(0.85f);
        bgDay->setScaleX(1.25f);
        bgNight->setScaleX(1.25f);
    }
    if (IsNightView) restoreNightView();

    // Parked far outside the view until the first accepted touch moves it.
    touchMarker = addPicture(this, "touchImgae.png", Vec2(500000.0f, 500000.0f), -1);
    return true;
}

void DemoLavelScreen::buildSky() {
    bgDay = addPicture(this, "bg_day.png", Vec2(512.0f, 384.0f), 0);
    bgNight = addPicture(this, "bg_night.png", Vec2(512.0f, 384.0f), 0);
    bgNight->setOpacity(0);
    sunMoon = addPicture(this, "world_sun.png", Vec2(871.782f, 641.184f), 0);
    // The name records which view is showing. A new map is built as day, and init turns it to
    // night at the end when IsNightView is set.
    sunMoon->setName("day");

    holdOverlay = createSprite(this, "overlay.png", Vec2(512.0f, 384.0f), 0, 1000);
    holdHint = createSprite(this, "btn_hold_for.png", Vec2(512.0f, 384.0f), 0, 1000);
    holdOverlay->setVisible(false);
    holdHint->setVisible(false);
}

void DemoLavelScreen::buildLandscape() {
    // Slots count from 1, so the index in the scenery array equals the slot number and entry 0
    // stays null. Slots up to kLastUpperSlot go in front of the mascot, the rest behind it.
    for (int slot = 1; slot <= world::kSlotCount; ++slot) {
        const world::SlotRow& row = world::kSlots[slot];
        Node* parent = slot <= world::kLastUpperSlot ? upperLayer : worldLayer;
        float x = row.x + (row.edgeInset ? 2.0f * I5Width : 0.0f);
        Sprite* s = createSprite(parent, row.picture, Vec2(x, row.yFromTop), row.tag, 0);
        s->setName(row.name);
        scenery[size_t(slot)] = s;
        startSlotMotion(slot);
        if (slot == 70) addFreeBalloons();
    }
    // Stand every picture on its bottom edge, lower tags in front.
    for (int slot = world::kSlotCount; slot >= 1; --slot) {
        Sprite* s = scenery[size_t(slot)];
        // The tag given at creation sets the depth: tag 30 becomes order 170 and tag 50 becomes
        // 150, so the lower tag is drawn in front. The table measures y from the top, and the last
        // line of the loop turns it into a height above the bottom.
        s->setLocalZOrder(200 - s->getTag());
        s->setAnchorPoint(Vec2(0.5f, 0.0f));
        s->setPositionY(world::kWorldHeight - s->getPositionY());
    }
}

void DemoLavelScreen::buildButtons() {
    const float sx = screenScale.x, sy = screenScale.y;
    auto slideIn = [sy](Sprite* arrow) {
        arrow->runAction(
            Sequence::create(DelayTime::create(kRideInSeconds),
                             EaseBounceOut::create(MoveTo::create(1.0f, Vec2(arrow->getPositionX(), 248.0f * sy)))));
    };
    nextArrow = addPicture(this, "btn_next.png", Vec2(952.461f * sx + 2.0f * I5Width, -120.0f * sy), 500);
    nextArrow->setScale(sx, sy);
    slideIn(nextArrow);
    backArrow = addPicture(this, "btn_back.png", Vec2(71.539f * sx - 2.0f * I5Width, -120.0f * sy), 500);
    backArrow->setScale(sx, sy);
    slideIn(backArrow);
    if (worldLastPos.x == 0.0f) backArrow->setOpacity(kHidden);
    if (worldLastPos.x <= kRightLimit) nextArrow->setOpacity(kHidden);

    homeButton = addPicture(this, "btn_home.png", Vec2(63.0f - 2.0f * I5Width, 695.0f), 500);
    homeButton->setScale(sx, sy);
}

// Two sequences at once on the map layer: the hello, and the greeting proper, which ends by
// showing the mascot's everyday face.
void DemoLavelScreen::startGreeting() {
    runAction(Sequence::create(DelayTime::create(kHelloDelay), SoundAction::create(kHello.file, kHello.seconds, 0)));

    // The list is built first because the number of clips varies: one to three on a first visit,
    // one on a return. The draws count from 1, hence the minus 1 for the array index. The mascot's
    // change comes last so that it follows the speech.
    std::vector<FiniteTimeAction*> steps{DelayTime::create(kGreetingDelay)};
    auto say = [&steps](const Clip& c) { steps.push_back(SoundAction::create(c.file, c.seconds, 0)); };
    if (FlagForWorld) {
        for (const Clip& c : kFirstVisitGroups[random(1, 3) - 1]) say(c);
    } else {
        say(kReturnClips[random(1, 6) - 1]);
    }
    steps.push_back(CallFunc::create([this] { changeAnimationSlot(); }));
    runAction(Sequence::create(steps));
}

// --- scrolling -------------------------------------------------------------------------------

void DemoLavelScreen::startScrolling(bool toTheRight) {
    scrolling = true;
    // Only the arrow under the finger counts: a flag left from the other arrow would add a
    // second step every frame and carry the world past its ends.
    nextHeld = toTheRight;
    backHeld = !toTheRight;
    // Moving right through the world means sliding the layers left, so the step is negative: from
    // offset -600 the next arrow leads to -606 and the back arrow to -594.
    scrollStep = toTheRight ? -kScrollStep : kScrollStep;
    // Runs on each frame under the key "MoveScreen". That key is how onTouchEnded stops it when
    // the finger lifts, and how MoveScreen stops itself at either end.
    schedule([this](float dt) { MoveScreen(dt); }, 0.0f, "MoveScreen");
}

void DemoLavelScreen::MoveScreen(float) {
    if (!scrolling) return;
    // Moves both layers by the same amount to keep the foreground aligned, then saves the offset
    // at once, so the next map opens at the right place however this one is left.
    auto step = [this] {
        Vec2 p = worldLayer->getPosition();
        worldLayer->setPosition(p.x + float(scrollStep), p.y);
        upperLayer->setPosition(upperLayer->getPositionX() + float(scrollStep), upperLayer->getPositionY());
        worldLastPos = worldLayer->getPosition();
    };
    if (nextHeld && nextArrow->getOpacity() == kReady) {
        if (worldLayer->getPositionX() > kRightLimit * screenScale.x) {
            nextArrow->setOpacity(kReady);
            step();
        } else {
            unschedule("MoveScreen");
            nextArrow->setOpacity(kHidden);
        }
    }
    if (backHeld) {
        if (backArrow->getOpacity() != kReady) return;
        // An exact comparison works because the offset moves in whole steps of 6: -12, -6, 0. It
        // relies on the offset being a multiple of 6, so a change of step or a starting offset off
        // that grid could skip past 0.
        if (worldLayer->getPositionX() == 0.0f) {
            unschedule("MoveScreen");
            backArrow->setOpacity(kHidden);
            return;
        }
        backArrow->setOpacity(kReady);
        step();
    }
}

void DemoLavelScreen::updateLayer() {
    auto* audio = AudioEngine::getInstance();
    Sprite* fountain = scenery[48];
    // Slot 48 scrolls with the world layer, so its position is converted to the map's coordinates
    // before the range test. With the world at -3000, a fountain at 3500 comes out at 500 and
    // counts as in view.
    Vec2 p = convertToNodeSpace(worldLayer->convertToWorldSpace(fountain->getPosition()));
    if (p.x > 0.0f && p.x < 1204.0f) {
        if (!fountainInView) {
            fountainInView = true;
            if (fountainOn) {
                // The old loop is stopped before its id is overwritten; otherwise it would keep
                // playing with no id left to stop it. The loop restarts only on coming into view,
                // not on each frame there.
                audio->stopEffect(fountainSoundId);
                fountainSoundId = audio->playEffect("fountain.mp3", true);
            }
        }
    } else {
        audio->stopEffect(fountainSoundId);
        fountainInView = false;
    }

    // Away from the left end the back arrow is made ready again on each frame, which undoes the
    // hiding done at the end. The block below does the same for the next arrow at the right end.
    if (worldLayer->getPositionX() != 0.0f) {
        backArrowShown = true;
        backArrow->setOpacity(kReady);
    } else if (backArrowShown) {
        changeTilkoAnimation();
        backArrow->setOpacity(kHidden);
        backArrowShown = false;
    }

    if (worldLayer->getPositionX() > kRightLimit * screenScale.x) {
        nextArrowShown = true;
        nextArrow->setOpacity(kReady);
    } else if (nextArrowShown) {
        changeTilkoAnimation();
        nextArrow->setOpacity(kHidden);
        nextArrowShown = false;
    }
}

// --- touches outside the chain ------------------------------------------------------------

void DemoLavelScreen::onTouchMoved(Touch* touch) { touchPoint = convertTouchToNodeSpace(touch); }

void DemoLavelScreen::onTouchEnded(Touch* touch) {
    touchPoint = convertTouchToNodeSpace(touch);
    eng::log("%2.0f,%2.0f", touchPoint.x, touchPoint.y);
    // A touch that began during the ride-in started no scrolling and no home hold, so there is
    // nothing to undo.
    if (mascot->getNumberOfRunningActions() != 0) return;  // still riding in
    AudioEngine::getInstance()->stopEffect(rideSoundId);
    homeButton->setScale(1.0f);
    holdHint->setVisible(false);
    holdOverlay->setVisible(false);
    changeTilkoAnimation();
    unschedule("openHome");
    unschedule("MoveScreen");
    scrolling = false;
}

void DemoLavelScreen::onTouchesCancelled(Touch* touch) { onTouchEnded(touch); }

void DemoLavelScreen::startHomeHold() {
    AudioEngine::getInstance()->playEffect("btn.mp3");
    homeButton->setScale(0.7f);
    holdHint->setVisible(true);
    holdOverlay->setVisible(true);
    // Lifting the finger unschedules this key, so a hold of 2 seconds only hides the hint again
    // and the map stays open.
    scheduleOnce([this](float) { openHome(); }, kHomeHoldSeconds, "openHome");
}

void DemoLavelScreen::openHome() {
    auto* audio = AudioEngine::getInstance();
    audio->stopEffect(fountainSoundId);
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
    audio->stopAllEffects();
    Director::getInstance()->replaceScene(nav::titleScene());
}

// --- the touch chain -------------------------------------------------------------------------

bool DemoLavelScreen::pixelHit(int slot, Touch* touch) const {
    return HitDetectHelper::hitTest(scenery[size_t(slot)], touch, 0.0f, 0.0f);
}

// The tests run in a fixed order; some end the chain, the others let the next ones run too,
// so one touch can start several reactions.
bool DemoLavelScreen::onTouchBegan(Touch* touch) {
    // Two coordinate systems are used in the chain. touchPoint belongs to the map and suits the
    // buttons, the mascot and the sun; worldPoint moves with the scrolling and suits balloons and
    // birds.
    touchPoint = convertTouchToNodeSpace(touch);
    if (mascot->getNumberOfRunningActions() != 0) return true;  // the ride-in: nothing reacts

    const Vec2 worldPoint = worldLayer->convertTouchToNodeSpace(touch);
    touchMarker->setPosition(worldLayer->convertToWorldSpace(worldPoint));
    auto* audio = AudioEngine::getInstance();

    if (homeButton->getBoundingBox().containsPoint(touchPoint)) {
        startHomeHold();
        return true;
    }
    // The opacity test lets a touch on a hidden arrow pass on to the scenery behind it.
    if (nextArrow->getBoundingBox().containsPoint(touchPoint) && nextArrow->getOpacity() == kReady) {
        startArrowRide(true);
        return true;
    }
    if (backArrow->getBoundingBox().containsPoint(touchPoint) && backArrow->getOpacity() == kReady) {
        startArrowRide(false);
        return true;
    }
    if (mascot->getBoundingBox().containsPoint(touchPoint)) return true;
    // While the sun or moon is still moving, a second touch does not start another switch; it
    // falls through to the later tests.
    if (sunMoon->getBoundingBox().containsPoint(touchPoint) && sunMoon->getNumberOfRunningActions() == 0) {
        switchDayNight();
        return true;
    }
    if (callBird(worldPoint)) return true;

    // The result is dropped for most entrances, so the chain goes on after they fire. The balloon
    // tree ends it, but only when it fires: once marked 254 it returns false and the touch can
    // reach the balloons.
    fireEntrance(kTracing, touch);
    fireEntrance(kCounting, touch);
    if (fireEntrance(kBalloonTree, touch)) return true;
    if (popBalloonAt(worldPoint)) return true;
    fireEntrance(kBubbles, touch);
    fireEntrance(kObjects, touch);
    fireEntrance(kFishing, touch);

    if (pixelHit(kSwingHouseSlot, touch)) audio->playEffect("d_house_5.mp3");

    fireEntrance(kTrain, touch);
    fireEntrance(kMemory, touch);
    fireEntrance(kScooter, touch);

    if (pixelHit(kBenchSlot, touch)) {
        audio->playEffect("d_banch.mp3");
        scenery[kBenchSlot]->runAction(Sequence::create(ScaleTo::create(0.5f, 0.95f), ScaleTo::create(0.5f, 1.0f)));
    }

    reactTrees(touch, worldPoint);
    if (cluckHen(touch)) return true;
    if (bounceBuilding(touch)) return true;

    for (int house : kHouseSlots)
        if (pixelHit(house, touch)) toggleHouseDoor(house);

    tapFountain(touch, worldPoint);

    if (pixelHit(kDogSlot, touch)) {
        audio->playEffect("dog.mp3");
        scenery[kDogSlot]->runAction(Sequence::create(RotateTo::create(1.0f, 10.0f), RotateTo::create(1.0f, 0.0f)));
    }

    for (int duck : kDuckSlots) {
        if (pixelHit(duck, touch)) {
            audio->playEffect("duck.mp3");
            break;
        }
    }
    return true;
}

// An armed entrance under the finger fires once: it is marked, speaks its title and opens
// its game after a pause, during which the map stays fully alive.
bool DemoLavelScreen::fireEntrance(int row, Touch* touch) {
    // The row must be an EntranceRow value; it is used as an index without a check.
    const Entrance& e = kEntrances[row];
    Sprite* picture = scenery[size_t(e.slot)];
    if (!pixelHit(e.slot, touch) || picture->getOpacity() != kReady) return false;

    auto* audio = AudioEngine::getInstance();
    picture->setOpacity(kFired);
    switch (e.extra) {
        case EntranceExtra::None:
            break;
        case EntranceExtra::Water:
            audio->playEffect("water.mp3");
            break;
        case EntranceExtra::Phone: {
            const std::string lit = assets::kPhoneLit(random(1, 3));
            scenery[kPhoneScreenSlot]->runAction(
                Sequence::create(ImageChange::create("d_game_9_mobile_on.png", 0.0f), ImageChange::create(lit, 0.2f)));
            picture->runAction(Sequence::create(squash(0.5f, 0.95f), squash(0.5f, 1.0f)));
            break;
        }
        // The tilt and the drive away take 0.2 + 0.2 + 1.0 = 1.4 seconds, which fits in this row's
        // wait of 2 seconds. Lengthening the motion means raising the wait too.
        case EntranceExtra::Scooter: {
            picture->runAction(Sequence::create(RotateTo::create(0.2f, -10.0f), RotateTo::create(0.2f, 0.0f),
                                                MoveBy::create(1.0f, Vec2(500.0f, 0.0f))));
            Vec2 at = picture->getPosition();
            AddParticle(worldLayer, "dust.plist", Vec2(at.x, at.y + 30.0f), false, true, picture->getLocalZOrder());
            break;
        }
    }
    // Stored now but read when OpenScene runs. If a balloon is touched during the pause after slot
    // 43, the 1 stored here has become 3 by then, and the later touch decides the game.
    WhichGameMiniGame = e.game;
    audio->playEffect(e.title);
    scheduleOnce([this](float dt) { OpenScene(dt); }, e.wait, "OpenScene");
    return true;
}

// Balloons are not armed: each one touched pops, and every pop opens the balloon game.
bool DemoLavelScreen::popBalloonAt(Vec2 worldPoint) {
    Sprite* hit = nullptr;
    // The fixed balloons are tested before the free ones, and the first match wins, so one touch
    // pops one balloon even where several overlap.
    for (int slot : kBalloonSlots) {
        if (scenery[size_t(slot)]->getBoundingBox().containsPoint(worldPoint)) {
            hit = scenery[size_t(slot)];
            break;
        }
    }
    for (size_t i = 0; !hit && i < freeBalloons.size(); ++i)
        if (freeBalloons[i]->getBoundingBox().containsPoint(worldPoint)) hit = freeBalloons[i];
    if (!hit) return false;

    // The balloon's name must start with its number, because that number selects the set of pop
    // frames.
    const int n = std::atoi(hit->getName().c_str());
    auto* pop = Animation::create();
    for (int frame = 1; frame <= 6; ++frame) pop->addSpriteFrameWithFile(assets::kBalloonFrame(n, frame));
    pop->setDelayPerUnit(0.1f);
    pop->setRestoreOriginalFrame(true);
    // Six frames at 0.1 seconds make a pop of 0.6 seconds, well inside the 1.5 second wait. Hiding
    // alone would leave the bounding box in place, so the balloon is also scaled to zero to stop
    // it catching touches.
    hit->runAction(Sequence::create(Animate::create(pop), Hide::create(), ScaleTo::create(0.0f, 0.0f)));

    runAction(Sequence::create(DelayTime::create(0.1f), SoundAction::create("4_tn_ballon_wall_tap.mp3", 5.0f, 0)));
    runAction(Sequence::create(DelayTime::create(0.3f), SoundAction::create("4_tn_ballon_pop.mp3", 5.0f, 0)));
    WhichGameMiniGame = kBalloonGame;
    scheduleOnce([this](float dt) { OpenScene(dt); }, kBalloonWait, "OpenScene");
    return true;
}

void DemoLavelScreen::OpenScene(float) {
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
    CallSoundFirstTime = false;
    GameInFirstTime = false;
    AudioEngine::getInstance()->stopEffect(fountainSoundId);
    // When no game matches the stored number, the scene is not replaced and the map stays up.
    if (SceneFactory make = sceneForGame(WhichGameMiniGame)) Director::getInstance()->replaceScene(make(), 0.5f);
}
