// Object counting: the layout of the objects on the airship, the count's range growing with
// the puzzles played, the four tiles, their fly-in, wrong and right answers with their
// timings, and the overlay's next and home.
#include <eng/ParticleSystem.h>

#include <algorithm>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/GameRegistry.h"
#include "core/MiniGameFrame.h"
#include "games/ObjectCountingScene.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// Plays the counting game through real touches and simulated time, then checks sprites, global
// counters and the recorded events. The two static choices, where the objects stand and which
// numbers the tiles show, are tested first without a scene. The other tests call startPuzzle, move
// to a moment with playUntil, tap a tile found by slotOf and compare clip frames with the expected
// seconds. Times count from the start of the puzzle: the tiles have landed by 1.3 s and the
// opening clip ends at about 2.14 s, so a tap at 2.5 s meets a puzzle that is ready.
const char* const kOpening = "5_co_Lets count the objects.mp3";

// Supplies the pictures, clips and particle files the scene reads, and the helpers that start a
// puzzle, find a tile by its answer and count the encouragements.
class ObjectCountingTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        for (int k = 1; k <= 20; ++k) {
            std::string n = std::to_string(k);
            writePicture("select_number_" + n + ".png", 88, 88);
            writePicture("counting_objects_" + n + ".png", 40, 40);
            // Six seconds is longer than the cuts measured below, such as 2.04 s and 2.66 s, so a
            // stop at those times comes from the scene and not from the end of the file.
            writeWav(n + ".mp3", 6.0);
            writeWav(n + "_1.mp3", 6.0);
        }
        for (const char* f : {"btn_next.png", "btn_home.png", "btn_close.png"}) writePicture(f, 100, 100);
        writePicture("overlay.png", 1024, 768);
        writePicture("bg_well_done.png", 500, 400);
        writePicture("counting_object_airship_fire_1.png", 70, 46);
        writePicture("counting_object_airship_fire_2.png", 70, 46);
        for (const char* clip : {kOpening, "all_complete.mp3"}) writeWav(clip, 6.0);
        for (int k = 1; k <= 5; ++k) writeWav("negative_" + std::to_string(k) + ".mp3", 6.0);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        WhichGameMiniGame = 5;
    }

    // Sets the counter before the scene is built, because the scene reads it to pick the range of
    // the count and then adds one. The same counter and seed give the same puzzle, which lets
    // tests search for a seed with the layout they need.
    void startPuzzle(int tapToCount = 1, uint32_t seed = 1) {
        TapToCount = tapToCount;
        game = startScene<ObjectCountingScene>(seed);
        ASSERT_NE(game, nullptr);
    }
    // Returns the first slot, 1 to 4, whose tile is the right one or a wrong one, and 0 if there
    // is none. A tile's tag is the number it shows. With one right tile among four, slotOf(false)
    // gives 1, or 2 when the right tile is in slot 1.
    int slotOf(bool right) const {
        for (int k = 1; k <= 4; ++k)
            if ((game->getTile(k)->getTag() == game->getCount()) == right) return k;
        return 0;
    }
    void tapTile(int slot) { tapAt(screenCentre(game->getTile(slot))); }
    /// Runs until `seconds` after the start of the puzzle.
    void playUntil(double s) { seconds(s - sinceStart()); }
    size_t encouragements() const {
        size_t c = 0;
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test; each match adds 1.
        for (const Played& p : played()) c += p.file.rfind("negative_", 0) == 0;
        return c;
    }

    // Set by startPuzzle, and pointed at the new scene by each further call.
    ObjectCountingScene* game = nullptr;
};
}  // namespace

