// The parents' corner: a panel over the title screen with two volume sliders (sound
// effects, music), a store-rating button, a share button and a home button that closes it.
// The volumes live in the audio player only and last until the game ends.
#pragma once

#include <eng/Layer.h>
#include <eng/Slider.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

namespace eng {
class MenuItemImage;
}

class SoundSetting : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(SoundSetting)
    bool init() override;
    /// Leaving the scene closes it: the title screen must not stay locked behind it.
    void onExit() override;
    const char* getClassName() const override { return "SoundSetting"; }

    void HomeCallback(eng::Ref* sender);
    void sliderEventSound(eng::Ref* sender, eng::ui::Slider::EventType type);
    void sliderEventMusic(eng::Ref* sender, eng::ui::Slider::EventType type);
    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);
    void update(float dt) override;

    eng::ui::Slider* getSoundSlider() const { return _soundSlider; }
    eng::ui::Slider* getMusicSlider() const { return _musicSlider; }

private:
    SoundSetting() = default;
    eng::ui::Slider* makeSlider(eng::Vec2 at, eng::Size size);

    eng::Sprite* _overlay = nullptr;
    eng::Sprite* _panel = nullptr;
    eng::Sprite* _rate = nullptr;
    eng::Sprite* _share = nullptr;
    eng::MenuItemImage* _home = nullptr;
    eng::ui::Slider* _soundSlider = nullptr;
    eng::ui::Slider* _musicSlider = nullptr;
};
