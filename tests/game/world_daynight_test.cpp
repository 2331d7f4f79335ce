// Day and night on the world map: the switch both ways, the pictures that follow the view,
// and a map built at night.
#include "WorldMapFixture.h"

using namespace eng;
using testing_support::WorldMapTest;

namespace {

// Pictures that change with the view, by slot, for a closed and an open door where the
// slot has one.
struct ViewCase {
    int slot;
    const char* day;
    const char* night;
};
const ViewCase kBuiltState[] = {
    {34, "d_house_1_day_1.png", "d_house_1_night_1.png"},  // built closed
    {52, "d_house_2_1_day.png", "d_house_2_1_night.png"},  // built open
    {43, "d_game_1_house_day.png", "d_game_1_house_night.png"},
    {59, "d_game_2_house_day.png", "d_game_2_house_night.png"},
    {84, "d_game_4_house_day.png", "d_game_4_house_night.png"},
    {113, "d_game_8_trian_day.png", "d_game_8_trian_night.png"},
    {128, "d_house_6_day.png", "d_house_6_night.png"},
};

class WorldDayNightTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        for (const char* f : {"light_off.png",
                              "up_light_off.png",
                              "up_light_on.png",
                              "d_house_1_day_1.png",
                              "d_house_1_day_2.png",
                              "d_house_1_night_1.png",
                              "d_house_1_night_2.png",
                              "d_house_2_1_day.png",
                              "d_house_2_2_day.png",
                              "d_house_2_1_night.png",
                              "d_house_2_2_night.png",
                              "d_game_1_house_day.png",
                              "d_game_1_house_night.png",
                              "d_game_2_house_day.png",
                              "d_game_2_house_night.png",
                              "d_game_4_house_day.png",
                              "d_game_4_house_night.png",
                              "d_game_8_trian_day.png",
                              "d_game_8_trian_night.png",
                              "d_house_6_day.png",
                              "d_house_6_night.png"})
            writePicture(f, 120, 120, {90, 90, 160, 255}, 10);
    }
    void expectView(bool night) {
        for (int slot = 16; slot <= 24; ++slot)
            EXPECT_EQ(map->getSlot(slot)->getTextureName(), night ? "up_light_on.png" : "up_light_off.png") << slot;
        for (const ViewCase& v : kBuiltState)
            EXPECT_EQ(map->getSlot(v.slot)->getTextureName(), night ? v.night : v.day) << v.slot;
        EXPECT_EQ(map->getSunMoon()->getTextureName(), night ? "world_moon.png" : "world_sun.png");
        EXPECT_EQ(map->getSunMoon()->getName(), night ? "night" : "day");
        EXPECT_EQ(map->getDaySky()->getOpacity(), night ? 0 : 255);
        EXPECT_EQ(map->getNightSky()->getOpacity(), night ? 255 : 0);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(map->getFlockBird(i)->getOpacity(), night ? 0 : 255) << "bird " << i;
        EXPECT_EQ(IsNightView, night);
        EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicFile(), night ? "world_night.mp3" : "world_day.mp3");
    }
    /// Position of the last event of a kind (and file, for sounds) among all events.
    long lastIndexOf(const std::string& ev, const std::string& file = "") const {
        long found = -1;
        for (size_t i = 0; i < _events.size(); ++i)
            if (_events[i].ev == ev && (file.empty() || _events[i].fields["file"] == file)) found = long(i);
        return found;
    }
};

}  // namespace

TEST_F(WorldDayNightTest, TheSunTurnsTheMapToNightAndTheMoonBackToDay) {
    openMap();
    pastRideIn();
    EXPECT_EQ(map->getSlot(16)->getTextureName(), "light_off.png");  // as built, until the first switch back
    const Vec2 sunAt = map->getSunMoon()->getPosition();

    clearEvents();
    tapAt(screenCentre(map->getSunMoon()));
    EXPECT_EQ(effectsOf("sun_to_moon.mp3"), 1u);
    EXPECT_TRUE(IsNightView);
    EXPECT_EQ(map->getSunMoon()->getName(), "night");
    ASSERT_GE(lastIndexOf("music", "world_night.mp3"), 0);
    EXPECT_LT(lastIndexOf("music_stop"), lastIndexOf("music", "world_night.mp3"));
    EXPECT_EQ(events("music").back().fields["loop"], true);

    // The lamps, the windows and the skies wait for the sun to be out of sight.
    seconds(0.2);
    EXPECT_EQ(map->getSlot(16)->getTextureName(), "light_off.png");
    EXPECT_EQ(map->getDaySky()->getOpacity(), 255);
    EXPECT_EQ(map->getFlockBird(0)->getOpacity(), 255);
    EXPECT_LT(map->getSunMoon()->getPositionY(), sunAt.y - 100.0f);
    seconds(0.15);
    EXPECT_EQ(map->getSlot(16)->getTextureName(), "up_light_on.png");
    seconds(0.4);
    expectView(true);
    EXPECT_NEAR(map->getSunMoon()->getPositionY(), sunAt.y, 0.01f);

    clearEvents();
    tapAt(screenCentre(map->getSunMoon()));
    EXPECT_EQ(effectsOf("moon_to_sun.mp3"), 1u);
    EXPECT_LT(lastIndexOf("music", "world_day.mp3"), lastIndexOf("effect", "moon_to_sun.mp3"));
    seconds(0.75);
    expectView(false);
}

TEST_F(WorldDayNightTest, AMapBuiltAtNightOpensStraightInTheNightView) {
    IsNightView = true;
    openMap();
    expectView(true);
    pastRideIn();
    tapAt(screenCentre(map->getSunMoon()));
    seconds(0.75);
    expectView(false);
}

TEST_F(WorldDayNightTest, HouseDoorsShowTheirStateInEitherView) {
    struct Door {
        int slot;
        // pictures after the first and second touch at night, then the day picture of the
        // state the second touch left
        const char* first;
        const char* firstName;
        const char* second;
        const char* secondName;
        const char* thirdByDay;
    };
    const Door doors[] = {
        {34, "d_house_1_night_2.png", "HouseOpen", "d_house_1_night_1.png", "HouseClose", "d_house_1_day_2.png"},
        {52, "d_house_2_2_night.png", "HouseClose", "d_house_2_1_night.png", "HouseOpen", "d_house_2_2_day.png"},
    };
    for (const Door& d : doors) {
        SCOPED_TRACE(d.slot);
        IsNightView = true;
        openMapAt(world::kSlots[d.slot].x);
        pastRideIn();
        Sprite* house = map->getSlot(d.slot);
        tapSlot(d.slot);
        EXPECT_EQ(house->getTextureName(), d.first);
        EXPECT_EQ(house->getName(), d.firstName);
        tapSlot(d.slot);
        EXPECT_EQ(house->getTextureName(), d.second);
        EXPECT_EQ(house->getName(), d.secondName);
        // Open it again (the third touch) and bring the day: the day picture of that state.
        tapSlot(d.slot);
        tapAt(screenCentre(map->getSunMoon()));
        seconds(0.75);
        EXPECT_EQ(house->getTextureName(), d.thirdByDay);
        EXPECT_EQ(house->getName(), d.firstName);
    }
}
