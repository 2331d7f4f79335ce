// The world map's ambient life: the fountain and its sound, trees and what they give, the
// birds that trees release, and the idle motions of the scenery.
#include <algorithm>
#include <map>
#include <set>

#include "WorldMapFixture.h"

using namespace eng;
using testing_support::WorldMapTest;

namespace {

// Helpers shared by the tree, released-bird and scenery tests. They read the map's own node tree
// and the recorded sound events, so each answer reflects the moment of the call.
class WorldLifeTest : public WorldMapTest {
protected:
    /// Children of the world layer named "bird" at the drawing order of released birds.
    std::vector<SkeletonAnimation*> releasedBirds() const {
        std::vector<SkeletonAnimation*> out;
        // The cast is unchecked. It relies on the name and the drawing order together picking out
        // skeletons, so another child named "bird" at order 37 would break it.
        for (Node* c : map->getWorldLayer()->getChildren())
            if (c->getName() == "bird" && c->getLocalZOrder() == 37) out.push_back(static_cast<SkeletonAnimation*>(c));
        return out;
    }
    size_t rustles() const {
        // A touched tree plays one of three rustle clips, so the count is the sum over all three.
        // It grows with every touch until clearEvents() starts the log afresh.
        size_t n = 0;
        for (int k = 1; k <= 3; ++k) n += effectsOf("tree_touch_" + std::to_string(k) + ".mp3");
        return n;
    }
};

// Opens the map with the fountain in the window and gives the tests its jets, its sound and a way
// to scroll by holding an arrow.
class WorldFountainTest : public WorldLifeTest {
protected:
    void SetUp() override {
        WorldLifeTest::SetUp();
        // Opaque from its bottom edge up to 330 points; the jets answer 90 to 290 points up.
        writePicture(world::kSlots[48].picture, 300, 330, {80, 140, 220, 255}, 0);
        // The clip lasts two seconds, while a hold on an arrow may run for 600 frames, so a sound
        // still playing after a long scroll depends on being looped.
        writeWav("fountain.mp3", 2.0);
        openMapAt(1281.0f);
        pastRideIn();
    }
    Sprite* fountain() const { return map->getSlot(48); }
    // The jets are the fountain's first three children, so adding a child before them would shift
    // these indices.
    bool jet(size_t i) const { return fountain()->getChildren()[i]->isVisible(); }
    // 200 points up lies well inside the answering band of 90 to 290. The point is turned into
    // screen coordinates at each call, so it stays right after scrolling.
    Vec2 jets() const { return screenOfWorld(fountain()->getPosition() + Vec2(0, 200)); }
    /// The id of the fountain sound playing now (0 when none).
    uint32_t fountainSound() const {
        auto* audio = AudioEngine::getInstance();
        // Every start is logged with its own id, so the whole list is searched for one that still
        // plays. Clearing the events while the fountain sounds would make this return 0.
        for (auto& e : events("effect"))
            if (e.fields["file"] == "fountain.mp3" && audio->isEffectPlaying(e.fields["id"].get<uint32_t>()))
                return e.fields["id"].get<uint32_t>();
        return 0;
    }
    /// Holds an arrow until `done` says the offset is far enough (or the arrow stops).
    template <class Done>
    void holdUntil(Sprite* arrow, Done done) {
        Vec2 p = screenCentre(arrow);
        down(p.x, p.y);
        // The condition is tested before each frame, so one that already holds scrolls nothing.
        // The cap of 600 frames keeps a stopped arrow from hanging the test; the caller's own
        // checks then show that the place was not reached.
        for (int f = 0; f < 600 && !done(offset()); ++f) frames(1);
        up(p.x, p.y);
        frames(1);
    }
    /// The fountain's x on the map layer, where the view test is made.
    float fountainOnMap() const { return map->convertToNodeSpace(screenOfWorld(fountain()->getPosition())).x; }
};

}  // namespace

// --- fountain --------------------------------------------------------------------------------------