TEST(ObjectLayout, EveryCountStandsItsObjectsApartOnTheHull) {
    for (int count = 1; count <= 20; ++count) {
        SCOPED_TRACE(count);
        std::vector<Vec2> points = ObjectCountingScene::objectLayout(count);
        ASSERT_EQ(int(points.size()), count);
        std::set<std::pair<float, float>> distinct;
        for (Vec2 p : points) {
            // A set drops repeated points, so its size equals the count only if no two objects
            // share a place.
            distinct.insert({p.x, p.y});
            EXPECT_GE(p.x, 230.0f);
            EXPECT_LE(p.x, 540.0f);
            EXPECT_GE(p.y, 245.0f);
            EXPECT_LE(p.y, 470.0f);
        }
        EXPECT_EQ(int(distinct.size()), count);
    }
    // Counts outside 1 to 20 give an empty list, not a clamped one.
    EXPECT_TRUE(ObjectCountingScene::objectLayout(0).empty());
    EXPECT_TRUE(ObjectCountingScene::objectLayout(21).empty());
    // Objects are numbered along the rows, top row first, left to right.
    const struct {
        int count, object;
        Vec2 at;
    } anchors[] = {
        {1, 1, {373.735f, 261.300f}},  {2, 2, {319.538f, 362.030f}},   {3, 3, {278.592f, 261.400f}},
        {5, 3, {382.435f, 333.575f}},  {7, 4, {253.242f, 271.096f}},   {11, 3, {302.358f, 388.209f}},
        {13, 2, {384.653f, 449.344f}}, {13, 10, {258.589f, 268.867f}}, {13, 13, {516.715f, 268.867f}},
        {19, 4, {274.624f, 413.208f}}, {20, 1, {251.4f, 441.165f}},    {20, 20, {520.516f, 256.2f}},
    };
    // Objects are numbered from 1 and the list from 0. With 13 objects, numbers 10 and 13 have the
    // same height, 268.867, while x grows from 258.589 to 516.715: they are in one row.
    for (auto& a : anchors) {
        Vec2 p = ObjectCountingScene::objectLayout(a.count)[size_t(a.object - 1)];
        EXPECT_NEAR(p.x, a.at.x, 1e-3) << a.count << "/" << a.object;
        EXPECT_NEAR(p.y, a.at.y, 1e-3) << a.count << "/" << a.object;
    }
}

TEST(ObjectTiles, FourDifferentNumbersWithTheCountExactlyOnceInAnySlot) {
    seedAll(11);
    std::set<int> slots;
    for (int round = 0; round < 400; ++round) {
        // Runs through 1 to 20 again and again, so 400 rounds try each count 20 times.
        int count = 1 + round % 20;
        std::array<int, 4> tiles = ObjectCountingScene::chooseTiles(count);
        EXPECT_EQ(std::set<int>(tiles.begin(), tiles.end()).size(), 4u);
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), count), 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(tiles[size_t(k)], 1);
            EXPECT_LE(tiles[size_t(k)], 20);
            if (tiles[size_t(k)] == count) slots.insert(k);
        }
    }
    // Over all rounds the right number must have stood in each of the four places.
    EXPECT_EQ(slots.size(), 4u);
}

TEST_F(ObjectCountingTest, TheCountGrowsWithThePuzzlesPlayedSinceLaunch) {
    // The pairs lie on both sides of each step: 9 still gives at most 5 and 10 gives 10; 19 still
    // gives 10 and 20 gives 20.
    const struct { int tapToCount, largest; } cases[] = {{1, 5}, {9, 5}, {10, 10}, {19, 10}, {20, 20}, {57, 20}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.tapToCount);
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 120; ++seed) {
            startPuzzle(c.tapToCount, seed);
            EXPECT_EQ(TapToCount, c.tapToCount + 1);
            int n = game->getCount();
            seen.insert(n);
            // The same numbers return many times in 120 seeds, so a count of exactly one relies on
            // each start beginning with an empty event log.
            EXPECT_EQ(count("log", "text", "WhichObject Generate:" + std::to_string(n)), 1u);
            ASSERT_EQ(int(game->getObjects().size()), n);
        }
        // The set is sorted, so its ends are the smallest and largest counts seen: both ends of
        // the range must really occur.
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), c.largest);
    }
}

