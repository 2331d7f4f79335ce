// The world map's ambient life: the idle motions of the scenery (set up while the map is
// built) and the scenery's answers to touches (trees, birds, hens, buildings, house doors,
// the fountain), with the birds that trees release.
#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/ParticleSystem.h>
#include <eng/Random.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/AssetManifest.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/HitDetectHelper.h"
#include "world/DemoLavelScreen.h"

using namespace eng;

namespace {

// A uniform number in [0, 1) from a 32-bit random value, and a random 32-bit value. Only
// the top 24 bits are kept: a float holds them exactly, so the largest draws stay below 1
// instead of rounding up to it (a pause of exactly 3 s, a cloud at exactly 700).
float unitRandom() { return float(random32() >> 8) / 16777216.0f; }
uint32_t randomWord() { return random32(); }

// "For ever" inside a sequence: a repeat that never ends in practice.
constexpr unsigned kEndless = 4294967295u;

constexpr float kBalloonScale = 0.42f;
constexpr float kBirdScale = 0.7f;
constexpr float kFlightTop = 1500.0f;  // released birds fly off the top of the world

/// A frame animation of numbered pictures, `seconds` per frame.
Animation* frames(const assets::Family& pictures, std::initializer_list<int> numbers, float seconds) {
    auto* a = Animation::create();
    for (int n : numbers) a->addSpriteFrameWithFile(pictures(n));
    a->setDelayPerUnit(seconds);
    return a;
}

FiniteTimeAction* squash(float seconds, float sy) { return EaseBackInOut::create(ScaleTo::create(seconds, 1.0f, sy)); }

// The bounce of a touched tree, house or fountain: down to 95 % of its height and back.
Sequence* bounce() { return Sequence::create(squash(0.5f, 0.95f), squash(0.5f, 1.0f)); }

// A tree's breathing: a pause of 1 to 3 s (drawn once), then a slow squash and back.
Sequence* treeBreath() {
    return Sequence::create(DelayTime::create(1.0f + 2.0f * unitRandom()), ScaleTo::create(2.0f, 1.0f, 0.98f),
                            ScaleTo::create(2.0f, 1.0f, 1.0f));
}

// A "tree2" rocks between -2 and 2 degrees, starting to one side or the other by its slot.
Sequence* treeRock(int slot) {
    const float first = slot % 2 == 0 ? -2.0f : 2.0f;
    return Sequence::create(RotateTo::create(2.0f, first), RotateTo::create(2.0f, -first));
}

// The fountain's three jets, in the fountain picture's own coordinates.
struct Jet {
    const char* file;
    Vec2 at;
};
const Jet kJets[3] = {
    {"Fountain1.plist", {220, 285}}, {"Fountain2.plist", {185, 238}}, {"Fountain3.plist", {260, 238}}};

struct Duck {
    int slot;
    float distance;
    float seconds;
};
const Duck kDucks[] = {{191, -100.0f, 8.0f}, {192, 120.0f, 10.0f}, {193, -180.0f, 8.0f}};

// Which particles (and whether a bird may fly out) a touched tree gives, by slot.
struct TreeExtra {
    std::initializer_list<int> slots;
    const char* particle;
    bool mayReleaseBird;
};
const TreeExtra kTreeExtras[] = {
    {{105, 106, 107, 108, 110, 127}, "tree_particle_5.plist", true},
    {{146, 147, 148, 149, 150, 151}, "tree_particle_4.plist", true},
    {{79}, "tree_particle_3.plist", true},
    {{118}, "tree_particle_2.plist", false},
};
constexpr const char* kDefaultTreeParticle = "tree_particle_1.plist";
constexpr int kCrownTreeSlot = 71;  // reacts with particles only where its crown is
constexpr int kBirdChance = 5;      // a bird flies out when a draw of 0..10 gives this

// The buildings that bounce when touched, in the order they are tested.
constexpr int kBuildings[] = {128, 111, 103, 94, 84, 64, 59, 43};

void addTreeParticle(Node* worldLayer, const char* file, Vec2 at, int z) {
    AddParticle(worldLayer, file, at, false, true, z);
}

}  // namespace