TEST_F(WorldFountainTest, FourTapsGiveOneTwoThreeJetsAndThenNone) {
    // The state expected after one tap: which jets show, the tap count, and whether the sound
    // runs. The count goes 1, 2, 3 and back to 0, and jet 0 is hidden at two taps while the other
    // two show.
    struct Step {
        bool jets[3];
        int taps;
        bool soundOn;
    };
    const Step steps[] = {{{true, false, false}, 1, true},
                          {{false, true, true}, 2, true},
                          {{true, true, true}, 3, true},
                          {{false, false, false}, 0, false}};
    uint32_t previous = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.taps);
        tapAt(jets());
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(jet(i), s.jets[i]) << "jet " << i;
        EXPECT_EQ(map->getFountainTaps(), s.taps);
        EXPECT_EQ(fountain()->getName(), s.soundOn ? "FountainOn" : "FountainOff");
        const uint32_t sound = fountainSound();
        EXPECT_EQ(sound != 0, s.soundOn);
        // The first tap has no earlier sound to compare with. On the fourth tap this checks that
        // the third sound was stopped although no new one replaces it.
        if (previous) {
            EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(previous));  // one sound at a time
        }
        previous = sound;
        seconds(1.1);  // the bounce is over
    }
    // Four taps start three sounds, since the last one switches the fountain off.
    EXPECT_EQ(effectsOf("fountain.mp3"), 3u);
    for (auto& e : events("effect"))
        if (e.fields["file"] == "fountain.mp3") {
            EXPECT_EQ(e.fields["loop"], true);
        }
}

TEST_F(WorldFountainTest, TheBasinBelowTheJetsDoesNothing) {
    // 40 points up is below the band that starts at 90. The test picture is opaque there, so it is
    // the band and not a transparent pixel that turns the touch away.
    const Vec2 basin = screenOfWorld(fountain()->getPosition() + Vec2(0, 40));
    tapAt(basin);
    EXPECT_EQ(map->getFountainTaps(), 0);
    EXPECT_EQ(effectsOf("fountain.mp3"), 0u);
    EXPECT_FLOAT_EQ(fountain()->getScaleY(), 1.0f);
    EXPECT_FALSE(jet(0));
}

TEST_F(WorldFountainTest, ItsSoundStopsOutOfViewAndStartsAgainInView) {
    seconds(1.1);  // the arrows have slid in
    tapAt(jets());
    ASSERT_NE(fountainSound(), 0u);
    // To the left the fountain leaves the window at 1204 points, to the right at 0.
    holdUntil(map->getBackArrow(), [this](float) { return fountainOnMap() >= 1204.0f; });
    frames(1);
    EXPECT_EQ(fountainSound(), 0u);
    // Coming back from the right edge, the fountain counts as in view again below 1200, a little
    // inside the 1204 at which it had left.
    holdUntil(map->getNextArrow(), [this](float) { return fountainOnMap() < 1200.0f; });
    frames(1);
    EXPECT_NE(fountainSound(), 0u);
    holdUntil(map->getNextArrow(), [this](float) { return fountainOnMap() <= 0.0f; });
    frames(1);
    EXPECT_EQ(fountainSound(), 0u);
    const size_t started = effectsOf("fountain.mp3");
    frames(30);
    EXPECT_EQ(effectsOf("fountain.mp3"), started);  // out of view it stays quiet
    holdUntil(map->getBackArrow(), [this](float) { return fountainOnMap() > 3.0f; });
    frames(1);
    EXPECT_NE(fountainSound(), 0u);
    // One start from the tap and one from each of the two returns into view.
    EXPECT_EQ(effectsOf("fountain.mp3"), 3u);
    EXPECT_EQ(map->getFountainTaps(), 1);  // still one jet: scrolling does not switch it
}

TEST_F(WorldFountainTest, ScrollingDoesNotStartTheSoundOfAFountainThatIsOff) {
    seconds(1.1);
    // The fountain first leaves the view and then comes back, because the return is what restarts
    // the sound of a running fountain.
    holdUntil(map->getBackArrow(), [this](float) { return fountainOnMap() >= 1204.0f; });
    holdUntil(map->getNextArrow(), [this](float) { return fountainOnMap() < 1000.0f; });
    EXPECT_EQ(effectsOf("fountain.mp3"), 0u);
}

