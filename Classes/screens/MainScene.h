// The title screen: the game's title over a painted background with touchable toys (a
// cat, three cubes, a monkey, the mascot on a scooter), the spoken title, and three
// buttons: play (the world map), the parents' button and the more-apps button. The two
// grown-up buttons open only when held for 3 seconds.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

class MainScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(MainScene)
    bool init() override;
    const char* getClassName() const override { return "MainScene"; }

    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void update(float dt) override;

    void PopUpSoundCall(float dt);
    void OpenParents(float dt);
    void OpenMoreApp(float dt);
    void ChangeEyeBlink();

    /// The store address the more-apps button opens for a publisher name.
    static std::string moreAppsAddress(const std::string& publisher);

private:
    MainScene() = default;
    void buildSprites();
    void startIdleLoops();
    eng::Sprite* addSprite(eng::Node* parent, const char* file, eng::Vec2 pos, int z, float scale,
                           eng::Vec2 anchor = eng::Vec2::ANCHOR_MIDDLE, bool visible = true);
    void startHold(eng::Sprite* button, void (MainScene::*open)(float), const char* key);
    bool grownUpPanelOpenOrComing() const;

    float sx = 1.0f, sy = 1.0f;
    eng::Sprite* _background = nullptr;
    eng::Sprite* _title = nullptr;
    eng::Sprite* _playButton = nullptr;
    eng::Sprite* _parentsButton = nullptr;
    eng::Sprite* _moreButton = nullptr;
    eng::Sprite* _cubes[3] = {nullptr, nullptr, nullptr};
    eng::Sprite* _catOpen = nullptr;
    eng::Sprite* _catShut = nullptr;
    eng::Layer* _bikeGroup = nullptr;
    eng::Sprite* _bikeBody = nullptr;
    eng::Sprite* _frontWheel = nullptr;
    eng::Sprite* _backWheel = nullptr;
    eng::Sprite* _mascot = nullptr;       // "bike_ride_main_bike_front_3.png"
    eng::Sprite* _mascotOther = nullptr;  // the other face, shown while blinking
    eng::Sprite* _monkeyOpen = nullptr;
    eng::Sprite* _monkeyShut = nullptr;
    eng::Sprite* _holdOverlay = nullptr;
    eng::Sprite* _holdHint = nullptr;
};
