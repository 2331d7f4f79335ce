// The world map: how it is built, the greeting, scrolling with the arrows, the stored
// offset, the home button.
#include <eng/ParticleSystem.h>

#include <map>
#include <set>
#include <vector>

#include "WorldMapFixture.h"
#include "screens/MainScene.h"

using namespace eng;
using testing_support::WorldMapTest;

namespace {

// One spoken clip with the length it is expected to take; the next clip or the face switch is due
// when that time is over.
struct Clip {
    const char* file;
    double seconds;
};
// Each inner list is one greeting, spoken in order without gaps. The tests recognise a group by
// its first clip, so no two groups may begin with the same file.
const std::vector<std::vector<Clip>> kFirstVisitGroups = {
    {{"I am Tilko.mp3", 1.37}, {"I hope you will enjoy my company.mp3", 2.35}},
    {{"Lets start the ride and find a game for you.mp3", 3.14}},
    {{"Let us try a new game today.mp3", 2.47},
     {"Lets visit my amazing numbers world.mp3", 2.71},
     {"Lets go on ride and choose a game for you.mp3", 2.78}},
};
// A return visit speaks just one of these. Three of the files also occur in the first-visit
// groups, so a file name alone does not tell which kind of greeting was played.
const std::vector<Clip> kReturnClips = {
    {"Ta-Da I am glad to see you back..mp3", 2.4},     {"Lets go on ride and choose a game for you.mp3", 2.78},
    {"Let us try a new game today.mp3", 2.47},         {"Select the game you wish to enjoy.mp3", 2.81},
    {"Lets visit my amazing numbers world.mp3", 2.71}, {"Lets play and have fun.mp3", 1.99},
};
// Clips the map plays on its own at the start that are not part of the greeting.
const std::set<std::string> kRideInClips = {"scooter.mp3", "skateboard.mp3", "propeller.mp3", "Hello Kids.mp3"};

class WorldLayoutTest : public WorldMapTest {};
class WorldGreetingTest : public WorldMapTest {
protected:
    /// Greeting clips (after the hello) with their frames since the map started.
    std::vector<std::pair<std::string, long long>> greetingClips() const {
        std::vector<std::pair<std::string, long long>> out;
        long long start = mapStartFrame();
        for (auto& e : _events) {
            // Effects from before the map started, such as those of the title screen, are skipped.
            // The frame is cast to a signed type because the start frame is signed.
            if (e.ev != "effect" || (long long)e.frame < start) continue;
            std::string f = e.fields["file"];
            if (!kRideInClips.count(f)) out.push_back({f, (long long)e.frame - start});
        }
        return out;
    }
    /// Checks that the greeting played `group` from 1.19 s, each clip for its length, and
    /// that the mascot's everyday face shows once the last clip is over, not before.
    void expectGreeting(const std::vector<Clip>& group) {
        auto clips = greetingClips();
        ASSERT_EQ(clips.size(), group.size());
        // Adds up the expected start times. The three-clip group is due at 1.19, 3.66 and 6.37 s,
        // which is about frames 71, 220 and 382. The greeting must have run to its last clip
        // before this is called, or the size check above fails.
        double at = 1.19;
        for (size_t i = 0; i < group.size(); ++i) {
            EXPECT_EQ(clips[i].first, group[i].file);
            EXPECT_NEAR(double(clips[i].second), at * 60.0, 2.0) << group[i].file;
            at += group[i].seconds;
        }
        // The hello is left out of the clip list, so it is checked separately: once, about 0.1 s
        // after the map starts.
        EXPECT_NEAR(double(nthEffectFrame("Hello Kids.mp3", 0) - mapStartFrame()), 6.0, 1.0);
        EXPECT_EQ(effectsOf("Hello Kids.mp3"), 1u);
    }
    /// Runs the map to just before and just after the greeting's end and checks the face.
    void expectFaceSwitchAt(double seconds) {
        // Counts from the map's start, not from the call, so frames already run are subtracted.
        // For a greeting that ends at 4.33 s (frame 259.8) with 73 frames gone, it runs int(183.8)
        // = 183 frames to frame 256, and six more to frame 262, on the far side of the switch. The
        // call must come more than three frames before the end.
        long long now = (long long)Director::getInstance()->getTotalFrames() - mapStartFrame();
        frames(int(seconds * 60.0 - 3.0 - double(now)));
        EXPECT_EQ(slotAlpha(map->getMascot(), "m_1"), 0.0f);
        EXPECT_EQ(slotAlpha(map->getMascot(), "m_2"), 1.0f);
        frames(6);
        EXPECT_EQ(slotAlpha(map->getMascot(), "m_1"), 1.0f);
        EXPECT_EQ(slotAlpha(map->getMascot(), "m_2"), 0.0f);
    }
    // Begins at 1.19 and not at zero, so the result is the moment the greeting ends, counted from
    // the map's start, as expectFaceSwitchAt() wants it.
    static double lengthOf(const std::vector<Clip>& group) {
        double s = 1.19;
        for (auto& c : group) s += c.seconds;
        return s;
    }
};
class WorldScrollTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        // With one-second clips, even a ride-in sound started at 2.72 s is over by 3.72 s, before
        // arrowsIn() returns. Tests that count playing effects then do not pick up the ride-in.
        writeWav("scooter.mp3", 1.0);
        writeWav("skateboard.mp3", 1.0);
        writeWav("propeller.mp3", 1.0);
    }
    /// Holds an arrow down until the offset stops changing; returns the frames it moved.
    int holdArrowUntilItStops(Sprite* arrow) {
        // The finger is still down when this returns, so a caller can check the map at the end of
        // the world before it lifts.
        down(screenCentre(arrow).x, screenCentre(arrow).y);
        int moved = 0;
        float last = offset();
        // The limit only keeps a scroll that never stops from hanging the test; a full run takes
        // 1699 moving frames.
        for (int f = 0; f < 3000; ++f) {
            frames(1);
            // The first two frames may pass without movement, since the scroll need not begin on
            // the frame of the touch. After that, one frame without change counts as the end.
            if (offset() == last && f > 1) break;
            if (offset() != last) {
                // Each frame that moves has to move by exactly six points, so a shortened last
                // step would fail here.
                EXPECT_EQ(std::abs(offset() - last), 6.0f) << "frame " << f;
                ++moved;
            }
            last = offset();
        }
        return moved;
    }
    /// Slid-in arrows after the ride-in.
    void arrowsIn() { seconds(4.2); }
};
}  // namespace