// --- trees -------------------------------------------------------------------------------------------

TEST_F(WorldLifeTest, ATouchedTreeBouncesRustlesAndGivesItsParticlesOrABird) {
    // One tree with the particle file it sheds, and whether a touch may release a bird in place of
    // the leaves.
    struct TreeCase {
        int slot;
        const char* particle;
        bool mayGiveABird;
    };
    const TreeCase trees[] = {
        {45, "tree_particle_1.plist", false},  {135, "tree_particle_1.plist", false},
        {118, "tree_particle_2.plist", false}, {79, "tree_particle_3.plist", true},
        {146, "tree_particle_4.plist", true},  {105, "tree_particle_5.plist", true},
        {127, "tree_particle_5.plist", true},
    };
    // The particle files and the tree pictures are written before the first map is opened, so that
    // the map finds them.
    for (int k = 1; k <= 5; ++k) writeParticles("tree_particle_" + std::to_string(k) + ".plist");
    for (const TreeCase& t : trees) writeSlotPictures({t.slot});
    size_t birdsSeen = 0, leavesSeen = 0;
    for (const TreeCase& t : trees) {
        SCOPED_TRACE(t.slot);
        clearEvents();
        openMapAt(world::kSlots[t.slot].x);
        pastRideIn();
        Sprite* tree = map->getSlot(t.slot);
        // Several touches, so that the trees that may give a bird show both answers.
        for (int touch = 0; touch < 8; ++touch) {
            // Leaves and birds of earlier touches may still be around: a bird needs 12 seconds to
            // climb 1200 points, and touches come about 1.15 seconds apart. The difference
            // therefore isolates what this touch added.
            const size_t leavesBefore = particlesOf(t.particle).size(), birdsBefore = releasedBirds().size();
            tapSlot(t.slot);
            const size_t leaves = particlesOf(t.particle).size() - leavesBefore;
            const size_t birds = releasedBirds().size() - birdsBefore;
            // Leaves or a bird, never both and never neither.
            EXPECT_EQ(leaves + birds, 1u);
            if (!t.mayGiveABird) {
                EXPECT_EQ(birds, 0u);
            }
            if (leaves) {
                // At the middle of the tree's box (which breathes a little meanwhile).
                Rect box = tree->getBoundingBox();
                EXPECT_NEAR(particlesOf(t.particle).back()->getPositionX(), box.getMidX(), 0.5f);
                EXPECT_NEAR(particlesOf(t.particle).back()->getPositionY(), box.getMidY(), 2.0f);
                EXPECT_EQ(particlesOf(t.particle).back()->getLocalZOrder(), tree->getLocalZOrder());
            }
            if (t.mayGiveABird) birdsSeen += birds, leavesSeen += leaves;
            EXPECT_EQ(rustles(), size_t(touch + 1));
            // The bounce, and the idle motion started afresh beside it.
            EXPECT_EQ(tree->getNumberOfRunningActions(), 2u);
            seconds(0.25);
            EXPECT_LT(tree->getScaleY(), 0.99f);
            // With the 0.25 seconds above this leaves 1.15 seconds between touches, so the dip in
            // scale measured next belongs to the new bounce.
            seconds(0.9);
        }
    }
    // Four of the trees may give a bird and each is touched eight times, so 32 touches feed both
    // totals. At one in eleven that makes about three birds.
    EXPECT_GT(leavesSeen, 0u);
    EXPECT_GT(birdsSeen, 0u) << "a bird in one of eleven touches";
}

