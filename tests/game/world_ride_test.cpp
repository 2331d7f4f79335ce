// The mascot's rides on the world map: the vehicle of the visit, its ride-in, the rides
// while an arrow is held, parking, facing, and the two alternative parts.
#include <algorithm>

#include "WorldMapFixture.h"

using namespace eng;
using testing_support::WorldMapTest;

namespace {

// Holds what one vehicle must show and sound like from ride-in to parking; the first test below
// checks the fields in roughly that order.
struct VehicleCase {
    int type;
    const char* entry;
    std::vector<std::pair<const char*, double>> entrySounds;  // clip, start in seconds
    const char* ride;
    // False when the ride animation runs once and rideThen takes over: the helicopter plays "heli"
    // a single time and then loops "heli2".
    bool rideLoops;
    // An empty string means that nothing is queued behind the ride, and the queue check is then
    // skipped.
    const char* rideThen;
    const char* rideSound;
    const char* parked;
};
// The rows stand in order of type, starting at 1, because the two-arrow test finds its row at
// index getVehicleType() - 1. A new row has to keep that order.
const VehicleCase kVehicles[] = {
    {1,
     "scooter",
     {{"scooter.mp3", 0}, {"scooter.mp3", 1.01}, {"scooter.mp3", 2.02}},
     "scooter",
     true,
     "",
     "scooter.mp3",
     "scooter2"},
    {2,
     "skateboard",
     {{"skateboard.mp3", 0}, {"skateboard.mp3", 1.01}, {"skateboard.mp3", 2.02}},
     "skateboard",
     true,
     "",
     "skateboard.mp3",
     "skateboard2"},
    {3,
     "heli2",
     {{"propeller.mp3", 0}, {"propeller.mp3", 1.36}, {"propeller.mp3", 2.72}},
     "heli",
     false,
     "heli2",
     "propeller.mp3",
     "heli3"},
};

class WorldRideTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        // The clips need a real length because playing() and playingCount() ask the audio engine
        // whether an effect is still sounding.
        for (const char* clip : {"scooter.mp3", "skateboard.mp3", "propeller.mp3"}) writeWav(clip, 1.5);
    }
    /// Opens maps with one seed after another until the vehicle is `type`.
    void openMapWithVehicle(int type) {
        // The vehicle depends on the seed, so seeds 1 to 99 are tried in turn. Clearing the log
        // before each opening leaves only the events of the map that is kept.
        for (uint32_t seed = 1; seed < 100; ++seed) {
            seedAll(seed);
            clearEvents();
            openMap();
            if (map->getVehicleType() == type) return;
        }
        FAIL() << "no seed gives vehicle " << type;
    }
    // Leaves the finger down, so the ride goes on until release() is called with the same finger
    // number. The one frame lets the map react before the checks.
    void press(Sprite* arrow, int finger = 0) {
        Vec2 p = screenCentre(arrow);
        down(p.x, p.y, finger);
        frames(1);
    }
    // Lifts at (0, 0), away from the arrows, because a ride has to end wherever the finger comes
    // up.
    void release(int finger = 0) {
        up(0, 0, finger);
        frames(1);
    }
    // Takes the ids of the logged effects for this file and asks the engine about each one.
    // Effects logged before the last clearEvents() are not seen.
    bool playing(const std::string& file) const {
        auto* audio = AudioEngine::getInstance();
        for (auto& e : events("effect"))
            if (e.fields["file"] == file && audio->isEffectPlaying(e.fields["id"].get<uint32_t>())) return true;
        return false;
    }
    size_t playingCount(const std::string& file) const {
        auto* audio = AudioEngine::getInstance();
        size_t n = 0;
        for (auto& e : events("effect"))
            if (e.fields["file"] == file && audio->isEffectPlaying(e.fields["id"].get<uint32_t>())) ++n;
        return n;
    }
};

}  // namespace

TEST_F(WorldRideTest, EachVehicleRidesInRidesWithTheArrowsAndParks) {
    for (const VehicleCase& v : kVehicles) {
        SCOPED_TRACE(v.entry);
        openMapWithVehicle(v.type);
        SkeletonAnimation* mascot = map->getMascot();
        EXPECT_EQ(animationOf(mascot), v.entry);
        EXPECT_TRUE(mascot->getCurrent(0)->getLoop());
        EXPECT_FLOAT_EQ(mascot->getScaleX(), 0.3f);
        EXPECT_EQ(mascot->getPosition(), Vec2(-100, 40));

        // The ride-in: its sounds one after another, the mascot at the middle at 3 s.
        seconds(2.9);
        const long long start = mapStartFrame();
        // The index i also serves as the occurrence number in nthEffectFrame, which works because
        // each row repeats one clip. For the helicopter's second sound, 1.36 s x 60 gives frame
        // 81.6, with two frames of tolerance either way.
        for (size_t i = 0; i < v.entrySounds.size(); ++i)
            EXPECT_NEAR(double(nthEffectFrame(v.entrySounds[i].first, i) - start), v.entrySounds[i].second * 60.0, 2.0)
                << i;
        EXPECT_EQ(animationOf(mascot), v.entry);
        seconds(0.2);
        EXPECT_EQ(mascot->getPosition(), Vec2(512, 40));
        EXPECT_EQ(animationOf(mascot), v.parked);
        EXPECT_TRUE(mascot->getCurrent(0)->getLoop());

        // Holding an arrow: the button click, the looping ride sound and the ride animation.
        seconds(1.2);
        // Drops the ride-in sounds from the log, so that the press accounts for exactly two
        // effects, the click first and the ride sound second, and playing() below judges this ride
        // alone.
        clearEvents();
        press(map->getNextArrow());
        EXPECT_EQ(effectsOf("btn.mp3"), 1u);
        auto effects = events("effect");
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_EQ(effects[1].fields["file"], v.rideSound);
        EXPECT_EQ(effects[1].fields["loop"], true);
        EXPECT_EQ(animationOf(mascot), v.ride);
        EXPECT_EQ(mascot->getCurrent(0)->getLoop(), v.rideLoops);
        if (*v.rideThen) {
            ASSERT_EQ(mascot->getQueue(0).size(), 1u);
            EXPECT_EQ(mascot->getQueue(0).front().getAnimationName(), v.rideThen);
            EXPECT_TRUE(mascot->getQueue(0).front().getLoop());
        }
        seconds(1.0);
        EXPECT_TRUE(playing(v.rideSound));
        release();
        EXPECT_FALSE(playing(v.rideSound));
        EXPECT_EQ(animationOf(mascot), v.parked);
    }
}