TEST_F(ObjectCountingTest, BuildsTheAirshipWithItsObjectsAndTheBalloonWithTheMascot) {
    startPuzzle(25, 4);
    int n = game->getCount();
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "5_co_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);
    std::vector<Vec2> points = ObjectCountingScene::objectLayout(n);
    for (int i = 1; i <= n; ++i) {
        Sprite* object = game->getObjects()[size_t(i - 1)];
        EXPECT_EQ(object->getParent(), game->getAirshipLayer());
        EXPECT_EQ(object->getTextureName(), "counting_objects_" + std::to_string(n) + ".png");
        EXPECT_EQ(object->getPosition(), points[size_t(i - 1)]);
        // The anchor is at the middle of the bottom edge, so a layout point is where an object
        // stands, not its centre.
        EXPECT_EQ(object->getAnchorPoint(), Vec2(0.5f, 0.0f));
        EXPECT_EQ(object->getTag(), i);
    }
    SkeletonAnimation* mascot = game->getMascot();
    EXPECT_EQ(mascot->getParent(), game->getBalloonLayer());
    EXPECT_EQ(mascot->getPosition(), Vec2(892, 271));
    EXPECT_FLOAT_EQ(mascot->getScale(), 0.2f);
    EXPECT_EQ(animationOf(mascot), "talk");
    EXPECT_EQ(Close14, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
    EXPECT_EQ(game->getOverlay()->getPosition(), Vec2(frame::kParkedX, 0));
    EXPECT_EQ(game->getOverlay()->getLocalZOrder(), 150);
    EXPECT_EQ(game->getNextButton()->getPosition(), Vec2(416, 340));
    EXPECT_EQ(game->getHomeButton()->getPosition(), Vec2(614, 340));
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    for (int k = 1; k <= 4; ++k) {
        // Tiles begin shrunk to nothing inside the basket; the fly-in grows and moves them.
        EXPECT_EQ(game->getTile(k)->getScale(), 0.0f);
        EXPECT_EQ(game->getTile(k)->getPosition(), ObjectCountingScene::kBasket);
        EXPECT_EQ(game->getTile(k)->getTextureName(),
                  "select_number_" + std::to_string(game->getTile(k)->getTag()) + ".png");
    }

    // The opening clip for 2.04 s with the mascot talking; the airship and balloon drift by 20.
    playUntil(3.0);
    // The clip starts at 0.1 s and is cut 2.04 s later, so by 3.0 s the mascot is already still.
    // The same moment is the far end of the drift, which is back at 0 by 6.0 s.
    Played opening = firstPlayed(kOpening);
    EXPECT_NEAR(opening.frame - t0, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(opening.id) - opening.frame, framesOf(2.04), 2);
    EXPECT_EQ(animationOf(mascot), "still_1");
    EXPECT_NEAR(game->getAirshipLayer()->getPositionX(), 20.0f, 0.5f);
    EXPECT_NEAR(game->getBalloonLayer()->getPositionY(), 20.0f, 0.5f);
    playUntil(6.0);
    EXPECT_NEAR(game->getAirshipLayer()->getPositionX(), 0.0f, 0.5f);
    EXPECT_NEAR(game->getBalloonLayer()->getPositionY(), 0.0f, 0.5f);
}

TEST_F(ObjectCountingTest, TilesFlyOutOneAfterTheOtherAndTakeNoTapOnTheWay) {
    startPuzzle();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Slot k waits 0.2 s times k and then flies for 0.5 s, so this is the middle of its
        // flight: 0.45 s for slot 1 and 1.05 s for slot 4.
        playUntil(0.2 * k + 0.25);
        Sprite* tile = game->getTile(k);
        EXPECT_GT(tile->getScale(), 0.0f);
        EXPECT_LT(tile->getScale(), 1.0f);
        tapTile(k);  // still flying: nothing, the right tile neither
        EXPECT_EQ(count("effect", "file", "btn.mp3"), 0u);
    }
    // The last tile lands at 0.8 + 0.5 = 1.3 s.
    playUntil(1.35);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(game->getTile(k)->getPosition(), ObjectCountingScene::kTilePlaces[k - 1]);
        EXPECT_FLOAT_EQ(game->getTile(k)->getScale(), 1.0f);
        EXPECT_EQ(game->getTile(k)->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ObjectCountingTest, DuringTheOpeningClipAWrongTileDoesNothingAndTheRightOneIsTaken) {
    startPuzzle(1, 2);
    // All tiles have landed by now, but the opening clip runs on to about 2.14 s.
    playUntil(1.5);
    tapTile(slotOf(false));
    EXPECT_EQ(encouragements(), 0u);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 0u);
    EXPECT_EQ(animationOf(game->getMascot()), "talk");
    tapTile(slotOf(true));
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    // Opacity 250 is the mark of the chosen tile, and other tests use it to tell that a tap was
    // taken.
    EXPECT_EQ(game->getTile(slotOf(true))->getOpacity(), 250);
    seconds(0.2);
    EXPECT_EQ(count("effect", "file", std::to_string(game->getCount()) + ".mp3"), 1u);
}