// --- layout ------------------------------------------------------------------------------------

TEST_F(WorldLayoutTest, EverySlotStandsOnItsBottomEdgeInItsLayerAndOrder) {
    writeSlotPictures({43, 116, 131});
    RefPtr<Scene> scene(DemoLavelScreen::createScene());  // built, not yet running: no motion yet
    // The map is the scene's first child, and the cast relies on that without a check. The local
    // scene reference keeps the map alive, so it must not be released before the last use of the
    // map.
    map = static_cast<DemoLavelScreen*>(scene->getChildren().front());

    // Slot numbers start at 1 and index the table directly, so entry 0 is not looked at.
    for (int slot = 1; slot <= world::kSlotCount; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const world::SlotRow& row = world::kSlots[slot];
        Sprite* s = map->getSlot(slot);
        ASSERT_NE(s, nullptr);
        // The first 24 slots belong to the layer in front: it has z-order 10 and the mascot 9, so
        // the mascot rides behind them.
        EXPECT_EQ(s->getParent(), slot <= 24 ? map->getUpperLayer() : map->getWorldLayer());
        // The order is turned round, so a lower tag draws in front of a higher one: tag 1 gives
        // 199 and tag 160 gives 40.
        EXPECT_EQ(s->getLocalZOrder(), 200 - row.tag);
        EXPECT_EQ(s->getTag(), row.tag);
        EXPECT_EQ(s->getName(), row.name);
        EXPECT_FLOAT_EQ(s->getPositionX(), row.x + (row.edgeInset ? 88.0f : 0.0f));
        // The table measures y down from the top of a 768-point screen while the nodes count up
        // from the bottom: 583.688 in the table becomes 184.312.
        EXPECT_FLOAT_EQ(s->getPositionY(), 768.0f - row.yFromTop);
        // The swing hangs from its position; everything else stands on it.
        EXPECT_EQ(s->getAnchorPoint(), slot == 116 ? Vec2(0.5f, 1.0f) : Vec2(0.5f, 0.0f));
    }
    // A few rows of the table as the map must have them.
    EXPECT_FLOAT_EQ(map->getSlot(131)->getPositionX(), 10986.31f);
    EXPECT_EQ(map->getSlot(159)->getLocalZOrder(), 40);   // tag 160
    EXPECT_EQ(map->getSlot(191)->getLocalZOrder(), 105);  // the ducks draw as tag 95
    EXPECT_EQ(map->getSlot(43)->getTextureName(), "d_game_1_house_day.png");
    EXPECT_EQ(map->getSlot(16)->getName(), "light");
    EXPECT_EQ(map->getSlot(34)->getName(), "HouseClose");
    EXPECT_EQ(map->getSlot(52)->getName(), "HouseOpen");
    EXPECT_EQ(map->getSlot(48)->getName(), "FountainOff");
    // 13 ground tiles, 169 slots, 10 free balloons, 12 clouds, 12 birds; 24 slots in front.
    EXPECT_EQ(map->getWorldLayer()->getChildrenCount(), 13u + 169u + 10u + 12u + 12u);
    EXPECT_EQ(map->getUpperLayer()->getChildrenCount(), 24u);
}

