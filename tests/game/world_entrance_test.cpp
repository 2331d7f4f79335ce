// The world map's touch chain: the nine game entrances, the balloons, and the order in
// which the chain's tests end or let the touch go on.
#include "WorldMapFixture.h"

using namespace eng;
using testing_support::WorldMapTest;

namespace {

struct EntranceCase {
    int slot;
    const char* title;
    int game;
    double wait;
};
const EntranceCase kEntrances[] = {
    {43, "1_number_write.mp3", 1, 1.5},         {59, "2_number_counting.mp3", 2, 1.5},
    {65, "3_tap_number.mp3", 3, 1.5},           {84, "4_touch_number.mp3", 4, 1.5},
    {89, "5_object_counting.mp3", 5, 1.5},      {96, "6_7_touch_min_max_number.mp3", 6, 1.5},
    {113, "8_find_missing_number.mp3", 7, 1.5}, {122, "9_memory_phone.mp3", 8, 1.5},
    {131, "10_scooter_ride.mp3", 9, 2.0},
};

class WorldEntranceTest : public WorldMapTest {
protected:
    size_t textureEvents() const { return events("textures").size(); }
    /// Index of the first effect of a file among all effects, or -1.
    long index(const std::string& file) const {
        auto files = effectFiles();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i] == file) return long(i);
        return -1;
    }
    /// The stand or free balloon lowest on the screen that is wholly on it.
    Sprite* balloonOnScreen() {
        Sprite* best = nullptr;
        auto consider = [&](Sprite* b) {
            Rect r = b->getWorldBoundingBox();
            if (r.getMinX() < 0 || r.getMaxX() > 1024 || r.getMinY() < 0 || r.getMaxY() > 700) return;
            if (!best || r.getMinY() < best->getWorldBoundingBox().getMinY()) best = b;
        };
        for (int slot = 66; slot <= 70; ++slot) consider(map->getSlot(slot));
        for (int i = 0; i < 10; ++i) consider(map->getFreeBalloon(i));
        return best;
    }
    void writeBalloons() {
        for (int n = 1; n <= 5; ++n)
            for (int f = 1; f <= 6; ++f)
                writePicture("baloon_" + std::to_string(n) + "_" + std::to_string(f) + ".png", 100, 150);
    }
};

}  // namespace

TEST_F(WorldEntranceTest, EachEntranceSpeaksItsTitleOnceAndOpensItsGameAfterItsWait) {
    writeSlotPictures({43, 59, 65, 84, 89, 96, 113, 122, 131});
    writePictures({{"d_game_9_mobile_off.png", 40, 40},
                   {"d_game_9_mobile_on.png", 40, 40},
                   {"d_game_9_mobile_on_1.png", 40, 40},
                   {"d_game_9_mobile_on_2.png", 40, 40},
                   {"d_game_9_mobile_on_3.png", 40, 40}});
    writeParticles("dust.plist");
    for (const EntranceCase& e : kEntrances) {
        SCOPED_TRACE(e.title);
        WhichGameMiniGame = 0;
        CallSoundFirstTime = GameInFirstTime = true;
        clearEvents();
        openMapAt(world::kSlots[e.slot].x);
        pastRideIn();
        Sprite* picture = map->getSlot(e.slot);
        const Vec2 at = slotCentre(e.slot);
        const Vec2 scooterFrom = picture->getPosition();

        // Its transparent margin is not the entrance.
        Rect box = picture->getWorldBoundingBox();
        tap(box.getMinX() + 2, box.getMinY() + 2);
        EXPECT_EQ(effectsOf(e.title), 0u);

        down(at.x, at.y);
        frames(1);
        EXPECT_EQ(effectsOf(e.title), 1u);
        EXPECT_EQ(WhichGameMiniGame, e.game);
        EXPECT_EQ(picture->getOpacity(), 254);
        if (e.game == 9) {  // the scooter raises dust as it drives off
            auto dust = particlesOf("dust.plist");
            ASSERT_EQ(dust.size(), 1u);
            EXPECT_EQ(dust[0]->getPosition(), scooterFrom + Vec2(0, 30));
            EXPECT_EQ(dust[0]->getLocalZOrder(), picture->getLocalZOrder());
            EXPECT_TRUE(dust[0]->isAutoRemoveOnFinish());
        }
        up(at.x, at.y);
        seconds(0.5);
        tapAt(slotCentre(e.slot));  // a second touch during the wait
        EXPECT_EQ(effectsOf(e.title), 1u);

        seconds(e.wait - 0.5 - 4.0 / 60.0 - 2.0 / 60.0);
        EXPECT_EQ(textureEvents(), 0u);
        EXPECT_TRUE(CallSoundFirstTime);
        seconds(4.0 / 60.0);
        ASSERT_EQ(textureEvents(), 2u);
        EXPECT_EQ(events("textures")[0].fields["op"], "remove_all");
        EXPECT_EQ(events("textures")[1].fields["op"], "remove_unused");
        // Cleared for the game, whose set-up, run in that same call, may take them up again at
        // once: the scooter ride, the memory cards and the fishing game speak their
        // introduction, the train shows its drag hint.
        EXPECT_EQ(CallSoundFirstTime, e.game == 9 || e.game == 8 || e.game == 6);
        EXPECT_EQ(GameInFirstTime, e.game == 7);
        seconds(1.0);
        if (DemoLavelScreen::sceneForGame(e.game)) {
            // A built game opens through a 0.5 s fade (the map is gone then).
            auto scenes = events("scene");
            ASSERT_EQ(scenes.size(), 2u);
            EXPECT_EQ(scenes[1].fields["transition"], "fade");
            EXPECT_STRNE(Director::getInstance()->getRunningScene()->getGameLayerName(), "DemoLavelScreen");
            continue;
        }
        // A game not built yet leaves the map in place, and opens nothing later either.
        EXPECT_EQ(Director::getInstance()->getRunningScene(), map->getScene());
        EXPECT_EQ(events("scene").size(), 1u);
        EXPECT_EQ(textureEvents(), 2u);

        switch (e.game) {
            case 6:  // the pond splashes before the title
                EXPECT_GE(index("water.mp3"), 0);
                EXPECT_LT(index("water.mp3"), index(e.title));
                break;
            case 8: {  // the phone lights up with one of its three screens
                const std::string& screen = map->getSlot(121)->getTextureName();
                EXPECT_TRUE(screen == "d_game_9_mobile_on_1.png" || screen == "d_game_9_mobile_on_2.png" ||
                            screen == "d_game_9_mobile_on_3.png")
                    << screen;
                break;
            }
            case 9:
                EXPECT_NEAR(picture->getPositionX(), scooterFrom.x + 500.0f, 0.01f);
                EXPECT_NEAR(picture->getRotation(), 0.0f, 0.01f);
                break;
            default:
                EXPECT_EQ(index("water.mp3"), -1);
        }
    }
}