TEST_F(WorldLifeTest, TheTallTreeGivesLeavesOnlyWhereItsCrownIs) {
    // Slot 71 stands at world (3149.679, 134.038); its crown answers 300 to 500 points up.
    writePicture(world::kSlots[71].picture, 300, 600, {30, 160, 60, 255}, 0);
    writeParticles("tree_particle_1.plist");
    openMapAt(3150.0f);
    pastRideIn();
    const Vec2 base = map->getSlot(71)->getPosition();
    // 150 points up hits the opaque picture below the crown: the tree still rustles but gives
    // neither leaves nor a bird.
    tapAt(screenOfWorld(base + Vec2(0, 150)));
    EXPECT_EQ(rustles(), 1u);
    EXPECT_TRUE(particlesOf("tree_particle_1.plist").empty());
    EXPECT_TRUE(releasedBirds().empty());

    // 100 points to the side of the tree's foot, so that the finger's place cannot be mistaken for
    // the tree's centre.
    const Vec2 crown = base + Vec2(100, 380);
    tapAt(screenOfWorld(crown));
    EXPECT_EQ(rustles(), 2u);
    auto leaves = particlesOf("tree_particle_1.plist");
    auto birds = releasedBirds();
    // Chance decides between leaves and a bird, and either will do. This has to be an ASSERT
    // because the next line reads the first element of whichever list is filled.
    ASSERT_EQ(leaves.size() + birds.size(), 1u);
    const Vec2 at = leaves.empty() ? birds[0]->getPosition() : leaves[0]->getPosition();
    EXPECT_NEAR(at.x, crown.x, 0.5f);  // where the finger is, not the tree's centre
    EXPECT_NEAR(at.y, crown.y, 3.0f);
}

// --- released birds ------------------------------------------------------------------------------------

TEST(WorldBirdFlight, AReleasedBirdFollowsTheWholePointSlopeToTheTopOfTheWorld) {
    struct Case {
        const char* what;
        Vec2 p;
        // The two random draws that choose the target, as fractions from 0 up to but not including
        // 1.
        double u1, u2;
        // The start's whole x plus the whole-number slope times 1500. A slope of 5 from 1000 gives
        // 1000 + 5 * 1500 = 8500, and a slope of -1 gives -500.
        float fx;
        // The distance at 100 points a second: straight up from 300 to 1500 is 1200 points, so 12
        // seconds.
        float seconds;
        // A bird going straight up counts as not facing right.
        bool facesRight;
    };
    // 7500 points across and 1200 up make about 7595 points, or 75.95 seconds. The flights to the
    // right and to the left share it.
    const float far = std::sqrt(7500.0f * 7500.0f + 1200.0f * 1200.0f) / 100.0f;
    const Case cases[] = {
        {"a steep target: straight up", {1000, 300}, 0.4, 0.5, 1000, 12.0f, false},
        {"five times as far as high, to the right", {1000, 300}, 0.5, 0.1, 8500, far, true},
        {"five times, to the left", {1000, 300}, 0.0, 0.2, -6500, far, false},
        {"the quotient truncates towards zero",
         {1000, 300},
         0.0001,
         0.5,
         -500,
         std::sqrt(1500.0f * 1500.0f + 1200.0f * 1200.0f) / 100.0f,
         false},
        {"less than a point higher: straight up, not a division by zero", {1000, 300}, 0.9, 0.0005, 1000, 12.0f, false},
        {"a fractional start truncates",
         {1000.7f, 300.4f},
         0.4,
         0.5,
         1000,
         std::sqrt(1199.0f * 1199.0f) / 100.0f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = DemoLavelScreen::planBirdFlight(c.p, c.u1, c.u2);
        // Whatever the draws, the flight ends at a height of 1500.
        EXPECT_EQ(f.target, Vec2(c.fx, 1500.0f));
        EXPECT_NEAR(f.seconds, c.seconds, 1e-3f);
        EXPECT_TRUE(std::isfinite(f.seconds));
        EXPECT_EQ(f.facesRight, c.facesRight);
    }
}

TEST_F(WorldLifeTest, AReleasedBirdFliesOffTheTopAndIsGoneItsNightSelfUnseen) {
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        IsNightView = night;
        openMap();
        pastRideIn();
        const Vec2 p(2000, 300);
        // The bird draws its skin and then its target from the 32-bit source: find a seed
        // whose flight is short, and replay it.
        DemoLavelScreen::BirdFlight plan{};
        uint32_t seed = 1;
        for (; seed < 500; ++seed) {
            seedAll(seed);
            // Throws away the draw that birdFly spends on the skin, so that the next two are the
            // ones it uses for the target.
            random32();
            // Dividing by 2 to the 32nd maps the draws into the range from 0 to just under 1. The
            // first declared takes the first draw, and this order must match birdFly's.
            double u1 = double(random32()) / 4294967296.0, u2 = double(random32()) / 4294967296.0;
            plan = DemoLavelScreen::planBirdFlight(p, u1, u2);
            // From a height of 300, a slope of 0 takes 12 seconds and a slope of 1 either way
            // about 19.2. A slope of 2 would already take about 32, so the limit keeps the two
            // shortest kinds.
            if (plan.seconds < 20.0f) break;
        }
        // The search has used up draws, so the source is set back. Anything random added between
        // here and birdFly would make the flight differ from the plan.
        seedAll(seed);
        map->birdFly(p);
        auto birds = releasedBirds();
        ASSERT_EQ(birds.size(), 1u);
        SkeletonAnimation* bird = birds[0];
        EXPECT_EQ(bird->getPosition(), p);
        EXPECT_FLOAT_EQ(bird->getScaleX(), plan.facesRight ? -0.7f : 0.7f);
        // At night the bird is released and flies just the same, but fully transparent.
        EXPECT_EQ(bird->getOpacity(), night ? 0 : 255);
        EXPECT_EQ(animationOf(bird), "fly");
        seconds(plan.seconds - 0.1);
        ASSERT_EQ(releasedBirds().size(), 1u);
        // A tenth of a second before the end the bird is still short of the top by a tenth of its
        // climb per second. For a 12-second flight that is 10 points, and 2 more allow for frame
        // rounding.
        EXPECT_NEAR(bird->getPositionY(), 1500.0f, 0.1f * (1500.0f - 300.0f) / plan.seconds + 2.0f);
        // Passes the planned end by a tenth of a second, by which time the bird must have been
        // removed from the layer.
        seconds(0.2);
        EXPECT_TRUE(releasedBirds().empty());
    }
}