// The rows the landscape is easiest to get wrong in: pictures used twice, rows out of x
// order, the odd heights, the balloon names, the shared tags of slot 159 and the ducks, the
// slots inset from the right edge. Written out here so that a slip in the table shows.
TEST_F(WorldLayoutTest, TheLandscapeHasTheseRowsAsTheWorldIsDrawn) {
    // Holds the values a slot must end up with. The x values already include the 88-point inset
    // where it applies, and name is empty for slots that carry none.
    struct Row {
        int slot;
        const char* picture;
        float x, yFromTop;
        int tag;
        const char* name;
    };
    const Row rows[] = {
        {1, "up_tree_1.png", 972.263f, 768.0f, 1, "tree"},
        {12, "up_tree_16.png", 8494.132f, 768.0f, 12, "tree"},
        {24, "light_off.png", 10117.477f, 768.0f, 24, "light"},
        {33, "game_9.png", 10815.518f, 728.284f, 33, "game"},
        {34, "d_house_1_day_1.png", 170.132f, 583.688f, 34, "HouseClose"},
        {44, "d_house_2_road.png", 796.121f, 768.0f, 44, ""},
        {48, "d_fountain_bg.png", 1281.385f, 662.695f, 48, "FountainOff"},
        {52, "d_house_2_1_day.png", 1822.717f, 567.9f, 52, "HouseOpen"},
        {70, "baloon_5_1.png", 3479.123f, 665.0f, 70, "5"},
        {87, "d_game_5_balloon.png", 5489.235f, 324.859f, 87, ""},
        {114, "d_game_8_trian_road.png", 7976.599f, 768.278f, 114, ""},
        {129, "d_house_6_road.png", 10423.484f, 605.34f, 129, ""},
        {131, "d_game_10_scooter.png", 10898.31f + 88.0f, 646.207f, 131, ""},
        {132, "d_game_10_bg.png", 10983.628f + 88.0f, 661.848f, 132, ""},
        {133, "d_tree_53.png", 10861.877f, 558.987f, 133, "tree"},
        {135, "d_tree_10.png", 1178.428f, 584.332f, 135, "tree2"},
        {159, "small_hill_8.png", 8077.417f, 544.428f, 160, ""},
        {160, "small_hill_9.png", 8794.538f, 544.428f, 160, ""},
        {177, "hill_14_day.png", 5703.861f, 544.428f, 177, ""},
        {190, "up_tree_1_6.png", 6386.895f, 743.871f, 190, "tree"},
        {191, "d_game_6_duck_1.png", 6989.649f, 663.414f, 95, ""},
        {192, "d_game_6_duck_2.png", 6854.719f, 652.446f, 95, ""},
        {193, "d_game_6_duck_3.png", 6944.018f, 661.466f, 95, ""},
    };
    // A sprite reports a texture name only if its picture exists, so a small file is written for
    // each row before the scene is built. The size does not matter to these checks.
    for (const Row& r : rows) writePicture(r.picture, 40, 40);
    RefPtr<Scene> scene(DemoLavelScreen::createScene());
    map = static_cast<DemoLavelScreen*>(scene->getChildren().front());
    for (const Row& r : rows) {
        SCOPED_TRACE("slot " + std::to_string(r.slot));
        Sprite* s = map->getSlot(r.slot);
        EXPECT_EQ(s->getTextureName(), r.picture);
        EXPECT_FLOAT_EQ(s->getPositionX(), r.x);
        EXPECT_FLOAT_EQ(s->getPositionY(), 768.0f - r.yFromTop);
        EXPECT_EQ(s->getTag(), r.tag);
        EXPECT_EQ(s->getLocalZOrder(), 200 - r.tag);
        EXPECT_EQ(s->getName(), r.name);
    }
}

