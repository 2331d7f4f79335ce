// The world map: the 11264-point-wide scrolling hub. The mascot rides a vehicle at the
// centre of the screen while the world scrolls behind it under the two arrow buttons; nine
// game entrances stand along the way, the sun and moon switch day and night, and the
// scenery sways, drifts and answers touches.
//
// The map layer holds the sky (day and night pictures, the sun or moon), the hold hint of
// the home button, the world layer (ground, landscape slots 25-193, balloons, clouds,
// birds), the mascot, the upper layer (slots 1-24, in front of the mascot), the arrows and
// the home button. The world and upper layers move together; their x is the scroll offset,
// kept in worldLastPos so that the next map opens where the child left this one.
//
// The sources: DemoLavelScreen.cpp builds the map, greets, scrolls and runs the touch
// chain and the game entrances; WorldMapRides.cpp the mascot's vehicle; WorldMapDayNight.cpp
// the two views; WorldMapLife.cpp the idle motions and the scenery's touch reactions.
#pragma once

#include <eng/Layer.h>
#include <eng/Skeleton.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <array>
#include <cstdint>

#include "world/WorldMapSlots.h"

class DemoLavelScreen : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(DemoLavelScreen)
    bool init() override;
    const char* getClassName() const override { return "DemoLavelScreen"; }

    /// Runs the touch chain; always claims the touch so moved and ended follow.
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    /// Lifting the finger anywhere parks the ride, stops scrolling and cancels the home hold.
    void onTouchEnded(eng::Touch* touch);
    void onTouchesCancelled(eng::Touch* touch);

    /// Scrolls both layers by 6 points while an arrow is held (every frame; dt unused).
    void MoveScreen(float dt);
    /// Every frame from 3 s on: the fountain's sound in and out of view, the arrows' visibility.
    void updateLayer();
    /// 3 s of holding the home button: back to the title screen.
    void openHome();
    /// Leaves for the game in WhichGameMiniGame (dt unused).
    void OpenScene(float dt);
    /// Sets the lamps' and houses' pictures for the view named by the sun or moon (dt unused).
    void HillsImageChange(float dt);
    /// Parks the vehicle when a ride is under way.
    void changeTilkoAnimation();
    /// Shows the mascot's "m_1" part instead of "m_2" (the end of the greeting).
    void changeAnimationSlot();
    /// Releases a bird at a point of the world layer; it flies off the top of the world.
    void birdFly(eng::Vec2 point);

    /// The scene a mini-game opens with, by its WhichGameMiniGame value; null when the map
    /// has no such game.
    using SceneFactory = eng::Scene* (*)();
    static SceneFactory sceneForGame(int game);

    /// Where a released bird flies: from p towards a point drawn with u1, u2 in [0, 1), up to
    /// the top of the world (y 1500), with the whole-point truncations the flight is built with.
    struct BirdFlight {
        eng::Vec2 target;
        float seconds;
        bool facesRight;
    };
    static BirdFlight planBirdFlight(eng::Vec2 p, double u1, double u2);

    // --- what the map shows (non-owning; for the tour, tools and tests) ------------------
    eng::Layer* getWorldLayer() const { return worldLayer; }
    eng::Layer* getUpperLayer() const { return upperLayer; }
    /// Landscape slot 1..193 (null outside).
    eng::Sprite* getSlot(int slot) const {
        return slot >= 1 && slot <= world::kSlotCount ? scenery[size_t(slot)] : nullptr;
    }
    eng::Sprite* getFreeBalloon(int i) const { return i >= 0 && i < 10 ? freeBalloons[size_t(i)] : nullptr; }
    eng::SkeletonAnimation* getFlockBird(int i) const { return i >= 0 && i < 12 ? flockBirds[size_t(i)] : nullptr; }
    eng::SkeletonAnimation* getMascot() const { return mascot; }
    eng::Sprite* getNextArrow() const { return nextArrow; }
    eng::Sprite* getBackArrow() const { return backArrow; }
    eng::Sprite* getHomeButton() const { return homeButton; }
    eng::Sprite* getSunMoon() const { return sunMoon; }
    eng::Sprite* getDaySky() const { return bgDay; }
    eng::Sprite* getNightSky() const { return bgNight; }
    eng::Sprite* getHoldHint() const { return holdHint; }
    eng::Sprite* getHoldOverlay() const { return holdOverlay; }
    eng::Sprite* getTouchMarker() const { return touchMarker; }
    int getVehicleType() const { return vehicleType; }
    int getFountainTaps() const { return fountainTaps; }
    bool isFountainOn() const { return fountainOn; }