// --- idle motions ----------------------------------------------------------------------------------------

TEST_F(WorldLifeTest, TheSceneryMovesOnItsOwn) {
    writePictures({{"d_dog_1.png", 60, 60},
                   {"d_dog_2.png", 60, 60},
                   {"d_house_3_hen_2_1.png", 60, 60},
                   {"d_house_3_hen_2_2.png", 60, 60},
                   {"d_house_1_number.png", 80, 60}});
    for (int k = 0; k <= 9; ++k) writePicture("d_house_1_num_" + std::to_string(k) + ".png", 20, 20);
    openMap();
    // Collects the lowest and highest value seen. The starting limits are reversed, so the first
    // value added sets both.
    struct Range {
        float lo = 1e9f, hi = -1e9f;
        void add(float v) { lo = std::min(lo, v), hi = std::max(hi, v); }
    };
    std::map<std::string, Range> ranges;
    std::set<std::string> pictures;
    bool duckFlipped = false;
    // The second child of slot 40 is a sprite whose picture steps through the digits.
    Node* digit = map->getSlot(40)->getChildren()[1];
    // Samples every frame for 19 seconds, so that slow motions reach both of their ends and
    // short-lived pictures are not missed.
    for (int f = 0; f < 19 * 60; ++f) {
        frames(1);
        ranges["balloon 66 y"].add(map->getSlot(66)->getPositionY());
        ranges["free balloon 3 y"].add(map->getFreeBalloon(3)->getPositionY());
        ranges["balloon 66 turn"].add(map->getSlot(66)->getRotation());
        ranges["duck 192 x"].add(map->getSlot(192)->getPositionX());
        ranges["swing turn"].add(map->getSlot(116)->getRotation());
        ranges["hot-air balloon y"].add(map->getSlot(87)->getPositionY());
        ranges["rope scale"].add(map->getSlot(88)->getScaleY());
        ranges["tree 1 breath"].add(map->getSlot(1)->getScaleY());
        ranges["tree2 135 turn"].add(map->getSlot(135)->getRotation());
        // Once the duck has been seen flipped this stays true, even after it turns back.
        duckFlipped = duckFlipped || map->getSlot(192)->isFlippedX();
        pictures.insert(map->getSlot(61)->getTextureName());
        pictures.insert(map->getSlot(92)->getTextureName());
        pictures.insert(static_cast<Sprite*>(digit)->getTextureName());
    }
    // 103 points, the lowest height of the balloons; they rise 1000 points from there.
    const float stand = 768.0f - 665.0f;
    EXPECT_NEAR(ranges["balloon 66 y"].lo, stand, 0.01f);
    EXPECT_NEAR(ranges["balloon 66 y"].hi, stand + 1000.0f, 20.0f);
    EXPECT_NEAR(ranges["free balloon 3 y"].hi, stand + 1000.0f, 20.0f);
    EXPECT_NEAR(ranges["balloon 66 turn"].lo, -5.0f, 0.1f);  // an even slot starts to the left
    EXPECT_NEAR(ranges["balloon 66 turn"].hi, 5.0f, 0.1f);
    // The width of the range is compared, not its ends, so the check does not depend on where the
    // duck stands.
    EXPECT_NEAR(ranges["duck 192 x"].hi - ranges["duck 192 x"].lo, 120.0f, 0.5f);
    EXPECT_TRUE(duckFlipped);
    EXPECT_NEAR(ranges["swing turn"].lo, -20.0f, 0.1f);
    EXPECT_NEAR(ranges["swing turn"].hi, 20.0f, 0.1f);
    EXPECT_NEAR(ranges["hot-air balloon y"].hi - ranges["hot-air balloon y"].lo, 10.0f, 0.2f);
    EXPECT_NEAR(ranges["rope scale"].hi, 1.05f, 0.001f);
    EXPECT_NEAR(ranges["tree 1 breath"].lo, 0.98f, 0.001f);
    EXPECT_NEAR(ranges["tree2 135 turn"].lo, -2.0f, 0.05f);
    EXPECT_NEAR(ranges["tree2 135 turn"].hi, 2.0f, 0.05f);
    for (const char* p : {"d_dog_2.png", "d_house_3_hen_2_2.png", "d_house_1_num_9.png", "d_house_1_num_5.png"})
        EXPECT_TRUE(pictures.count(p)) << p;

    // Clouds and the flock drift 13000 points in 150 s, even ones to the right first; a bird
    // faces its way (x scale -0.7 to the right).
    Sprite* cloud = nullptr;
    // Picks the first child at drawing order 14 with tag 0, an even cloud, which therefore drifts
    // to the right first.
    for (Node* c : map->getWorldLayer()->getChildren())
        if (c->getLocalZOrder() == 14 && c->getTag() == 0 && !cloud) cloud = static_cast<Sprite*>(c);
    ASSERT_NE(cloud, nullptr);
    const float cx = cloud->getPositionX();
    SkeletonAnimation* even = map->getFlockBird(0);
    SkeletonAnimation* odd = map->getFlockBird(1);
    const float ex = even->getPositionX(), ox = odd->getPositionX();
    // 13000 points in 150 seconds is about 86.7 a second, so 1.5 seconds give 130. Only some 20
    // seconds have passed since the map opened, so clouds and birds are still on their first
    // crossing.
    seconds(1.5);
    EXPECT_NEAR(cloud->getPositionX() - cx, 13000.0f / 150.0f * 1.5f, 1.0f);
    EXPECT_NEAR(even->getPositionX() - ex, 130.0f, 1.0f);
    EXPECT_NEAR(odd->getPositionX() - ox, -130.0f, 1.0f);
    EXPECT_FLOAT_EQ(even->getScaleX(), -0.7f);
    EXPECT_FLOAT_EQ(odd->getScaleX(), 0.7f);
}