TEST_F(WorldLayoutTest, LayersSkyButtonsAndGroundAreWhereThePhoneLayoutPutsThem) {
    RefPtr<Scene> scene(DemoLavelScreen::createScene());
    map = static_cast<DemoLavelScreen*>(scene->getChildren().front());

    EXPECT_FLOAT_EQ(map->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(map->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(map->getDaySky()->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(map->getNightSky()->getScaleX(), 1.25f);
    EXPECT_EQ(map->getNightSky()->getOpacity(), 0);
    EXPECT_EQ(map->getSunMoon()->getName(), "day");
    EXPECT_EQ(map->getSunMoon()->getPosition(), Vec2(871.782f, 641.184f));

    struct Z {
        Node* node;
        int z;
    };
    for (Z z :
         {Z{map->getDaySky(), 0}, Z{map->getHoldOverlay(), 1000}, Z{map->getHoldHint(), 1000},
          Z{map->getWorldLayer(), 0}, Z{map->getMascot(), 9}, Z{map->getUpperLayer(), 10}, Z{map->getNextArrow(), 500},
          Z{map->getBackArrow(), 500}, Z{map->getHomeButton(), 500}, Z{map->getTouchMarker(), -1}}) {
        EXPECT_EQ(z.node->getParent(), map);
        // The values form the drawing order: the mascot at 9 lies between the world at 0 and the
        // front layer at 10, the buttons lie above the landscape, and the hold overlay and its
        // hint cover the buttons.
        EXPECT_EQ(z.node->getLocalZOrder(), z.z);
    }
    EXPECT_FALSE(map->getHoldHint()->isVisible());
    EXPECT_FALSE(map->getHoldOverlay()->isVisible());
    EXPECT_EQ(map->getTouchMarker()->getPosition(), Vec2(500000, 500000));
    EXPECT_EQ(map->getWorldLayer()->getContentSize(), Size(11264, 768));
    EXPECT_EQ(map->getWorldLayer()->getAnchorPoint(), Vec2(0.0f, 0.5f));

    // Edge-anchored buttons move out by 2 x I5Width; the arrows wait below the screen.
    EXPECT_EQ(map->getNextArrow()->getPosition(), Vec2(952.461f + 88.0f, -120.0f));
    EXPECT_EQ(map->getBackArrow()->getPosition(), Vec2(71.539f - 88.0f, -120.0f));
    EXPECT_EQ(map->getHomeButton()->getPosition(), Vec2(63.0f - 88.0f, 695.0f));
    // An arrow that has nowhere to go is hidden through its opacity, not its visible flag, so the
    // tests read the opacity.
    EXPECT_EQ(map->getBackArrow()->getOpacity(), 0);  // at the left end
    EXPECT_EQ(map->getNextArrow()->getOpacity(), 255);

    // Ground tiles draw first on the world layer, 1023 points apart from -512.
    const auto& children = map->getWorldLayer()->getChildren();
    // Guards the indexing below, which reads up to children[13].
    ASSERT_GT(children.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(children[i]->getPosition(), Vec2(-512.0f + 1023.0f * float(i), 384.0f));
        EXPECT_EQ(children[i]->getLocalZOrder(), 0);
        EXPECT_EQ(children[i]->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    // The fourteenth child must not share the ground's z-order, which shows that the tiles end at
    // thirteen.
    EXPECT_NE(children[13]->getLocalZOrder(), 0);
}

TEST_F(WorldLayoutTest, BalloonsBoardFountainAndTrainCarryTheirExtras) {
    writeSlotPictures({40, 48, 113});
    RefPtr<Scene> scene(DemoLavelScreen::createScene());
    map = static_cast<DemoLavelScreen*>(scene->getChildren().front());

    for (int i = 0; i < 10; ++i) {
        Sprite* b = map->getFreeBalloon(i);
        // Ten balloons share five kinds, so each kind appears twice. Balloon 7 gives n = 3: it is
        // named "3", takes its x from slot 68 and has z-order 132.
        const int n = i % 5 + 1;
        EXPECT_EQ(b->getName(), std::to_string(n));
        EXPECT_EQ(b->getPosition(), Vec2(world::kSlots[65 + n].x, 103.0f));
        EXPECT_EQ(b->getLocalZOrder(), 134 - i % 5);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.42f);
        EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.0f));
    }
    for (int slot = 66; slot <= 70; ++slot) EXPECT_FLOAT_EQ(map->getSlot(slot)->getScaleY(), 0.42f);

    Sprite* board = map->getSlot(40);
    ASSERT_EQ(board->getChildrenCount(), 2u);
    EXPECT_EQ(static_cast<Sprite*>(board->getChildren()[0])->getTextureName(), "");  // no fixture picture
    EXPECT_EQ(board->getChildren()[1]->getLocalZOrder(), 1);
    EXPECT_EQ(board->getChildren()[1]->getPosition(), Vec2(60, 60));

    Sprite* fountain = map->getSlot(48);
    const Vec2 jetsAt[3] = {{220, 285}, {185, 238}, {260, 238}};
    // Stops the test before a missing child is indexed; the jets are expected in the order of
    // their file numbers.
    ASSERT_EQ(fountain->getChildrenCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The cast gives null if the child is not a particle system, and the assertion after it
        // ends the test before the pointer is used.
        auto* jet = dynamic_cast<ParticleSystem*>(fountain->getChildren()[i]);
        ASSERT_NE(jet, nullptr);
        EXPECT_EQ(jet->getFile(), "Fountain" + std::to_string(i + 1) + ".plist");
        EXPECT_EQ(jet->getPosition(), jetsAt[i]);
        EXPECT_EQ(jet->getPositionType(), ParticleSystem::PositionType::RELATIVE);
        EXPECT_FALSE(jet->isVisible());
    }
    Sprite* train = map->getSlot(113);
    ASSERT_EQ(train->getChildrenCount(), 1u);
    auto* smoke = dynamic_cast<ParticleSystem*>(train->getChildren()[0]);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getFile(), "TrainSmoke.plist");
    EXPECT_EQ(smoke->getLocalZOrder(), -1);
    EXPECT_EQ(smoke->getPosition(), Vec2(110, 330));
}

// --- greeting ----------------------------------------------------------------------------------

TEST_F(WorldGreetingTest, FromTheTitleScreenTheHelloComesFirstAndAFirstVisitGroupFollows) {
    // The play button needs a picture so that it has an area the tap can hit.
    writePictures({{"btn_play.png", 200, 100}});
    launch();
    tap(516, 162);  // the title screen's play button
    seconds(0.2);
    // Makes sure that a map has started, because the clip times below are counted from its first
    // frame.
    ASSERT_GE(mapStartFrame(), 0);
    map = static_cast<DemoLavelScreen*>(gameLayer());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(events("scene").back().fields["transition"], "fade");
    // The flag marks an arrival from the title screen. The map clears it on opening, so the next
    // map greets the child as a return visit.
    EXPECT_FALSE(FlagForWorld);

    // Runs past 9.15 s, the end of the longest group, since it is not known beforehand which group
    // will be spoken.
    seconds(9.5);
    auto clips = greetingClips();
    ASSERT_FALSE(clips.empty());
    const std::vector<Clip>* group = nullptr;
    for (auto& g : kFirstVisitGroups)
        if (clips[0].first == g[0].file) group = &g;
    ASSERT_NE(group, nullptr) << clips[0].first;
    expectGreeting(*group);
    EXPECT_EQ(slotAlpha(map->getMascot(), "m_1"), 1.0f);
}

TEST_F(WorldGreetingTest, EachGroupAndEachReturnClipIsSpokenInFullThenTheFaceSwitches) {
    struct Case {
        bool fromTitle;
        const std::vector<std::vector<Clip>> choices;
    };
    std::vector<std::vector<Clip>> returns;
    // Each return clip becomes a group of one, so both kinds of visit go through the same checks.
    for (const Clip& c : kReturnClips) returns.push_back({c});
    for (const Case& c : {Case{true, kFirstVisitGroups}, Case{false, returns}}) {
        std::set<size_t> seen;
        // The choice depends on the seed, so seeds are tried until each choice has come up once.
        // If 59 seeds are not enough, the count after the loop reports it.
        for (uint32_t seed = 1; seed < 60 && seen.size() < c.choices.size(); ++seed) {
            seedAll(seed);
            // Has to be set before each opening, because the map clears it.
            FlagForWorld = c.fromTitle;
            clearEvents();
            openMap();
            EXPECT_FALSE(FlagForWorld);
            // The greeting is due at 1.19 s, or frame 71.4: nothing may be heard at frame 70, and
            // three frames later exactly one clip has started. The shortest clip lasts 1.37 s, so
            // a second one cannot have begun.
            frames(70);  // just before the greeting starts
            EXPECT_TRUE(greetingClips().empty());
            frames(3);
            auto clips = greetingClips();
            ASSERT_EQ(clips.size(), 1u);
            for (size_t i = 0; i < c.choices.size(); ++i) {
                if (clips[0].first != c.choices[i][0].file || seen.count(i)) continue;
                SCOPED_TRACE(clips[0].first);
                seen.insert(i);
                // The order matters: this call runs the map to the end of the greeting, and only
                // then does the log hold all the clips that expectGreeting() looks for.
                expectFaceSwitchAt(lengthOf(c.choices[i]));
                expectGreeting(c.choices[i]);
            }
        }
        EXPECT_EQ(seen.size(), c.choices.size()) << (c.fromTitle ? "first visit" : "return");
    }
}

TEST_F(WorldGreetingTest, EveryTouchDuringTheRideInIsIgnored) {
    writeSlotPictures({43});
    openMap();
    seconds(0.5);
    // Touches the sky switch, a game's slot, the home button and the mascot, each of which could
    // leave one of the traces checked below.
    for (Vec2 p : {screenCentre(map->getSunMoon()), slotCentre(43), screenCentre(map->getHomeButton()),
                   screenCentre(map->getMascot())}) {
        down(p.x, p.y);
        seconds(0.3);
        up(p.x, p.y);
        frames(1);
    }
    seconds(0.5);
    // Guards the test itself: the ride-in ends at 3 s, and a touch made later would be answered
    // rightly. The four touches and both waits add up to about 2.3 s.
    ASSERT_LT(Director::getInstance()->getTotalTime(), 3.0);
    for (auto& e : events("effect")) EXPECT_NE(e.fields["file"], "btn.mp3");
    EXPECT_EQ(effectsOf("1_number_write.mp3"), 0u);
    EXPECT_EQ(effectsOf("sun_to_moon.mp3"), 0u);
    EXPECT_EQ(WhichGameMiniGame, 0);
    EXPECT_EQ(map->getSunMoon()->getName(), "day");
    EXPECT_EQ(map->getSlot(43)->getOpacity(), 255);
    EXPECT_FALSE(map->getHoldHint()->isVisible());
    EXPECT_EQ(map->getMascot()->getNumberOfRunningActions(), 1u);  // still riding in, not parked

    pastRideIn();
    tapSlot(43);  // the same touch answers once the ride is in
    EXPECT_EQ(effectsOf("1_number_write.mp3"), 1u);
}

// --- scrolling ---------------------------------------------------------------------------------

TEST_F(WorldScrollTest, RightArrowRunsToTheEndAndTheLeftArrowBackToExactlyZero) {
    openMap();
    arrowsIn();
    EXPECT_FLOAT_EQ(map->getNextArrow()->getPositionY(), 248.0f);
    EXPECT_EQ(map->getBackArrow()->getOpacity(), 0);

    int moved = holdArrowUntilItStops(map->getNextArrow());
    // The range of 10194 points divides evenly into 1699 steps of six, so no step has to be cut
    // short at the end.
    EXPECT_EQ(moved, 10194 / 6);
    // An exact comparison is sound here because whole numbers of this size are held by a float
    // without rounding.
    EXPECT_EQ(offset(), -10194.0f);
    EXPECT_EQ(worldLastPos, Vec2(-10194.0f, 0.0f));
    // The front layer has to follow the world layer point for point, or its slots would drift away
    // from the landscape.
    EXPECT_EQ(map->getUpperLayer()->getPositionX(), -10194.0f);
    EXPECT_EQ(map->getNextArrow()->getOpacity(), 0);
    EXPECT_EQ(map->getBackArrow()->getOpacity(), 255);
    // Reaching the end parks the ride and silences it, though the finger is still down.
    frames(2);
    EXPECT_TRUE(AudioEngine::getInstance()->getPlayingEffects().empty());
    const std::string parked = animationOf(map->getMascot());
    EXPECT_TRUE(parked == "scooter2" || parked == "skateboard2" || parked == "heli3") << parked;
    up(100, 100);
    frames(2);

    // A hidden arrow cannot be pressed.
    tapAt(screenCentre(map->getNextArrow()));
    EXPECT_EQ(offset(), -10194.0f);

    moved = holdArrowUntilItStops(map->getBackArrow());
    EXPECT_EQ(moved, 10194 / 6);
    EXPECT_EQ(offset(), 0.0f);
    EXPECT_EQ(worldLastPos, Vec2(0.0f, 0.0f));
    EXPECT_EQ(map->getUpperLayer()->getPositionX(), 0.0f);
    EXPECT_EQ(map->getBackArrow()->getOpacity(), 0);
    EXPECT_EQ(map->getNextArrow()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(map->getMascot()->getScaleX(), -0.3f);  // still facing left
}

TEST_F(WorldScrollTest, SwitchingArrowsMovesSixPointsAFrameTheOtherWay) {
    // Starts in the middle of the world so that both arrows are shown and there is room to scroll
    // either way.
    worldLastPos = Vec2(-600, 0);
    openMap();
    arrowsIn();
    tapAt(screenCentre(map->getNextArrow()));
    const float afterRight = offset();
    EXPECT_LT(afterRight, -600.0f);
    down(screenCentre(map->getBackArrow()).x, screenCentre(map->getBackArrow()).y);
    frames(1);
    // Read one frame after the touch, so that the start of the movement does not count. Ten
    // further frames at six points make the 60.
    const float a = offset();
    frames(10);
    EXPECT_EQ(offset() - a, 60.0f);
    up(0, 0);
}

TEST_F(WorldScrollTest, LiftingOrCancellingAnywhereStopsTheScrollAndParksTheRide) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancel" : "up");
        // The stored offset outlives a map, so the second pass would otherwise open where the
        // first one stopped.
        worldLastPos = Vec2(0, 0);
        clearEvents();
        openMap();
        arrowsIn();
        Vec2 arrow = screenCentre(map->getNextArrow());
        down(arrow.x, arrow.y);
        seconds(1.0);
        EXPECT_EQ(AudioEngine::getInstance()->getPlayingEffects().size(), 1u);  // the ride sound
        if (cancelled)
            cancel(300, 500);
        else
            up(300, 500);  // far from the arrow
        frames(1);
        const float stopped = offset();
        // One second is 60 frames, or about 360 points, so 300 leaves some room for the start.
        EXPECT_LT(stopped, -300.0f);
        // A scroll that was still running would move another 180 points in this time.
        frames(30);
        EXPECT_EQ(offset(), stopped);
        EXPECT_EQ(worldLastPos.x, stopped);
        EXPECT_TRUE(AudioEngine::getInstance()->getPlayingEffects().empty());
        const std::string parked = animationOf(map->getMascot());
        EXPECT_TRUE(parked == "scooter2" || parked == "skateboard2" || parked == "heli3") << parked;
    }
}