private:
    DemoLavelScreen() = default;

    // building (DemoLavelScreen.cpp)
    void buildSky();
    void buildLandscape();
    void buildButtons();
    void startGreeting();

    // touch chain steps (DemoLavelScreen.cpp)
    void startHomeHold();
    void startScrolling(bool toTheRight);
    bool fireEntrance(int row, eng::Touch* touch);
    bool popBalloonAt(eng::Vec2 worldPoint);
    bool pixelHit(int slot, eng::Touch* touch) const;

    // rides (WorldMapRides.cpp)
    void buildMascot();
    void startArrowRide(bool toTheRight);

    // day and night (WorldMapDayNight.cpp)
    void switchDayNight();
    void restoreNightView();

    // ambient life (WorldMapLife.cpp)
    void startSlotMotion(int slot);
    void addFreeBalloons();
    void startBalloonMotion(eng::Sprite* balloon, bool evenSlot);
    void startTreeMotions();
    void startTreeSway(eng::Sprite* tree, int slot);
    void startSwing();
    void buildClouds();
    void buildFlock();
    eng::SkeletonAnimation* makeBird();
    bool callBird(eng::Vec2 worldPoint);
    void reactTrees(eng::Touch* touch, eng::Vec2 worldPoint);
    void treeExtra(eng::Sprite* tree, int slot, eng::Vec2 worldPoint);
    bool cluckHen(eng::Touch* touch);
    bool bounceBuilding(eng::Touch* touch);
    void toggleHouseDoor(int slot);
    bool tapFountain(eng::Touch* touch, eng::Vec2 worldPoint);

    eng::Layer* worldLayer = nullptr;
    eng::Layer* upperLayer = nullptr;
    std::array<eng::Sprite*, world::kSlotCount + 1> scenery{};  // index = slot; 0 unused
    eng::Sprite* bgDay = nullptr;
    eng::Sprite* bgNight = nullptr;
    eng::Sprite* sunMoon = nullptr;
    eng::Sprite* nextArrow = nullptr;
    eng::Sprite* backArrow = nullptr;
    eng::Sprite* homeButton = nullptr;
    std::array<eng::Sprite*, 12> clouds{};
    std::array<eng::SkeletonAnimation*, 12> flockBirds{};
    std::array<eng::Sprite*, 10> freeBalloons{};
    std::array<eng::Node*, 3> fountainJets{};
    eng::SkeletonAnimation* mascot = nullptr;
    int vehicleType = 1;        // 1 scooter, 2 skateboard, 3 helicopter
    bool ridePending = false;   // a moving ride animation not parked yet
    bool altSlotShown = false;  // "m_2" shown instead of "m_1"
    eng::Sprite* holdHint = nullptr;
    eng::Sprite* holdOverlay = nullptr;
    eng::Sprite* touchMarker = nullptr;
    uint32_t rideSoundId = 0;
    uint32_t birdSoundId = 0;
    uint32_t fountainSoundId = 0;
    bool fountainOn = false;
    bool fountainInView = false;
    int fountainTaps = 0;
    bool nextArrowShown = false;
    bool backArrowShown = true;
    eng::Size winSize;
    eng::Vec2 screenScale{1.0f, 1.0f};
    eng::Vec2 touchPoint;
    bool scrolling = false;
    bool nextHeld = false;
    bool backHeld = false;
    int scrollStep = 0;
};
