// The mascot's vehicle on the world map: a scooter, a skateboard or a helicopter, chosen
// for each visit. It rides in when the map opens, rides while an arrow is held and parks
// when the scrolling stops. Two alternative parts ("m_1", "m_2") switch when the
// greeting is over.
#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Log.h>
#include <eng/Random.h>

#include <vector>

#include "core/CustomActions.h"
#include "core/Helpers.h"
#include "world/DemoLavelScreen.h"

using namespace eng;

namespace {

enum Vehicle { kScooter = 1, kSkateboard = 2, kHelicopter = 3 };

struct VehicleRide {
    const char* entryAnimation;                              // looping, while riding in
    std::vector<std::pair<const char*, float>> entrySounds;  // clips and their lengths, 3.03-3.16 s in all
    const char* rideAnimation;                               // while an arrow is held
    bool rideLoops;
    const char* rideThen;         // queued after a played-once ride animation
    const char* rideSound;        // looping while an arrow is held
    const char* parkedAnimation;  // looping, once parked
};

const VehicleRide kVehicles[4] = {
    {},
    {"scooter",
     {{"scooter.mp3", 1.01f}, {"scooter.mp3", 1.01f}, {"scooter.mp3", 1.01f}},
     "scooter",
     true,
     nullptr,
     "scooter.mp3",
     "scooter2"},
    {"skateboard",
     {{"skateboard.mp3", 1.01f}, {"skateboard.mp3", 1.01f}, {"skateboard.mp3", 1.01f}},
     "skateboard",
     true,
     nullptr,
     "skateboard.mp3",
     "skateboard2"},
    {"heli2",
     {{"propeller.mp3", 1.36f}, {"propeller.mp3", 1.36f}, {"propeller.mp3", 0.44f}},
     "heli",
     false,
     "heli2",
     "propeller.mp3",
     "heli3"},
};

constexpr float kMascotScale = 0.3f;
const Vec2 kRideInFrom(-100.0f, 40.0f);
const Vec2 kRideInTo(512.0f, 40.0f);

void setSlotAlpha(SkeletonAnimation* skeleton, const char* slot, float alpha) {
    if (SkeletonSlot* s = skeleton->findSlot(slot)) s->color.a = alpha;
}

}  // namespace

void DemoLavelScreen::buildMascot() {
    mascot = SkeletonAnimation::createWithJsonFile("tilko_side_new.json", "tilko_side_new.atlas", 1.0f);
    mascot->setScale(kMascotScale);
    mascot->setPosition(kRideInFrom);
    mascot->runAction(MoveTo::create(3.0f, kRideInTo));
    addChild(mascot, 9);
    ridePending = true;

    setSlotAlpha(mascot, "m_1", 0.0f);
    setSlotAlpha(mascot, "m_2", 1.0f);
    altSlotShown = true;

    eng::log("heli= %f", GetAnimationDuration(mascot, "heli"));
    eng::log("heli2= %f", GetAnimationDuration(mascot, "heli2"));
    eng::log("scooter= %f", GetAnimationDuration(mascot, "scooter"));
    eng::log("scooter2= %f", GetAnimationDuration(mascot, "scooter2"));
    eng::log("skateboard= %f", GetAnimationDuration(mascot, "skateboard"));
    eng::log("skateboard2= %f", GetAnimationDuration(mascot, "skateboard2"));

    vehicleType = int(random32() % 3u) + 1;
    const VehicleRide& v = kVehicles[vehicleType];
    mascot->setAnimation(0, v.entryAnimation, true);
    std::vector<FiniteTimeAction*> sounds;
    for (const auto& [clip, seconds] : v.entrySounds) sounds.push_back(SoundAction::create(clip, seconds, 0));
    runAction(Sequence::create(sounds));
}

// An arrow is pressed: one vehicle sound at a time, the mascot turns to the arrow's side.
void DemoLavelScreen::startArrowRide(bool toTheRight) {
    auto* audio = AudioEngine::getInstance();
    audio->stopEffect(rideSoundId);
    audio->playEffect("btn.mp3");
    startScrolling(toTheRight);
    mascot->setScaleX(toTheRight ? kMascotScale : -kMascotScale);

    const VehicleRide& v = kVehicles[vehicleType];
    rideSoundId = audio->playEffect(v.rideSound, true);
    mascot->setAnimation(0, v.rideAnimation, v.rideLoops);
    if (v.rideThen) mascot->addAnimation(0, v.rideThen, true, 0.0f);
    ridePending = true;
}

void DemoLavelScreen::changeTilkoAnimation() {
    if (!ridePending) return;
    const VehicleRide& v = kVehicles[vehicleType];
    if (vehicleType == kHelicopter) {
        // The setup pose resets the slot colours, so the part shown is chosen again.
        mascot->setToSetupPose();
        setSlotAlpha(mascot, "m_2", altSlotShown ? 1.0f : 0.0f);
        setSlotAlpha(mascot, "m_1", altSlotShown ? 0.0f : 1.0f);
    }
    mascot->setAnimation(0, v.parkedAnimation, true);
    ridePending = false;
    AudioEngine::getInstance()->stopEffect(rideSoundId);
}

void DemoLavelScreen::changeAnimationSlot() {
    altSlotShown = false;
    setSlotAlpha(mascot, "m_1", 1.0f);
    setSlotAlpha(mascot, "m_2", 0.0f);
}