TEST_F(WorldScrollTest, TheNextMapOpensAtTheOffsetTheChildLeft) {
    openMap();
    arrowsIn();
    Vec2 arrow = screenCentre(map->getNextArrow());
    down(arrow.x, arrow.y);
    frames(100);
    up(arrow.x, arrow.y);
    frames(1);
    const float left = offset();
    // Makes sure the child really moved, 100 frames being about 600 points; with an offset near
    // zero the comparison below would prove little.
    ASSERT_LT(left, -500.0f);

    clearEvents();
    openMap();  // as a game's close control builds it
    EXPECT_EQ(offset(), left);
    EXPECT_EQ(map->getUpperLayer()->getPositionX(), left);
    EXPECT_EQ(map->getBackArrow()->getOpacity(), 255);
    seconds(4.0);
    std::set<std::string> returnFiles;
    for (const Clip& c : kReturnClips) returnFiles.insert(c.file);
    size_t returnClips = 0;
    // Each effect adds one if its file is a return clip and zero otherwise. Within four seconds
    // the three-clip first-visit group would give two and the other groups none, so a total of one
    // points to a return greeting.
    for (auto& e : events("effect")) returnClips += returnFiles.count(e.fields["file"].get<std::string>());
    EXPECT_EQ(returnClips, 1u);
}