TEST_F(WorldRideTest, TheRideLengthsAreLoggedAsTheMapOpens) {
    openMap();
    std::vector<std::string> lines;
    for (auto& e : events("log")) lines.push_back(e.fields["text"]);
    const std::vector<std::string> expected = {"heli= 0.500000",     "heli2= 1.000000",      "scooter= 1.000000",
                                               "scooter2= 1.000000", "skateboard= 1.000000", "skateboard2= 1.000000"};
    // Looks for the six lines as one unbroken run in this order; other log lines may stand before
    // or after them.
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    EXPECT_NE(at, lines.end());
}

TEST_F(WorldRideTest, AHelicopterParksWithTheFaceOfTheMoment) {
    openMapWithVehicle(3);
    SkeletonAnimation* mascot = map->getMascot();
    EXPECT_EQ(slotAlpha(mascot, "m_1"), 0.0f);
    EXPECT_EQ(slotAlpha(mascot, "m_2"), 1.0f);
    seconds(3.1);  // parked before the greeting is over: the setup pose must not bring "m_1" back
    EXPECT_EQ(animationOf(mascot), "heli3");
    EXPECT_EQ(slotAlpha(mascot, "m_1"), 0.0f);
    EXPECT_EQ(slotAlpha(mascot, "m_2"), 1.0f);
    // The map is now 10.1 s old. The longest greeting starts at 1.19 s and lasts 2.47 + 2.71 +
    // 2.78 s, so it ends at 9.15 s.
    seconds(7.0);  // every greeting is over by 9.2 s
    EXPECT_EQ(slotAlpha(mascot, "m_1"), 1.0f);
    EXPECT_EQ(slotAlpha(mascot, "m_2"), 0.0f);
    press(map->getNextArrow());
    seconds(0.5);
    release();
    EXPECT_EQ(animationOf(mascot), "heli3");
    EXPECT_EQ(slotAlpha(mascot, "m_1"), 1.0f);
    EXPECT_EQ(slotAlpha(mascot, "m_2"), 0.0f);
}

TEST_F(WorldRideTest, TheMascotFacesTheLastArrowPressedAlsoWhenParked) {
    // Starts away from the left end, where the back arrow would be hidden and could not be
    // pressed.
    worldLastPos = Vec2(-3000, 0);
    openMap();
    seconds(4.2);
    press(map->getBackArrow());
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), -0.3f);
    seconds(0.3);
    release();
    seconds(0.5);
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), -0.3f);
    press(map->getNextArrow());
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), 0.3f);
    release();
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), 0.3f);
}

TEST_F(WorldRideTest, LiftingAFingerWithNoRideLeavesTheParkedAnimationRunning) {
    openMap();
    seconds(4.2);
    const SkeletonTrackEntry* parked = map->getMascot()->getCurrent(0);
    ASSERT_NE(parked, nullptr);
    const std::string name = parked->getAnimationName();
    // Name and time are copied before the tap, because the same track entry keeps advancing and
    // would otherwise be compared with itself.
    const float before = parked->getTrackTime();
    tap(500, 500);  // empty sky
    const SkeletonTrackEntry* after = map->getMascot()->getCurrent(0);
    EXPECT_EQ(after->getAnimationName(), name);
    EXPECT_GT(after->getTrackTime(), before);  // not started over
}

TEST_F(WorldRideTest, ASecondArrowStopsTheFirstRideSoundBeforeItsOwnStarts) {
    worldLastPos = Vec2(-3000, 0);
    openMap();
    seconds(4.2);
    const std::string sound = kVehicles[map->getVehicleType() - 1].rideSound;
    press(map->getNextArrow(), 0);
    EXPECT_EQ(playingCount(sound), 1u);
    // Finger 0 still holds the next arrow here. The count has to stay at one, which shows that the
    // first loop was stopped and not merely joined by the second.
    press(map->getBackArrow(), 1);  // a second finger on the other arrow
    EXPECT_EQ(playingCount(sound), 1u);
    EXPECT_EQ(effectsOf(sound), 1u + 3u + 1u);  // three of the ride-in, one per arrow
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), -0.3f);
    release(1);
    release(0);
    EXPECT_EQ(playingCount(sound), 0u);
}