TEST_F(ObjectCountingTest, AWrongTileSaysNoAndAnotherWrongTapWaitsForTheEncouragement) {
    startPuzzle(1, 3);
    playUntil(2.5);
    int wrong = slotOf(false);
    long long at = frameNow();  // the frame the touch is handled in
    tapTile(wrong);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    EXPECT_EQ(animationOf(game->getMascot()), "no");
    const auto& queue = game->getMascot()->getQueue(0);
    ASSERT_EQ(queue.size(), 1u);
    std::string after = queue.front().getAnimationName();
    // The comparison is alphabetical, and "still_10" would also sort between the two names; the
    // length of 7 keeps it out.
    EXPECT_TRUE(after >= "still_1" && after <= "still_5" && after.size() == 7) << after;
    EXPECT_TRUE(queue.front().getLoop());
    EXPECT_GT(game->getTile(wrong)->getNumberOfRunningActions(), 0u);  // its pulse

    // Another wrong tile while the encouragement's sequence runs: nothing.
    seconds(1.0);
    int other = 0;
    // Three of the four tiles are wrong, so there is a second wrong one besides the first.
    for (int k = 1; k <= 4; ++k)
        if (k != wrong && game->getTile(k)->getTag() != game->getCount()) other = k;
    tapTile(other);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    // Three seconds have now passed since the first tap. The encouragement began at 0.1 s and was
    // cut at 2.76 s, so the tap at 1.0 s fell inside it and the next one comes after it.
    seconds(2.0);
    Played clip = firstPlayed("negative_");
    EXPECT_NEAR(clip.frame - at, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(clip.id) - clip.frame, framesOf(2.66), 2);
    EXPECT_EQ(encouragements(), 1u);
    // Once it is over the next wrong tap is answered.
    tapTile(other);
    EXPECT_EQ(encouragements(), 1u);  // said 0.1 s from now
    seconds(0.2);
    EXPECT_EQ(encouragements(), 2u);
    // Building the puzzle took the counter from 1 to 2; wrong answers leave it alone.
    EXPECT_EQ(TapToCount, 2);
}

