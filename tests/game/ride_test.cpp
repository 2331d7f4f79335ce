// The scooter ride: the set-up, riding while any finger is down (a cancel is a lift, the
// background stops the ride), scrolling and recycling, the numbers on the road and in the
// air, the number bar, the end on number 20, the results board, the way out, and a long
// ride whose node count stays bounded.
#include <eng/ParticleSystem.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "MiniGameFixture.h"
#include "core/AppDelegate.h"
#include "core/ClipDurations.h"
#include "core/GameRegistry.h"
#include "games/BikeRide.h"
#include "platform/NativeEntry.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {

constexpr float kAirY = 618.0f;
constexpr float kRoadY = 317.347f;

size_t nodeCount(const Node* n) {
    size_t c = 1;
    for (const Node* child : n->getChildren()) c += nodeCount(child);
    return c;
}

class RideTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writePicture("bike_ride_btn_stop.png", 140, 140);
        writePicture("bike_ride_btn_jump.png", 140, 140);
        writePicture("btn_back.png", 80, 80);
        writePicture("btn_close.png", 80, 80);
        writePicture("bike_ride_main_bike_back.png", 188, 342);
        for (int k = 1; k <= 3; ++k) writePicture("bike_ride_main_bike_front_" + std::to_string(k) + ".png", 188, 342);
        for (int k = 1; k <= 9; ++k) writePicture("bike_ride_tree_" + std::to_string(k) + ".png", 120, 170);
        writePicture("bike_ride_poll.png", 40, 200);
        for (int k = 1; k <= 3; ++k) writePicture("bike_ride_cloud_" + std::to_string(k) + ".png", 220, 120);
        for (int n = 1; n <= 20; ++n) {
            writePicture("bike_ride_number_" + std::to_string(n) + ".png", 70, 90);
            writePicture("bike_ride_bar_nuber_empty_" + std::to_string(n) + ".png", 110, 56);
            writePicture("bike_ride_bar_nuber_fill_" + std::to_string(n) + ".png", 110, 56);
            writePicture("letter_finish_fill_" + std::to_string(n) + ".png", 100, 90);
            writeWav(std::to_string(n) + ".mp3", 3.0);
        }
        for (const char* tile : {"bg_bike_ride_tilable_mountain.png", "bg_bike_ride_2.png",
                                 "bg_bike_ride_tilable_bush.png", "bg_bike_ride_tilable_road_1.png"})
            writePicture(tile, 1500, 768);
        writeWav("scooter_loop.mp3", 6.0);  // longer than its 5.05 s restart
        writeWav("10_sr_Lets ride & collect numbers.mp3", 6.0);
        writeParticles("ToolComplete.plist", 0.3f);
        writeParticles("GameComplete2.plist", 1.0f);
        WhichGameMiniGame = 9;  // as the world map's scooter leaves it
        start();
    }

    void start() {
        clearEvents();
        runScene(BikeRide::createScene());
        ride = dynamic_cast<BikeRide*>(gameLayer());
        ASSERT_NE(ride, nullptr);
    }

    Vec2 rideAt() const { return screenCentre(ride->getRideButton()); }
    Vec2 jumpAt() const { return screenCentre(ride->getJumpButton()); }
    void press(Vec2 p, int finger) {
        down(p.x, p.y, finger);
        frames(1);
    }
    void lift(Vec2 p, int finger) {
        up(p.x, p.y, finger);
        frames(1);
    }

    /// Rides (finger 0 on the ride button) until `n` numbers have been sent.
    void rideUntilSent(int n) {
        if (!ride->isRiding()) press(rideAt(), 0);
        for (int guard = 0; ride->getCount() < n && guard < 60 * 90; ++guard) frames(1);
        ASSERT_EQ(ride->getCount(), n);
    }
    /// World x and y of number n's centre.
    Vec2 numberAt(int n) const {
        Sprite* s = ride->getNumber(n);
        return s->getParent()->convertToWorldSpace(s->getPosition());
    }
    /// Puts number n at design height y on the road layer (on the road or in the air) and
    /// keeps it there (its bobbing stopped).
    void place(int n, float y) {
        Sprite* s = ride->getNumber(n);
        s->stopAllActions();
        s->setPositionY(y);
    }
    /// The effect events of `file` since frame `from`.
    std::vector<Played> plays(const std::string& file, long long from = 0) const {
        std::vector<Played> out;
        for (const Played& p : played())
            if (p.file == file && p.frame >= from) out.push_back(p);
        return out;
    }
    bool playing(uint32_t id) const { return AudioEngine::getInstance()->isEffectPlaying(id); }
    /// Drags the close button onto its target (11 frames) and lets go; returns the frame count
    /// at the release (two more frames have run when it returns).
    long long leaveThroughClose() {
        CloseClass* close = ride->getCloseControl();
        Vec2 from = screenCentre(close->getCloseButton()), to = screenCentre(close->getTarget()) + Vec2(10, 0);
        down(from.x, from.y, 2);
        frames(1);
        for (int k = 1; k <= 10; ++k) {
            Vec2 p = from + (to - from) * (k / 10.0f);
            move(p.x, p.y, 2);
            frames(1);
        }
        up(to.x, to.y, 2);
        long long left = frameNow();
        frames(2);
        return left;
    }

    BikeRide* ride = nullptr;
};

}  // namespace

