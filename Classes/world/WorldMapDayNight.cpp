// Day and night on the world map. Touching the sun turns day into night and the moon turns
// it back: the sky, the music, the street lamps, the houses' windows and the birds change
// with it. The view lives in IsNightView, so the next map opens in the same one; the sun or
// moon's node name ("day" / "night") says which way the next switch goes.
#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Audio.h>

#include "core/CustomActions.h"
#include "core/GameState.h"
#include "world/DemoLavelScreen.h"

using namespace eng;

namespace {

// Pictures that change with the view, in the order they are set. Houses with a door have a
// picture for each door state; their "open" pictures apply while the slot is named "HouseOpen".
struct ViewPicture {
    int slot;
    const char* day;
    const char* night;
    const char* dayOpen = nullptr;
    const char* nightOpen = nullptr;
};
const ViewPicture kViewPictures[] = {
    {34, "d_house_1_day_1.png", "d_house_1_night_1.png", "d_house_1_day_2.png", "d_house_1_night_2.png"},
    {43, "d_game_1_house_day.png", "d_game_1_house_night.png"},
    {52, "d_house_2_2_day.png", "d_house_2_2_night.png", "d_house_2_1_day.png", "d_house_2_1_night.png"},
    {59, "d_game_2_house_day.png", "d_game_2_house_night.png"},
    {84, "d_game_4_house_day.png", "d_game_4_house_night.png"},
    {113, "d_game_8_trian_day.png", "d_game_8_trian_night.png"},
    {128, "d_house_6_day.png", "d_house_6_night.png"},
};

constexpr float kSwitchHalf = 0.3f;  // the sun drops in 0.3 s and the moon rises in 0.3 s

// The sun or moon drops out of sight, changes picture and rises again.
Action* dropAndRise(const char* picture) {
    return Sequence::create(EaseBackInOut::create(MoveBy::create(kSwitchHalf, Vec2(0.0f, -500.0f))),
                            ImageChange::create(picture, 0.0f),
                            EaseBackInOut::create(MoveBy::create(kSwitchHalf, Vec2(0.0f, 500.0f))));
}

Action* fadeLater(bool in) {
    FiniteTimeAction* fade = in ? static_cast<FiniteTimeAction*>(FadeIn::create(kSwitchHalf))
                                : static_cast<FiniteTimeAction*>(FadeOut::create(kSwitchHalf));
    return Sequence::create(DelayTime::create(kSwitchHalf), fade);
}

}  // namespace

void DemoLavelScreen::switchDayNight() {
    auto* audio = AudioEngine::getInstance();
    const bool toNight = sunMoon->getName() == "day";
    for (Node* child : worldLayer->getChildren())
        if (child->getName() == "bird") child->runAction(fadeLater(!toNight));

    if (toNight) {
        audio->playEffect("sun_to_moon.mp3");
        IsNightView = true;
        sunMoon->setName("night");
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic("world_night.mp3", true);
        sunMoon->runAction(dropAndRise("world_moon.png"));
        bgDay->runAction(fadeLater(false));
        bgNight->runAction(fadeLater(true));
    } else {
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic("world_day.mp3", true);
        audio->playEffect("moon_to_sun.mp3");
        IsNightView = false;
        sunMoon->setName("day");
        sunMoon->runAction(dropAndRise("world_sun.png"));
        bgNight->runAction(fadeLater(false));
        bgDay->runAction(fadeLater(true));
    }
    scheduleOnce([this](float dt) { HillsImageChange(dt); }, kSwitchHalf, "HillsImageChange");
}

void DemoLavelScreen::HillsImageChange(float) {
    const bool night = sunMoon->getName() == "night";
    for (int slot = 1; slot <= world::kSlotCount; ++slot)
        if (scenery[size_t(slot)]->getName() == "light")
            scenery[size_t(slot)]->setTexture(night ? "up_light_on.png" : "up_light_off.png");
    for (const ViewPicture& item : kViewPictures) {
        Sprite* s = scenery[size_t(item.slot)];
        const bool open = item.dayOpen && s->getName() == "HouseOpen";
        if (open)
            s->setTexture(night ? item.nightOpen : item.dayOpen);
        else
            s->setTexture(night ? item.night : item.day);
    }
}

// A map built at night opens straight in the night view, without visible fades.
void DemoLavelScreen::restoreNightView() {
    for (Node* child : worldLayer->getChildren())
        if (child->getName() == "bird") child->setOpacity(0);
    sunMoon->setName("night");
    sunMoon->runAction(ImageChange::create("world_moon.png", 0.0f));
    bgDay->runAction(Sequence::create(DelayTime::create(0.0f), FadeOut::create(0.0f)));
    bgNight->runAction(Sequence::create(DelayTime::create(0.0f), FadeIn::create(0.0f)));
    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("world_night.mp3", true);
    HillsImageChange(0.0f);
}