// --- idle motions ------------------------------------------------------------------------------

// Extra children and idle motions of a slot, set up as the slot is made.
void DemoLavelScreen::startSlotMotion(int slot) {
    Sprite* s = scenery[size_t(slot)];
    switch (slot) {
        case 40: {  // the number board: a digit that counts 0 to 9 now and then
            Size cs = s->getContentSize();
            Vec2 centre(cs.width / 2, cs.height / 2);
            createSprite(s, "d_house_1_num.png", centre, 0, 0);
            Sprite* digit = createSprite(s, "d_house_1_num_0.png", centre, 0, 1);
            digit->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(1.0f + 2.0f * unitRandom()),
                Animate::create(frames(assets::kNumberBoardDigit, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.1f)))));
            break;
        }
        case 48:  // the fountain: three jets, off at first
            for (size_t i = 0; i < 3; ++i) {
                auto* jet = ParticleSystemQuad::create(kJets[i].file);
                jet->setPosition(kJets[i].at);
                jet->setPositionType(ParticleSystem::PositionType::RELATIVE);
                jet->setVisible(false);
                s->addChild(jet);
                fountainJets[i] = jet;
            }
            break;
        case 61:  // the dog hops and wags
            s->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(2.0f), JumpBy::create(1.0f, Vec2(0, 0), 10.0f, 2))));
            s->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(3.0f), Animate::create(frames(assets::kDogFrame, {1, 2, 1}, 0.3f)))));
            break;
        case 66:
        case 67:
        case 68:
        case 69:
        case 70:  // the balloon stand
            s->setScale(kBalloonScale);
            startBalloonMotion(s, slot % 2 == 0);
            break;
        case 87:  // the hot-air balloon bobs
            s->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(2.0f, Vec2(0, 10)), MoveBy::create(2.0f, Vec2(0, -10)))));
            break;
        case 88:  // its rope stretches with it
            s->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(2.0f, 1.0f, 1.05f), ScaleTo::create(2.0f, 1.0f, 1.0f))));
            break;
        case 90:  // its fire bobs with it and flickers
            s->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(2.0f, Vec2(0, 10)), MoveBy::create(2.0f, Vec2(0, -10)))));
            s->runAction(
                Repeat::create(Animate::create(frames(assets::kBalloonFire, {1, 2, 3, 4, 5}, 0.1f)), kEndless));
            break;
        case 92:
        case 93:  // the hens peck
            s->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(4.0f),
                Animate::create(frames(slot == 92 ? assets::kHenFrame2 : assets::kHenFrame1, {1, 2, 1}, 0.3f)))));
            break;
        case 113: {  // the train smokes
            auto* smoke = ParticleSystemQuad::create("TrainSmoke.plist");
            smoke->setPosition(110.0f, 330.0f);
            smoke->setPositionType(ParticleSystem::PositionType::RELATIVE);
            s->addChild(smoke, -1);
            break;
        }
        case 191:
        case 192:
        case 193:  // the ducks swim to and fro
            for (const Duck& d : kDucks) {
                if (d.slot != slot) continue;
                s->runAction(RepeatForever::create(Sequence::create(
                    DelayTime::create(1.0f + 2.0f * unitRandom()), MoveBy::create(d.seconds, Vec2(d.distance, 0)),
                    FlipX::create(true), MoveBy::create(d.seconds, Vec2(-d.distance, 0)), FlipX::create(false))));
            }
            break;
        default:
            break;
    }
}

// Ten more balloons stand at the balloon stand, behind the five of the stand itself.
void DemoLavelScreen::addFreeBalloons() {
    for (int i = 0; i < 10; ++i) {
        const int n = i % 5 + 1;
        Sprite* b = Sprite::create(assets::kBalloonFrame(n, 1));
        b->setPosition(world::kSlots[65 + n].x, 103.0f);
        b->setAnchorPoint(Vec2(0.5f, 0.0f));
        b->setName(std::to_string(n));
        b->setScale(kBalloonScale);
        worldLayer->addChild(b, 134 - i % 5);
        startBalloonMotion(b, i % 2 == 0);
        freeBalloons[size_t(i)] = b;
    }
}