TEST_F(WorldEntranceTest, AGameHouseBouncesOnEveryTouchButSpeaksOnce) {
    writeSlotPictures({43});
    openMap();
    pastRideIn();
    Sprite* house = map->getSlot(43);
    for (int touch = 0; touch < 2; ++touch) {
        const Vec2 at = slotCentre(43);
        tapAt(at);
        // The marker goes where the finger touched, in window points.
        EXPECT_NEAR(map->getTouchMarker()->getPositionX(), at.x, 0.01f);
        EXPECT_NEAR(map->getTouchMarker()->getPositionY(), at.y, 0.01f);
        seconds(0.25);
        EXPECT_LT(house->getScaleY(), 0.99f);
        EXPECT_FLOAT_EQ(house->getScaleX(), 1.0f);
        seconds(0.15);
    }
    EXPECT_EQ(effectsOf("1_number_write.mp3"), 1u);
    seconds(1.0);
    EXPECT_FLOAT_EQ(house->getScaleY(), 1.0f);
}

TEST_F(WorldEntranceTest, ABalloonPopsInSixFramesAndEveryBalloonTouchedPops) {
    writeBalloons();
    openMapAt(3566.0f);
    pastRideIn();
    Sprite* balloon = balloonOnScreen();
    ASSERT_NE(balloon, nullptr);
    const std::string n = balloon->getName();
    const std::string before = balloon->getTextureName();
    tapAt(screenCentre(balloon));
    const long long touched = (long long)Director::getInstance()->getTotalFrames() - 1;

    // Record the picture every frame until it is gone.
    std::vector<std::string> shown;
    std::vector<long long> changedAt;
    for (int f = 0; f < 50 && balloon->isVisible(); ++f) {
        if (shown.empty() || shown.back() != balloon->getTextureName()) {
            shown.push_back(balloon->getTextureName());
            changedAt.push_back((long long)Director::getInstance()->getTotalFrames());
        }
        frames(1);
    }
    ASSERT_GE(shown.size(), 6u);
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(shown[size_t(f - 1)], "baloon_" + n + "_" + std::to_string(f) + ".png");
    for (size_t i = 1; i < 6; ++i) EXPECT_NEAR(double(changedAt[i] - changedAt[i - 1]), 6.0, 1.0);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(balloon->getScaleX(), 0.0f);
    EXPECT_EQ(balloon->getTextureName(), before);  // the earlier picture is back, hidden
    EXPECT_NEAR(double(nthEffectFrame("4_tn_ballon_wall_tap.mp3", 0) - touched), 6.0, 2.0);
    EXPECT_NEAR(double(nthEffectFrame("4_tn_ballon_pop.mp3", 0) - touched), 18.0, 2.0);
    EXPECT_EQ(WhichGameMiniGame, 3);

    // Balloons are never disarmed: another one pops during the wait too.
    Sprite* other = balloonOnScreen();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, balloon);
    tapAt(screenCentre(other));
    frames(2);
    EXPECT_EQ(other->getTextureName(), "baloon_" + other->getName() + "_1.png");
    frames(4);
    EXPECT_EQ(other->getTextureName(), "baloon_" + other->getName() + "_2.png");
    seconds(1.5);
    EXPECT_EQ(effectsOf("4_tn_ballon_pop.mp3"), 2u);
    EXPECT_EQ(events("textures").size(), 2u);  // one OpenScene for both
}