TEST_F(RideTest, BuildsTheRideInItsLayersWithTheMusicAndTheIntroductionOnce) {
    EXPECT_EQ(findGame(9)->createScene, &BikeRide::createScene);
    EXPECT_EQ(findGame(9)->stopSounds, &BikeRide::stopSounds);
    EXPECT_FLOAT_EQ(ride->getScaleX(), 0.85f);
    EXPECT_EQ(ride->getTouchCounter(), 1);
    EXPECT_EQ(ride->getCount(), 0);
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "10_sr_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);

    struct LayerRow {
        Layer* layer;
        int z;
    };
    for (auto [layer, z] : {LayerRow{ride->getMountainLayer(), 1},
                            {ride->getCloudLayer(), 1},
                            {ride->getBushLayer(), 1},
                            {ride->getTreeLayer(), 1},
                            {ride->getRoadLayer(), 2},
                            {ride->getBikeLayer(), 2}}) {
        EXPECT_EQ(layer->getParent(), ride);
        EXPECT_EQ(layer->getPosition(), Vec2(-88, 0));
        EXPECT_EQ(layer->getLocalZOrder(), z);
    }
    for (int k = 0; k < 2; ++k) {
        float x = k == 0 ? 750 : 2250;
        for (Sprite* tile :
             {ride->getMountainTile(k), ride->getHillTile(k), ride->getBushTile(k), ride->getRoadTile(k)})
            EXPECT_EQ(tile->getPosition(), Vec2(x, 384));
    }
    EXPECT_EQ(ride->getMountainTile(0)->getTextureName(), "bg_bike_ride_tilable_mountain.png");
    EXPECT_EQ(ride->getHillTile(0)->getTextureName(), "bg_bike_ride_2.png");
    EXPECT_EQ(ride->getFront()->getPosition(), Vec2(25.278f, 207.1f));
    EXPECT_EQ(ride->getFront()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(ride->getWheel(0)->getPosition(), Vec2(125, 97.018f));
    EXPECT_EQ(ride->getRideButton()->getPosition(), Vec2(174.251f, 122.506f));
    EXPECT_EQ(ride->getJumpButton()->getPosition(), Vec2(830.932f, 122.506f));
    for (int n : {1, 9, 20}) {
        EXPECT_EQ(ride->getSlot(n)->getPosition(), Vec2(40 + 120 * (n - 1), 7.145f));
        EXPECT_EQ(ride->getSlot(n)->getTextureName(), "bike_ride_bar_nuber_empty_" + std::to_string(n) + ".png");
    }
    EXPECT_EQ(ride->getHomeLayer()->getPosition(), Vec2(11111, 0));
    EXPECT_EQ(ride->getHomeButton()->getPosition(), Vec2(70 - 88, 693));
    EXPECT_EQ(Close12, ride->getCloseControl());
    EXPECT_EQ(ride->getCloseControl()->getLocalZOrder(), 111);
    // Two tree groups of ten at start, one cloud.
    EXPECT_EQ(ride->getTreeGroupCount(), 2u);
    EXPECT_EQ(ride->getTreeLayer()->getChildrenCount(), 20u);
    EXPECT_EQ(ride->getCloudLayer()->getChildrenCount(), 1u);

    // The introduction is said 0.1 s in for 5 s, and only while CallSoundFirstTime was false.
    seconds(5.3);
    Played intro = firstPlayed("10_sr_Lets ride");
    ASSERT_GE(intro.frame, 0);
    EXPECT_NEAR(stopFrame(intro.id) - intro.frame, framesOf(5.0), 2);
    EXPECT_TRUE(CallSoundFirstTime);
    start();
    seconds(0.2);
    EXPECT_EQ(firstPlayed("10_sr_Lets ride").frame, -1);
}

TEST_F(RideTest, RidesWhileAnyFingerStaysDownAndACancelCountsAsALift) {
    struct Case {
        const char* name;
        // Fingers put down in order (0 on the ride button, 1 on the jump button), then the
        // ends in order: true is a lift, false a cancel.
        std::vector<std::pair<int, bool>> ends;
    };
    const Case cases[] = {
        {"ride finger lifted", {{0, true}}},
        {"ride finger cancelled", {{0, false}}},
        {"ride lifted first, then jump", {{0, true}, {1, true}}},
        {"jump lifted first, then ride", {{1, true}, {0, true}}},
        {"jump cancelled, ride cancelled", {{1, false}, {0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        press(rideAt(), 0);
        ASSERT_TRUE(ride->isRiding());
        EXPECT_TRUE(ride->isEngineSoundOn());
        bool twoFingers = c.ends.size() == 2;
        if (twoFingers) press(jumpAt(), 1);
        EXPECT_EQ(ride->getTouchCounter(), twoFingers ? 3 : 2);
        uint32_t loop = ride->getScooterSound();
        EXPECT_TRUE(playing(loop));

        for (size_t k = 0; k < c.ends.size(); ++k) {
            auto [finger, isLift] = c.ends[k];
            Vec2 at = finger == 0 ? rideAt() : jumpAt();
            if (isLift)
                up(at.x, at.y, finger);
            else
                cancel(at.x, at.y, finger);
            frames(1);
            bool last = k + 1 == c.ends.size();
            EXPECT_EQ(ride->isRiding(), !last);
            float roadX = ride->getRoadLayer()->getPositionX();
            frames(3);
            // The road scrolls 8 points a frame while riding and stands otherwise.
            EXPECT_FLOAT_EQ(ride->getRoadLayer()->getPositionX(), roadX - (last ? 0 : 24));
        }
        EXPECT_EQ(ride->getTouchCounter(), 1);
        EXPECT_FALSE(ride->isEngineSoundOn());
        EXPECT_FALSE(playing(loop));
        EXPECT_EQ(ride->getWheel(0)->getNumberOfRunningActions(), 0u);
        seconds(0.3);
        EXPECT_FLOAT_EQ(ride->getRideButton()->getScale(), 1.0f);
    }
}

TEST_F(RideTest, MorePressesOnTheRideButtonWhileRidingKeepOneTurnOfTheWheelsAndOneEngineSound) {
    press(rideAt(), 0);
    seconds(0.3);  // the button has gone down and takes a press again
    uint32_t first = ride->getScooterSound();
    for (int finger = 1; finger <= 3; ++finger) {
        press(rideAt(), finger);
        seconds(0.3);
    }
    EXPECT_TRUE(ride->isRiding());
    EXPECT_EQ(ride->getTouchCounter(), 5);
    // The wheels keep turning once every 0.5 s, and the loop the ride knows is the only one.
    for (int k = 0; k < 2; ++k) EXPECT_EQ(ride->getWheel(k)->getNumberOfRunningActions(), 1u) << k;
    EXPECT_FALSE(playing(first));
    int loops = 0;
    for (const Played& p : plays("scooter_loop.mp3")) loops += playing(p.id);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(playing(ride->getScooterSound()));
    for (int finger = 0; finger <= 3; ++finger) lift(rideAt(), finger);
    EXPECT_FALSE(ride->isRiding());
    frames(2);  // the engine sound stops a frame after the lift
    for (const Played& p : plays("scooter_loop.mp3")) EXPECT_FALSE(playing(p.id)) << p.id;
}

TEST_F(RideTest, TheEngineSoundsRestartPlaysTheClipAgainAndLetsTheOneStillPlayingRunOut) {
    press(rideAt(), 0);
    uint32_t first = ride->getScooterSound();
    seconds(5.1);  // the first restart, 5.05 s after the press
    ASSERT_EQ(plays("scooter_loop.mp3").size(), 2u);
    uint32_t second = ride->getScooterSound();
    EXPECT_NE(second, first);
    // The 6 s clip of the press keeps its tail beside the new one, and nothing stopped it.
    EXPECT_TRUE(playing(first));
    EXPECT_TRUE(playing(second));
    for (const auto& e : events("effect_stop")) EXPECT_NE(e.fields["id"], first);
    seconds(1);
    EXPECT_FALSE(playing(first));  // ran out on its own
    EXPECT_TRUE(playing(second));
    // Lifting the finger stops the clip the ride remembers.
    lift(rideAt(), 0);
    frames(2);
    EXPECT_FALSE(playing(second));
}

TEST_F(RideTest, ScrollsTheLayersInParallaxAndKeepsTheTilesCoveringTheScreen) {
    press(rideAt(), 0);
    Vec2 start[5] = {ride->getMountainLayer()->getPosition(), ride->getBushLayer()->getPosition(),
                     ride->getTreeLayer()->getPosition(), ride->getRoadLayer()->getPosition(),
                     ride->getCloudLayer()->getPosition()};
    frames(10);
    EXPECT_FLOAT_EQ(ride->getMountainLayer()->getPositionX(), start[0].x - 40);
    EXPECT_FLOAT_EQ(ride->getBushLayer()->getPositionX(), start[1].x - 40);
    EXPECT_FLOAT_EQ(ride->getTreeLayer()->getPositionX(), start[2].x - 80);
    EXPECT_FLOAT_EQ(ride->getRoadLayer()->getPositionX(), start[3].x - 80);
    EXPECT_FLOAT_EQ(ride->getCloudLayer()->getPositionX(), start[4].x - 80);

    // Over a long ride every pair of tiles covers the whole screen in every frame.
    auto covers = [](Sprite* a, Sprite* b) {
        Rect ra = a->getWorldBoundingBox(), rb = b->getWorldBoundingBox();
        if (ra.getMinX() > rb.getMinX()) std::swap(ra, rb);
        return ra.getMinX() <= 0 && ra.getMaxX() >= rb.getMinX() - 0.5f && rb.getMaxX() >= 1024;
    };
    std::set<float> mountainXs;
    for (int f = 0; f < 60 * 40 && !ride->isEnded(); ++f) {
        frames(1);
        ASSERT_TRUE(covers(ride->getMountainTile(0), ride->getMountainTile(1))) << f;
        ASSERT_TRUE(covers(ride->getHillTile(0), ride->getHillTile(1))) << f;
        ASSERT_TRUE(covers(ride->getBushTile(0), ride->getBushTile(1))) << f;
        ASSERT_TRUE(covers(ride->getRoadTile(0), ride->getRoadTile(1))) << f;
        EXPECT_EQ(ride->getHillTile(0)->getPositionX(), ride->getMountainTile(0)->getPositionX());
        mountainXs.insert(ride->getMountainTile(0)->getPositionX());
    }
    EXPECT_GE(mountainXs.size(), 2u);  // the first mountain tile was moved on at least once
}

TEST_F(RideTest, NumbersComeOnlyWhileRidingEveryThreeSecondsAndTwentyOnTheRoad) {
    seconds(7);  // standing: the ticks send nothing
    EXPECT_EQ(ride->getCount(), 0);
    EXPECT_EQ(ride->getNumber(1), nullptr);
    float cloudX = ride->getCloudLayer()->getChildren()[0]->getPositionX();
    EXPECT_LT(cloudX, ride->getCloudLayer()->convertToNodeSpace(Vec2(1080, 0)).x);  // clouds still drift

    press(rideAt(), 0);
    long long from = frameNow();
    std::vector<long long> sentAt;
    std::set<float> heights;
    for (int guard = 0; ride->getCount() < 20 && guard < 60 * 70; ++guard) {
        int before = ride->getCount();
        frames(1);
        if (ride->getCount() != before) {
            int n = ride->getCount();
            sentAt.push_back(frameNow());
            Sprite* s = ride->getNumber(n);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getTag(), n);
            EXPECT_EQ(s->getLocalZOrder(), 50);
            EXPECT_EQ(s->getParent(), ride->getRoadLayer());
            Vec2 at = numberAt(n);
            EXPECT_NEAR(at.x, 1250.51f, 8.0f);
            EXPECT_TRUE(std::abs(at.y - kRoadY) < 1 || std::abs(at.y - kAirY) < 1) << at.y;
            heights.insert(std::abs(at.y - kRoadY) < 1 ? kRoadY : kAirY);
            if (n == 20) {
                EXPECT_NEAR(at.y, kRoadY, 1.0f);
            }
        }
    }
    ASSERT_EQ(sentAt.size(), 20u);
    EXPECT_LE(sentAt[0] - from, framesOf(3.0) + 1);
    for (size_t k = 1; k < sentAt.size(); ++k) EXPECT_NEAR(sentAt[k] - sentAt[k - 1], framesOf(3.0), 1);
    EXPECT_EQ(heights.size(), 2u);  // both heights come up over twenty numbers
}

TEST_F(RideTest, ANumberInTheAirNeedsAJumpAndARoadNumberWaitsForTheBikeToComeDown) {
    rideUntilSent(1);
    place(1, kAirY);
    // Ridden under without a jump, the air number goes by.
    for (int guard = 0; numberAt(1).x > -100 && guard < 600; ++guard) frames(1);
    EXPECT_FALSE(ride->isCollected(1));
    EXPECT_EQ(ride->getNumber(1)->getOpacity(), 255);

    rideUntilSent(2);
    place(2, kAirY);
    // Jump as the number comes into reach: it is collected in the air.
    for (int guard = 0; numberAt(2).x > 330 && guard < 600; ++guard) frames(1);
    press(jumpAt(), 1);
    EXPECT_TRUE(ride->isJumping());
    for (int guard = 0; !ride->isCollected(2) && guard < 120; ++guard) frames(1);
    EXPECT_TRUE(ride->isCollected(2));
    EXPECT_GT(ride->getBikeLayer()->getPositionY(), 82);  // the bike's box reaches y 573 only this high
    lift(jumpAt(), 1);
    EXPECT_TRUE(ride->isRiding());

    // A road number that reaches the bike while it is more than 214 up is not collected
    // until the bike comes down onto it.
    rideUntilSent(3);
    place(3, kRoadY);
    seconds(1.1);  // the bike is back down and takes a jump again
    // Start the jump so that the bike is at its top when the number reaches its box.
    // The number needs (its x - 230.5) / 6.8 frames to get there; the top is 30 frames in.
    for (int guard = 0; (numberAt(3).x - 230.5f) / 6.8f > 30.5f && guard < 600; ++guard) frames(1);
    press(jumpAt(), 1);
    bool overWhileHigh = false;
    for (int guard = 0; !ride->isCollected(3) && guard < 120; ++guard) {
        frames(1);
        Rect number(numberAt(3).x - 34, numberAt(3).y - 45, 68, 89);
        Vec2 b = ride->getBikeLayer()->convertToWorldSpace(ride->getFront()->getPosition());
        bool xOverlap = number.getMaxX() >= b.x - 20 && number.getMinX() <= b.x + 173;
        if (xOverlap && ride->getBikeLayer()->getPositionY() > 214 + 30 && !ride->isCollected(3)) overWhileHigh = true;
        if (ride->isCollected(3)) {
            EXPECT_LE(ride->getBikeLayer()->getPositionY(), 244);
        }
    }
    EXPECT_TRUE(overWhileHigh);
    EXPECT_TRUE(ride->isCollected(3));
}

TEST_F(RideTest, ACollectedNumberIsSaidForItsLengthAndFillsItsSlotHalfASecondLater) {
    // Number 1 is sent, the scooter stands until just before the next tick, so number 2
    // comes right behind number 1: both are collected within half a second.
    rideUntilSent(1);
    place(1, kRoadY);
    lift(rideAt(), 0);
    frames(180 - 6);
    press(rideAt(), 0);
    for (int guard = 0; ride->getCount() < 2 && guard < 10; ++guard) frames(1);
    ASSERT_EQ(ride->getCount(), 2);
    place(2, kRoadY);
    ASSERT_LT(numberAt(2).x - numberAt(1).x, 80.0f);
    for (int guard = 0; !ride->isCollected(1) && guard < 600; ++guard) frames(1);
    ASSERT_TRUE(ride->isCollected(1));
    long long at = frameNow();
    Sprite* one = ride->getNumber(1);
    EXPECT_FALSE(one->isVisible());
    EXPECT_EQ(one->getOpacity(), 254);
    EXPECT_EQ(one->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(plays("1_nw_write.mp3").size(), 1u);
    EXPECT_FALSE(playing(ride->getScooterSound()));  // every effect stops for the collection
    EXPECT_EQ(ride->getChildByTag(0), nullptr);
    bool spark = false;
    for (ParticleSystemQuad* p : particlesOf<ParticleSystemQuad>(ride))
        spark = spark || (p->getPosition() == Vec2(230 - 44, one->getPositionY()) && p->getLocalZOrder() == 20);
    EXPECT_TRUE(spark);

    for (int guard = 0; !ride->isCollected(2) && guard < 30; ++guard) frames(1);
    ASSERT_TRUE(ride->isCollected(2));
    seconds(1.0);
    std::vector<Played> said1 = plays("1.mp3", at - 1), said2 = plays("2.mp3", at - 1);
    ASSERT_EQ(said1.size(), 1u);
    ASSERT_EQ(said2.size(), 1u);
    EXPECT_NEAR(said1[0].frame - at, framesOf(0.05), 1);
    // The second collection stops the first clip; the second lasts its table entry.
    EXPECT_LE(stopFrame(said1[0].id), said2[0].frame);
    EXPECT_NEAR(stopFrame(said2[0].id) - said2[0].frame, framesOf(CardSundDurationNO1[2]), 2);
    EXPECT_EQ(ride->getSlot(1)->getTextureName(), "bike_ride_bar_nuber_fill_1.png");
    EXPECT_EQ(ride->getSlot(2)->getTextureName(), "bike_ride_bar_nuber_fill_2.png");
    EXPECT_EQ(ride->getSlot(3)->getTextureName(), "bike_ride_bar_nuber_empty_3.png");
}

TEST_F(RideTest, TheBarShiftsLeftAtTheNinthThirteenthAndSeventeenthNumber) {
    const std::map<int, float> slotOneAfter = {{8, 40},     {9, -560},   {12, -560}, {13, -1160},
                                               {16, -1160}, {17, -1760}, {19, -1760}};
    press(rideAt(), 0);
    for (auto [n, x] : slotOneAfter) {
        rideUntilSent(n);
        seconds(1.05);  // a shift takes 1 s
        EXPECT_NEAR(ride->getSlot(1)->getPositionX(), x, 0.01f) << n;
        EXPECT_NEAR(ride->getSlot(20)->getPositionX(), x + 19 * 120, 0.01f) << n;
    }
}

TEST_F(RideTest, NumberTwentyEndsTheRideCollectedOrPassed) {
    for (bool collectIt : {true, false}) {
        SCOPED_TRACE(collectIt ? "collected" : "passed");
        start();
        rideUntilSent(20);
        if (!collectIt) place(20, kAirY);
        long long endFrame = -1;
        for (int guard = 0; !ride->isEnded() && guard < 600; ++guard) {
            frames(1);
            if (ride->isEnded()) endFrame = frameNow();
            if (!collectIt && !ride->isEnded()) {
                EXPECT_GT(numberAt(20).x, -238.0f);
            }
        }
        ASSERT_TRUE(ride->isEnded());
        EXPECT_EQ(ride->isCollected(20), collectIt);
        EXPECT_EQ(ride->isLastNumberPassed(), !collectIt);
        if (!collectIt) {
            EXPECT_LE(numberAt(20).x, -238.0f);
        }
        EXPECT_FALSE(ride->isRiding());
        EXPECT_FALSE(ride->isEngineSoundOn());
        float roadX = ride->getRoadLayer()->getPositionX();
        frames(2);
        EXPECT_FALSE(playing(ride->getScooterSound()));
        EXPECT_EQ(ride->getRoadLayer()->getPositionX(), roadX);
        EXPECT_EQ(ride->getWheel(1)->getNumberOfRunningActions(), 0u);

        // Ride and jump buttons no longer react.
        lift(rideAt(), 0);
        press(rideAt(), 0);
        press(jumpAt(), 1);
        EXPECT_FALSE(ride->isRiding());
        EXPECT_EQ(ride->getBikeLayer()->getNumberOfRunningActions(), 0u);
        lift(rideAt(), 0);
        lift(jumpAt(), 1);

        // 1 s later the stop sound and the completion particles, 1.5 s after that the board.
        seconds(1.0 - 5.0 / 60);
        std::vector<Played> stop = plays("car_2_stop.mp3");
        ASSERT_EQ(stop.size(), 1u);
        EXPECT_NEAR(stop[0].frame - endFrame, framesOf(1.0), 2);
        seconds(1.6);
        Played done = firstPlayed("all_complete.mp3");
        EXPECT_NEAR(done.frame - endFrame, framesOf(2.5), 3);
        EXPECT_FALSE(ride->getBikeLayer()->isVisible());
        EXPECT_EQ(ride->getCloseControl()->getScale(), 0.0f);
    }
}

TEST_F(RideTest, TheBoardShowsExactlyTheCollectedNumbersAndTheBackButtonSixSecondsLater) {
    // Collect 1, 4, 20 by keeping them on the road; the others pass in the air.
    const std::set<int> keep = {1, 4, 20};
    press(rideAt(), 0);
    for (int n = 1; n <= 20; ++n) {
        rideUntilSent(n);
        place(n, keep.count(n) ? kRoadY : kAirY);
    }
    for (int guard = 0; !ride->isEnded() && guard < 600; ++guard) frames(1);
    ASSERT_TRUE(ride->isEnded());
    seconds(2.5 + 0.1);
    ASSERT_NE(ride->getFinishNumber(1), nullptr);
    long long boardAt = firstPlayed("all_complete.mp3").frame;
    seconds(0.2 * 20 + 0.6);
    const Vec2 places[20] = {{288.695f, 539.459f}, {405.190f, 539.459f}, {521.685f, 539.459f}, {637.978f, 539.459f},
                             {754.675f, 539.459f}, {288.695f, 436.447f}, {405.430f, 436.447f}, {521.685f, 436.447f},
                             {638.179f, 436.447f}, {754.636f, 436.447f}, {328.770f, 333.434f}, {455.265f, 333.434f},
                             {591.759f, 333.434f}, {718.735f, 333.434f}, {328.770f, 230.421f}, {455.265f, 230.421f},
                             {591.999f, 230.421f}, {718.255f, 230.421f}, {455.265f, 127.409f}, {591.759f, 127.409f}};
    for (int n = 1; n <= 20; ++n) {
        Sprite* f = ride->getFinishNumber(n);
        EXPECT_EQ(f->getLocalZOrder(), 999);
        if (keep.count(n)) {
            EXPECT_NEAR(f->getPositionX(), places[n - 1].x, 0.01f) << n;
            EXPECT_NEAR(f->getPositionY(), places[n - 1].y, 0.01f) << n;
        } else {
            EXPECT_EQ(f->getPosition(), Vec2(512, 55555)) << n;
        }
    }
    // The back button: parked until 6 s after the board, then it leaves for the world map.
    Vec2 home = screenCentre(ride->getHomeButton());
    size_t scenesBefore = events("scene").size();
    tapAt(Vec2(61.5f, 693));
    EXPECT_EQ(events("scene").size(), scenesBefore);
    seconds(6.0 - (frameNow() - boardAt) / 60.0 + 0.05);
    EXPECT_EQ(ride->getHomeLayer()->getPosition(), Vec2(0, 0));
    Played task = firstPlayed("task_complete.mp3");
    EXPECT_NEAR(task.frame - boardAt, framesOf(6.0), 2);
    home = screenCentre(ride->getHomeButton());
    CallSoundFirstTime = true;
    tapAt(home);
    EXPECT_FALSE(CallSoundFirstTime);
    EXPECT_EQ(events("textures").size(), 2u);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), scenesBefore + 1);
    EXPECT_EQ(scenes.back().fields["name"], "DemoLavelScreen");
    EXPECT_EQ(scenes.back().fields["duration"], 0.5);
}

TEST_F(RideTest, LeavingThroughTheCloseControlStopsEveryScooterSound) {
    press(rideAt(), 0);
    // Leave just before the loop's first restart (5.05 s after the press), so that it would
    // fall in the fade, while the old scene still runs.
    seconds(4.75);
    ASSERT_EQ(plays("scooter_loop.mp3").size(), 1u);
    long long left = leaveThroughClose();
    ASSERT_EQ(events("scene").size(), 2u);
    EXPECT_EQ(events("scene").back().fields["name"], "DemoLavelScreen");
    seconds(6);  // past the fade and past the next 5.05 s restart
    for (const Played& p : plays("scooter_loop.mp3")) EXPECT_FALSE(playing(p.id)) << p.id;
    EXPECT_TRUE(plays("scooter_loop.mp3", left).empty());
    EXPECT_TRUE(plays("car_2_stop.mp3").empty());
}

TEST_F(RideTest, LeavingBetweenTheEndAndTheBoardPlaysNothingOfTheBoardInTheFade) {
    // Number 20 is collected; 0.75 s later the child leaves, so that the stop sound (due 1 s
    // after the end) and the board would fall in the 0.5 s fade while the old scene runs.
    rideUntilSent(20);
    place(20, kRoadY);
    for (int guard = 0; !ride->isEnded() && guard < 600; ++guard) frames(1);
    ASSERT_TRUE(ride->isEnded());
    long long ended = frameNow();
    frames(framesOf(0.75) - 13);
    long long left = leaveThroughClose();
    ASSERT_LT(left - ended, framesOf(1.0) - 2);
    ASSERT_EQ(events("scene").back().fields["name"], "DemoLavelScreen");
    seconds(3);
    EXPECT_TRUE(plays("car_2_stop.mp3").empty());
    EXPECT_TRUE(plays("all_complete.mp3", left).empty());
    EXPECT_TRUE(plays("task_complete.mp3").empty());
}

TEST_F(RideTest, TheBackgroundStopsTheRideAtOnceAndComingBackNeedsANewPress) {
    launch();
    runScene(BikeRide::createScene());
    ride = dynamic_cast<BikeRide*>(gameLayer());
    ASSERT_NE(ride, nullptr);
    press(rideAt(), 0);
    press(jumpAt(), 1);
    uint32_t loop = ride->getScooterSound();
    ASSERT_TRUE(playing(loop));

    appDelegate()->applicationDidEnterBackground();
    EXPECT_FALSE(ride->isRiding());
    EXPECT_FALSE(playing(loop));  // at once: no frame runs in the background
    EXPECT_EQ(ride->getTouchCounter(), 1);
    appDelegate()->applicationWillEnterForeground();
    float roadX = ride->getRoadLayer()->getPositionX();
    frames(5);
    EXPECT_FALSE(ride->isRiding());
    EXPECT_EQ(ride->getRoadLayer()->getPositionX(), roadX);
    EXPECT_TRUE(plays("scooter_loop.mp3", frameNow() - 5).empty());

    // The fingers of before come up late; a new press rides and its lift stops the ride.
    lift(rideAt(), 0);
    lift(jumpAt(), 1);
    EXPECT_EQ(ride->getTouchCounter(), 1);
    seconds(0.2);  // the ride button is back up
    press(rideAt(), 3);
    EXPECT_TRUE(ride->isRiding());
    lift(rideAt(), 3);
    EXPECT_FALSE(ride->isRiding());
}

TEST_F(RideTest, TenMinutesOfRidingAndStandingKeepTheNodeCountBounded) {
    // Ride 2.5 s, stand 1.2 s, with a jump now and then, for ten minutes of game time: the
    // ride ends after its twenty numbers, the clouds go on drifting to the end.
    size_t peak = 0, groupsPeak = 0, atFiveMinutes = 0, atTheEnd = 0;
    int presses = 0;
    for (double t = 0; t < 600; t += 3.7, ++presses) {
        Vec2 r = rideAt();
        press(r, 0);
        if (presses % 3 == 0) {
            press(jumpAt(), 1);
            lift(jumpAt(), 1);
        }
        seconds(2.5);
        lift(r, 0);
        seconds(1.2 - 4.0 / 60);
        size_t nodes = nodeCount(Director::getInstance()->getRunningScene());
        peak = std::max(peak, nodes);
        if (t < 300) atFiveMinutes = nodes;
        atTheEnd = nodes;
        groupsPeak = std::max(groupsPeak, ride->getTreeGroupCount());
    }
    EXPECT_TRUE(ride->isEnded());
    // A group leaves the screen within about 2.7 s of riding and one comes every 1.5 s of
    // riding: a handful are ever in use.
    EXPECT_LE(groupsPeak, 6u);
    // The ride's own scene is some 120 nodes; clouds (one every 4 to 6 s for 70 to 80 s),
    // the numbers, the board and the particles add a bounded number on top.
    EXPECT_LE(peak, 200u);
    EXPECT_LE(atTheEnd, atFiveMinutes + 10);
}

TEST_F(RideTest, TenMinutesOfRidingBetweenTheNumberTicksKeepTheNodeCountBounded) {
    // The scooter rides nearly all the time and stands only across the 3 s ticks, except at
    // every tenth tick, which it rides through: the ride lasts nearly ten minutes, a number comes
    // every 30 s, and tiles, tree groups and clouds go round hundreds of times.
    auto runTo = [&](long long frame) { frames(int(std::max(0LL, frame - frameNow()))); };
    press(rideAt(), 0);
    for (int guard = 0; ride->getCount() < 1 && guard < 200; ++guard) frames(1);
    ASSERT_EQ(ride->getCount(), 1);
    const long long firstTick = frameNow() - 1;
    lift(rideAt(), 0);
    long long ridden = 0;
    size_t peak = 0, groupsPeak = 0;
    for (int k = 1; k <= 200 && !ride->isEnded(); ++k) {
        long long tick = firstTick + 180LL * k;
        bool through = k % 10 == 0;
        // The ride button is back up 12 frames after a lift; a tick may come a frame early or late.
        runTo(tick - 180 + ((k - 1) % 10 == 0 ? 20 : 10));
        press(rideAt(), 0);
        ASSERT_TRUE(ride->isRiding()) << k;
        if (k % 3 == 0) {
            press(jumpAt(), 1);
            lift(jumpAt(), 1);
        }
        long long from = frameNow();
        runTo(tick + (through ? 5 : -10));
        ridden += frameNow() - from;
        lift(rideAt(), 0);
        ASSERT_EQ(ride->getCount(), std::min(20, 1 + k / 10)) << k;
        peak = std::max(peak, nodeCount(Director::getInstance()->getRunningScene()));
        groupsPeak = std::max(groupsPeak, ride->getTreeGroupCount());
    }
    seconds(3);
    EXPECT_TRUE(ride->isEnded());
    EXPECT_GE(ridden, 60LL * 60 * 8);  // more than eight of the ten minutes riding
    EXPECT_LE(groupsPeak, 6u);
    // The scene's own nodes with three tree groups, the twenty numbers and the clouds of the
    // last 70 to 80 s come to some 120; clouds kept after their drift would add one every 5 s.
    EXPECT_LE(peak, 150u);
    // After some 250 000 points of road the two road tiles still cover the screen.
    Rect a = ride->getRoadTile(0)->getWorldBoundingBox(), b = ride->getRoadTile(1)->getWorldBoundingBox();
    EXPECT_LE(std::min(a.getMinX(), b.getMinX()), 0.0f);
    EXPECT_GE(std::max(a.getMaxX(), b.getMaxX()), 1024.0f);
    EXPECT_GE(std::min(a.getMaxX(), b.getMaxX()), std::max(a.getMinX(), b.getMinX()) - 0.5f);
}

TEST_F(RideTest, RandomFingersNeverLeaveTheScooterRidingWithNoFingerDown) {
    // Ten minutes of random presses on the ride and jump buttons and elsewhere, lifts,
    // cancels and trips to the background, several fingers at once.
    launch();
    runScene(BikeRide::createScene());
    ride = dynamic_cast<BikeRide*>(gameLayer());
    ASSERT_NE(ride, nullptr);
    std::mt19937 draw(12345);
    auto pick = [&](int n) { return int(draw() % uint32_t(n)); };
    std::map<int, Vec2> held;  // fingers down on this scene since the last background
    std::set<int> stale;       // fingers still down from before a background
    int rode = 0;
    for (int step = 0; step < 60 * 600; step += 6) {
        int what = pick(10);
        int finger = pick(5);
        bool isDown = held.count(finger) || stale.count(finger);
        if (what < 4 && !isDown) {
            Vec2 p = what < 2 ? rideAt() : jumpAt();
            if (what == 3) {  // x drawn before y, in that order on every compiler
                float x = float(pick(1024));
                float y = float(pick(768));
                p = Vec2(x, y);
            }
            down(p.x, p.y, finger);
            held[finger] = p;
        } else if (what < 8 && isDown) {
            Vec2 p = held.count(finger) ? held[finger] : Vec2(500, 500);
            if (what < 6)
                up(p.x, p.y, finger);
            else
                cancel(p.x, p.y, finger);
            held.erase(finger);
            stale.erase(finger);
        } else if (what == 9 && pick(20) == 0) {
            appDelegate()->applicationDidEnterBackground();
            appDelegate()->applicationWillEnterForeground();
            for (auto& [f, p] : held) stale.insert(f);
            held.clear();
        }
        frames(6);
        // Home on the results board leaves the ride: under the fade no touch reaches it any
        // more, and the scene is gone after it.
        if (Director::getInstance()->getRunningScene() != ride->getParent()) break;
        ASSERT_EQ(ride->getTouchCounter(), 1 + int(held.size())) << "step " << step;
        if (ride->isRiding()) {
            ASSERT_FALSE(held.empty()) << "riding with no finger down at step " << step;
            ++rode;
        }
        if (!ride->isEngineSoundOn()) {
            ASSERT_FALSE(ride->isRiding());
        }
    }
    EXPECT_GT(rode, 0);
}