// Now and then a balloon rises 1000 points in 10 s and is back at the stand at once; it
// sways all the while.
void DemoLavelScreen::startBalloonMotion(Sprite* balloon, bool even) {
    balloon->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1.0f + 7.0f * unitRandom()),
                                                              MoveBy::create(10.0f, Vec2(0, 1000)),
                                                              MoveBy::create(0.0f, Vec2(0, -1000)))));
    const float first = even ? -5.0f : 5.0f;
    balloon->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(2.0f, first), RotateTo::create(2.0f, -first))));
}

void DemoLavelScreen::startTreeMotions() {
    for (int slot = 190; slot >= 1; --slot) startTreeSway(scenery[size_t(slot)], slot);
}

// The idle motion of a tree by its kind: "tree" breathes, "tree2" rocks.
void DemoLavelScreen::startTreeSway(Sprite* tree, int slot) {
    if (tree->getName() == "tree")
        tree->runAction(RepeatForever::create(treeBreath()));
    else if (tree->getName() == "tree2")
        tree->runAction(RepeatForever::create(treeRock(slot)));
}

// The swing hangs from its position and swings 20 degrees each way.
void DemoLavelScreen::startSwing() {
    Sprite* swing = scenery[116];
    swing->setAnchorPoint(Vec2(0.5f, 1.0f));
    swing->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.0f, 20.0f), RotateTo::create(1.0f, -20.0f))));
}

void DemoLavelScreen::buildClouds() {
    for (size_t i = 0; i < clouds.size(); ++i) {
        std::string file = assets::kWorldCloud(random(1, 4));
        const float x = float(randomWord() % 11264u + 50u);
        const float y = 600.0f + 100.0f * unitRandom();
        Sprite* c = createSprite(worldLayer, file, Vec2(x, y), 0, 14);
        auto* right = MoveBy::create(150.0f, Vec2(13000, 0));
        auto* left = MoveBy::create(150.0f, Vec2(-13000, 0));
        c->runAction(RepeatForever::create(i % 2 == 0 ? Sequence::create(right, left) : Sequence::create(left, right)));
        clouds[i] = c;
    }
}

SkeletonAnimation* DemoLavelScreen::makeBird() {
    auto* bird = SkeletonAnimation::createWithJsonFile("bird.json", "bird.atlas", 1.0f);
    bird->addAnimation(0, "fly", true, 0.0f);
    bird->setScale(kBirdScale);
    bird->setSkin("b" + std::to_string(int(randomWord() % 5u) + 1));
    bird->setName("bird");
    return bird;
}

// The flock drifts across the whole world and back; a bird faces left at x scale +0.7.
void DemoLavelScreen::buildFlock() {
    for (size_t i = 0; i < flockBirds.size(); ++i) {
        SkeletonAnimation* bird = makeBird();
        const float x = float(randomWord() % 11264u + 20u);
        const float y = 550.0f + 150.0f * unitRandom();
        bird->setPosition(x, y);
        worldLayer->addChild(bird, 15);
        auto faceRight = ScaleTo::create(0.0f, -kBirdScale, kBirdScale);
        auto faceLeft = ScaleTo::create(0.0f, kBirdScale, kBirdScale);
        auto* right = MoveBy::create(150.0f, Vec2(13000, 0));
        auto* left = MoveBy::create(150.0f, Vec2(-13000, 0));
        bird->runAction(RepeatForever::create(i % 2 == 0 ? Sequence::create(faceRight, right, faceLeft, left)
                                                         : Sequence::create(faceLeft, left, faceRight, right)));
        flockBirds[i] = bird;
    }
}

// --- touch reactions ------------------------------------------------------------------------------

// A bird under the finger calls, by day; at night birds are neither seen nor touched.
bool DemoLavelScreen::callBird(Vec2 worldPoint) {
    for (Node* child : worldLayer->getChildren()) {
        if (child->getName() != "bird" || !child->getBoundingBox().containsPoint(worldPoint)) continue;
        if (IsNightView) continue;
        auto* bird = dynamic_cast<SkeletonAnimation*>(child);
        if (!bird) continue;
        auto* audio = AudioEngine::getInstance();
        audio->stopEffect(birdSoundId);
        birdSoundId = audio->playEffect(assets::kBirdCall(int(randomWord() % 3u) + 1));
        bird->setAnimation(0, "touch", false);
        bird->addAnimation(0, "fly", true, 0.0f);
        return true;
    }
    return false;
}