TEST_F(WorldEntranceTest, ABirdAnswersByDayAndLetsTheTouchThroughToTheHouseAtNight) {
    writeSlotPictures({43});
    writePicture("d_game_1_house_night.png", 120, 120, {20, 40, 90, 255}, 10);
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        IsNightView = night;
        clearEvents();
        openMap();
        pastRideIn();
        SkeletonAnimation* bird = map->getFlockBird(0);
        Rect house = map->getSlot(43)->getBoundingBox();
        bird->setPosition(house.getMidX(), house.getMidY());
        frames(1);
        tapAt(screenCentre(bird));
        size_t calls = 0;
        for (int k = 1; k <= 3; ++k) calls += effectsOf("bird_" + std::to_string(k) + ".mp3");
        EXPECT_EQ(calls, night ? 0u : 1u);
        EXPECT_EQ(effectsOf("1_number_write.mp3"), night ? 1u : 0u);
        EXPECT_EQ(animationOf(bird), night ? "fly" : "touch");
        if (!night) {
            ASSERT_EQ(bird->getQueue(0).size(), 1u);
            EXPECT_EQ(bird->getQueue(0).front().getAnimationName(), "fly");
            EXPECT_TRUE(bird->getQueue(0).front().getLoop());
        }
    }
}

TEST_F(WorldEntranceTest, TheSunWhileItMovesLetsTheTouchThroughToTheLandscape) {
    // A tall tree behind the sun.
    writePicture(world::kSlots[39].picture, 200, 500, {30, 160, 60, 255}, 10);
    openMap();
    pastRideIn();
    const Vec2 sun = screenCentre(map->getSunMoon());
    auto rustles = [this] {
        size_t n = 0;
        for (int k = 1; k <= 3; ++k) n += effectsOf("tree_touch_" + std::to_string(k) + ".mp3");
        return n;
    };
    tapAt(sun);
    EXPECT_EQ(effectsOf("sun_to_moon.mp3"), 1u);
    EXPECT_EQ(rustles(), 0u);
    tapAt(sun);  // still dropping
    EXPECT_EQ(effectsOf("sun_to_moon.mp3"), 1u);
    EXPECT_EQ(rustles(), 1u);
    EXPECT_TRUE(IsNightView);
    seconds(0.7);
    tapAt(screenCentre(map->getSunMoon()));
    EXPECT_EQ(effectsOf("moon_to_sun.mp3"), 1u);
    EXPECT_EQ(rustles(), 1u);
}

TEST_F(WorldEntranceTest, ATiltingHenLetsTheTouchGoOnToTheHouseBehindIt) {
    // The hen (slot 92) and the hen house (slot 94) overlap around world (5920, 300).
    writePicture(world::kSlots[92].picture, 300, 200, {200, 200, 200, 255});
    writePicture(world::kSlots[94].picture, 300, 300, {120, 60, 20, 255});
    openMapAt(5920.0f);
    pastRideIn();
    const Vec2 overlap = screenOfWorld(Vec2(5920, 300));
    tapAt(overlap);
    EXPECT_EQ(effectsOf("hen.mp3"), 1u);
    EXPECT_EQ(effectsOf("d_house_3.mp3"), 0u);  // the cluck ends the chain
    EXPECT_EQ(map->getSlot(92)->getNumberOfRunningActions(), 2u);
    seconds(0.3);
    tapAt(overlap);  // tilting now: two actions
    EXPECT_EQ(effectsOf("hen.mp3"), 1u);
    EXPECT_EQ(effectsOf("d_house_3.mp3"), 1u);
    seconds(2.0);
    EXPECT_NEAR(map->getSlot(92)->getRotation(), 10.0f, 0.01f);  // the hen ends tilted
    EXPECT_EQ(map->getSlot(92)->getNumberOfRunningActions(), 1u);
}

TEST_F(WorldEntranceTest, SceneryPiecesAnswerWithTheirOwnSounds) {
    struct Piece {
        int slot;
        const char* clip;
    };
    const Piece pieces[] = {{116, "d_house_5.mp3"}, {73, "d_banch.mp3"},   {61, "dog.mp3"},
                            {191, "duck.mp3"},      {193, "duck.mp3"},     {128, "d_house_6.mp3"},
                            {103, "d_house_4.mp3"}, {34, "d_house_1.mp3"}, {52, "d_house_2.mp3"}};
    writeSlotPictures({116, 73, 61, 191, 193, 128, 103, 34, 52});
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.slot);
        clearEvents();
        openMapAt(world::kSlots[p.slot].x);
        pastRideIn();
        tapSlot(p.slot);
        EXPECT_EQ(effectsOf(p.clip), 1u);
        if (p.slot == 73) {  // the bench sags under the finger
            seconds(0.4);
            EXPECT_LT(map->getSlot(73)->getScaleX(), 0.99f);
        }
        if (p.slot == 61) {  // the dog turns its head
            seconds(0.98);
            EXPECT_NEAR(map->getSlot(61)->getRotation(), 10.0f, 0.5f);
        }
    }
}