// --- home --------------------------------------------------------------------------------------

TEST_F(WorldScrollTest, HomeOpensTheTitleScreenOnlyAfterThreeSecondsOfHolding) {
    openMap();
    pastRideIn();
    Vec2 home = screenCentre(map->getHomeButton());
    down(home.x, home.y);
    frames(1);
    EXPECT_EQ(effectsOf("btn.mp3"), 1u);
    EXPECT_FLOAT_EQ(map->getHomeButton()->getScaleX(), 0.7f);
    EXPECT_TRUE(map->getHoldHint()->isVisible());
    EXPECT_TRUE(map->getHoldOverlay()->isVisible());
    // Stops just short of the three seconds, and the extra second after the lift shows that the
    // hold does not go on counting without the finger.
    seconds(2.9);
    up(home.x, home.y);
    frames(1);
    EXPECT_FLOAT_EQ(map->getHomeButton()->getScaleX(), 1.0f);
    EXPECT_FALSE(map->getHoldHint()->isVisible());
    EXPECT_FALSE(map->getHoldOverlay()->isVisible());
    seconds(1.0);
    EXPECT_STREQ(Director::getInstance()->getRunningScene()->getGameLayerName(), "DemoLavelScreen");

    clearEvents();
    down(home.x, home.y);
    seconds(3.0);
    // Two frames of slack let the scene change come through. The finger is still down, so the
    // title screen opens without waiting for the lift.
    frames(2);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "MainScene");
    EXPECT_EQ(scenes[0].fields["transition"], "none");
    EXPECT_EQ(events("effects_stop_all").size(), 1u);
    auto textures = events("textures");
    // The order of the two entries counts as well: the full removal comes before the removal of
    // unused textures.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].fields["op"], "remove_all");
    EXPECT_EQ(textures[1].fields["op"], "remove_unused");
}