// Every tree under the finger bounces, rustles and gives leaves (or, now and then, a bird).
void DemoLavelScreen::reactTrees(Touch* touch, Vec2 worldPoint) {
    for (int slot = 190; slot >= 1; --slot) {
        if (slot == 35 || slot == 36) continue;
        Sprite* tree = scenery[size_t(slot)];
        const bool breathing = tree->getName() == "tree";
        if (!breathing && tree->getName() != "tree2") continue;
        if (!pixelHit(slot, touch)) continue;

        tree->stopAllActions();
        tree->setScale(1.0f);
        FiniteTimeAction* after =
            breathing ? static_cast<FiniteTimeAction*>(Repeat::create(treeBreath(), kEndless)) : treeRock(slot);
        tree->runAction(Sequence::create(squash(0.5f, 0.95f), squash(0.5f, 1.0f), after));
        startTreeSway(tree, slot);
        AudioEngine::getInstance()->playEffect(assets::kTreeTouch(random(1, 3)));
        treeExtra(tree, slot, worldPoint);
    }
}

void DemoLavelScreen::treeExtra(Sprite* tree, int slot, Vec2 worldPoint) {
    const int z = tree->getLocalZOrder();
    if (slot == kCrownTreeSlot) {
        Vec2 at = tree->getPosition();
        if (!Rect(at.x - 250.0f, at.y + 300.0f, 500.0f, 200.0f).containsPoint(worldPoint)) return;
        if (random(0, 10) == kBirdChance)
            birdFly(worldPoint);
        else
            addTreeParticle(worldLayer, kDefaultTreeParticle, worldPoint, z);
        return;
    }
    Rect box = tree->getBoundingBox();
    const Vec2 c(box.getMidX(), box.getMidY());
    for (const TreeExtra& extra : kTreeExtras) {
        for (int s : extra.slots) {
            if (s != slot) continue;
            if (extra.mayReleaseBird && random(0, 10) == kBirdChance)
                birdFly(c);
            else
                addTreeParticle(worldLayer, extra.particle, c, z);
            return;
        }
    }
    addTreeParticle(worldLayer, kDefaultTreeParticle, c, z);
}

// A pecking hen (its idle animation its only action) clucks and tilts; a tilting one lets
// the touch go on.
bool DemoLavelScreen::cluckHen(Touch* touch) {
    struct Tilt {
        int slot;
        float from, to;
    };
    static const Tilt kHens[] = {{92, 0.0f, 10.0f}, {93, -10.0f, 0.0f}};
    for (const Tilt& hen : kHens) {
        Sprite* s = scenery[size_t(hen.slot)];
        if (!pixelHit(hen.slot, touch) || s->getNumberOfRunningActions() != 1) continue;
        AudioEngine::getInstance()->playEffect("hen.mp3");
        s->runAction(Sequence::create(RotateTo::create(1.0f, hen.from), RotateTo::create(1.0f, hen.to)));
        return true;
    }
    return false;
}

// The first building under the finger says its sound (where it has one) and bounces.
bool DemoLavelScreen::bounceBuilding(Touch* touch) {
    for (int slot : kBuildings) {
        if (!pixelHit(slot, touch)) continue;
        auto* audio = AudioEngine::getInstance();
        if (slot == 128) audio->playEffect("d_house_6.mp3");
        if (slot == 103) audio->playEffect("d_house_4.mp3");
        if (scenery[94]->getNumberOfRunningActions() == 0 && pixelHit(94, touch)) audio->playEffect("d_house_3.mp3");
        Sprite* building = scenery[size_t(slot)];
        building->stopAllActions();
        building->setScale(1.0f);
        building->runAction(bounce());
        return true;
    }
    return false;
}