TEST_F(ObjectCountingTest, TheRightTileSaysTheCountWithItsObjectsAndBringsTheOverlayAt3Seconds) {
    startPuzzle(30, 6);
    int n = game->getCount(), right = slotOf(true);
    playUntil(2.5);
    long long at = frameNow();  // the frame the touch is handled in
    tapTile(right);
    EXPECT_EQ(count("textures", "op", "remove_unused"), 2u);  // the unused ones, then the engine's cached data
    EXPECT_EQ(count("textures", "op", "remove_all"), 0u);
    Sprite* chosen = game->getTile(right);
    EXPECT_EQ(chosen->getOpacity(), 250);
    EXPECT_FALSE(chosen->isVisible());
    EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
    EXPECT_EQ(animationOf(game->getMascot()), "talk");
    EXPECT_EQ(particlesOf<ParticleSystemQuad>(game, "GameComplete2.plist").size(), 1u);

    // The other tiles go back into the basket, starting 0.1 s times the chosen slot later.
    seconds(0.1 * right + 0.55);
    for (int k = 1; k <= 4; ++k) {
        if (k == right) continue;
        EXPECT_EQ(game->getTile(k)->getScale(), 0.0f) << k;
        EXPECT_EQ(game->getTile(k)->getPosition(), ObjectCountingScene::kBasket) << k;
        // Taps the empty place where the tile stood; the single btn.mp3 counted at the end shows
        // that nothing answered.
        tapAt(game->getAirshipLayer()->convertToWorldSpace(ObjectCountingScene::kTilePlaces[k - 1]));
    }
    // Before the overlay is in its buttons do nothing.
    tapAt(game->convertToWorldSpace(game->getNextButton()->getPosition()));
    // The one scene event is the start of this puzzle.
    EXPECT_EQ(events("scene").size(), 1u);

    // The overlay is due 3 s after the tap, so it is checked at 2.9 s and again at 3.05 s.
    playUntil(2.5 + 2.9);
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
    seconds(0.15);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));
    seconds(1.0);

    // Both tables are indexed by the count itself. The first gives the wait between the number
    // clip and the object clip, the second how long the object clip plays.
    float number = ObjectCountSundDurationNO[n], object = ObjectCountSundDurationObj[n];
    Played said = firstPlayed(std::to_string(n) + ".mp3", at);
    Played named = firstPlayed(std::to_string(n) + "_1.mp3", at);
    EXPECT_NEAR(said.frame - at, 0, 2);
    EXPECT_NEAR(named.frame - said.frame, framesOf(number), 2);
    EXPECT_NEAR(stopFrame(named.id) - named.frame, framesOf(object), 2);
    EXPECT_NEAR(firstPlayed("all_complete.mp3", at).frame - at, framesOf(2.3), 2);
    EXPECT_EQ(encouragements(), 0u);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");
}

// A wrong tile still pulsing when the right one is tapped goes back into the basket with
// the others and stays there, shrunk away.
TEST_F(ObjectCountingTest, AWrongTileStillPulsingGoesBackIntoTheBasketWithTheOthers) {
    // The wrong tile is in slot 2 when the right one is in slot 1, and in slot 1 otherwise, so it
    // is tried on both sides of the chosen tile.
    for (int rightSlot : {1, 2}) {
        SCOPED_TRACE(rightSlot);
        uint32_t seed = 1;
        // Tries seeds 1, 2, 3 and so on until the right tile falls in the wanted slot.
        do startPuzzle(1, seed++);
        while (slotOf(true) != rightSlot);
        playUntil(2.5);
        int wrong = slotOf(false);
        tapTile(wrong);
        // The encouragement is said 0.1 s after a wrong tap, so the right tap one frame later
        // arrives before it, while the pulse still runs.
        ASSERT_EQ(encouragements(), 0u);
        ASSERT_GT(game->getTile(wrong)->getNumberOfRunningActions(), 0u);  // its pulse
        frames(1);
        tapTile(rightSlot);
        ASSERT_EQ(game->getTile(rightSlot)->getOpacity(), 250);
        // Long enough for the return to end and for a leftover pulse to show itself by changing
        // the scale again.
        seconds(1.5);
        for (int k = 1; k <= 4; ++k) {
            if (k == rightSlot) continue;
            EXPECT_EQ(game->getTile(k)->getScale(), 0.0f) << k;
            EXPECT_EQ(game->getTile(k)->getPosition(), ObjectCountingScene::kBasket) << k;
        }
    }
}