// Houses 1 and 2 open and close their doors; the name remembers the state for the visit.
void DemoLavelScreen::toggleHouseDoor(int slot) {
    Sprite* house = scenery[size_t(slot)];
    const bool night = sunMoon->getName() == "night";
    const bool open = house->getName() == "HouseOpen";
    if (slot == 34) {
        AudioEngine::getInstance()->playEffect("d_house_1.mp3");
        if (night)
            house->setTexture(open ? "d_house_1_night_1.png" : "d_house_1_night_2.png");
        else
            house->setTexture(open ? "d_house_1_day_1.png" : "d_house_1_day_2.png");
    } else {
        AudioEngine::getInstance()->playEffect("d_house_2.mp3");
        if (night)
            house->setTexture(open ? "d_house_2_2_night.png" : "d_house_2_1_night.png");
        else
            house->setTexture(open ? "d_house_2_2_day.png" : "d_house_2_1_day.png");
    }
    house->setName(open ? "HouseClose" : "HouseOpen");
}

// Each tap on the jets turns one more on (one, two, three); the fourth turns them off.
bool DemoLavelScreen::tapFountain(Touch* touch, Vec2 worldPoint) {
    Sprite* fountain = scenery[48];
    const Vec2 at = fountain->getPosition();
    if (!pixelHit(48, touch) || !Rect(at.x - 100.0f, at.y + 90.0f, 200.0f, 200.0f).containsPoint(worldPoint))
        return false;

    auto* audio = AudioEngine::getInstance();
    fountain->runAction(bounce());
    if (fountain->getName() == "FountainOn" && fountainTaps == 3) {
        fountainTaps = 0;
        fountainOn = false;
        audio->stopEffect(fountainSoundId);
        fountain->setName("FountainOff");
        for (Node* jet : fountainJets) jet->setVisible(false);
        return true;
    }
    fountainOn = true;
    audio->stopEffect(fountainSoundId);
    fountainSoundId = audio->playEffect("fountain.mp3", true);
    fountain->setName("FountainOn");
    const int t = fountainTaps++;
    if (t == 0) {
        fountainJets[0]->setVisible(true);
    } else if (t == 1) {
        fountainJets[0]->setVisible(false);
        fountainJets[1]->setVisible(true);
        fountainJets[2]->setVisible(true);
    } else {
        for (Node* jet : fountainJets) jet->setVisible(true);
    }
    return true;
}

// --- released birds -------------------------------------------------------------------------------

// The bird aims at a point up to 1000 points left or 2000 right and up to 1000 higher, and
// flies along that slope, counted in whole points as the slope is an integer quotient, to
// the top of the world. A target level with the bird (less than one point higher) gives no
// slope: that bird flies straight up instead of dividing by zero.
DemoLavelScreen::BirdFlight DemoLavelScreen::planBirdFlight(Vec2 p, double u1, double u2) {
    const float tx = (p.x - 1000.0f) + 3000.0f * float(u1);
    const float ty = p.y + 1000.0f * float(u2);
    const int dx = int(tx - p.x);
    const int dy = int(ty - p.y);
    const float fx = dy == 0 ? float(int(p.x)) : float(int(float(dx / dy * 1500) + p.x));
    // Whole points; wide enough that a bird sent far along a shallow slope cannot overflow.
    const long long run = (long long)(fx - p.x);
    const long long rise = (long long)(kFlightTop - p.y);
    const float seconds = float(std::sqrt(double(run * run + rise * rise)) / 100.0);
    return {Vec2(fx, kFlightTop), seconds, p.x < fx};
}

void DemoLavelScreen::birdFly(Vec2 point) {
    SkeletonAnimation* bird = makeBird();
    if (IsNightView) bird->setOpacity(0);
    bird->setPosition(point);
    worldLayer->addChild(bird, 37);
    const double u1 = double(random32()) / 4294967296.0;
    const double u2 = double(random32()) / 4294967296.0;
    const BirdFlight flight = planBirdFlight(point, u1, u2);
    if (flight.facesRight) bird->setScaleX(-kBirdScale);
    bird->runAction(Sequence::create(MoveTo::create(flight.seconds, flight.target), RemoveSelf::create()));
}