TEST_F(ObjectCountingTest, TilesStillFlyingOutWhenTheRightOneIsChosenEndBackInTheBasket) {
    // The right tile in slot 1 lands 0.7 s after the start (0.2 s wait, 0.5 s flight) and is
    // tapped as it lands: the tiles of slots 2 to 4 are still on their way out.
    uint32_t seed = 1;
    do startPuzzle(1, seed++);
    while (slotOf(true) != 1);
    // Goes close to the landing, then steps single frames until the tile is at rest, because a
    // tile in flight takes no tap.
    playUntil(0.7);
    while (game->getTile(1)->getNumberOfRunningActions() > 0) frames(1);
    ASSERT_GT(game->getTile(4)->getNumberOfRunningActions(), 0u);
    tapTile(1);
    ASSERT_EQ(game->getTile(1)->getOpacity(), 250);
    // Ends at about 2.2 s, well after 1.3 s, when slot 4 would have landed; an outward flight left
    // running would have put its tile on the airship by then.
    seconds(1.5);
    for (int k = 2; k <= 4; ++k) {
        EXPECT_EQ(game->getTile(k)->getScale(), 0.0f) << k;
        EXPECT_EQ(game->getTile(k)->getPosition(), ObjectCountingScene::kBasket) << k;
        EXPECT_EQ(game->getTile(k)->getNumberOfRunningActions(), 0u) << k;
    }
}

TEST_F(ObjectCountingTest, TilesRideTheDriftingAirship) {
    startPuzzle(1, 8);
    playUntil(3.0);  // the airship is 20 points to the right
    ASSERT_NEAR(game->getAirshipLayer()->getPositionX(), 20.0f, 0.5f);
    // The tile's right edge on screen, where a tap in the scene's own space would miss it.
    Rect box = game->getTile(slotOf(true))->getWorldBoundingBox();
    // Three points inside the edge is less than the 20-point drift, so the tap hits only if the
    // test follows the airship.
    tapAt(Vec2(box.getMaxX() - 3, box.getMidY()));
    EXPECT_EQ(game->getTile(slotOf(true))->getOpacity(), 250);
}

TEST_F(ObjectCountingTest, NextBuildsAFreshPuzzleAndHomeLeavesForTheMap) {
    const GameRow* row = findGame(5);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "ObjectCountingScene");
    for (bool home : {false, true}) {
        SCOPED_TRACE(home);
        // Both flags start true, so the checks below can tell that home clears them and next
        // leaves them.
        CallSoundFirstTime = GameInFirstTime = true;
        startPuzzle(4, 9);
        playUntil(2.5);
        tapTile(slotOf(true));
        // The overlay came in at 2.5 + 3 = 5.5 s, so its buttons now answer.
        playUntil(5.6);
        // Drops the events of the start and of the tile tap, so the counts below belong to the
        // buttons alone.
        clearEvents();
        Sprite* button = home ? game->getHomeButton() : game->getNextButton();
        // Two fingers on both buttons in one frame: one scene change.
        Vec2 p = screenCentre(button), q = screenCentre(home ? game->getNextButton() : game->getHomeButton());
        down(p.x, p.y, 0);
        down(q.x, q.y, 1);
        frames(1);
        up(p.x, p.y, 0);
        up(q.x, q.y, 1);
        frames(1);
        EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
        auto scenes = events("scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].fields["name"], home ? "DemoLavelScreen" : "ObjectCountingScene");
        EXPECT_EQ(scenes[0].fields["duration"], 1.0);
        // Building this puzzle took the counter from 4 to 5. Next builds another and makes it 6;
        // home builds none.
        EXPECT_EQ(TapToCount, home ? 5 : 6);
        EXPECT_EQ(CallSoundFirstTime, !home);
        EXPECT_EQ(GameInFirstTime, !home);
        // Lets the one-second transition finish before the next round starts a new scene.
        seconds(1.2);
    }
}
