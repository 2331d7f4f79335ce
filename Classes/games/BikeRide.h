// The scooter ride: a side-scrolling ride. The child holds the ride button to make the
// scooter go (it rides on while any finger stays down); the landscape scrolls past in
// parallax layers (mountains and bushes at half the speed of trees, road and clouds), and
// the numbers 1 to 20 come along one every 3 s of riding, some on the road, some in the
// air where only a jump reaches them. Riding into a number collects it: it is spoken and
// fills its slot in the number bar along the bottom, which shifts left at the 9th, 13th
// and 17th number. Once number 20 is collected or has gone past, a results board shows
// every collected number flying to its place, and a back button returns to the world map.
// There is no mascot in this game.
//
// Stages: standing -> riding (while a finger holds on after the ride button) <-> standing
// -> ended (number 20 collected or passed) -> results board 2.5 s later -> the back
// button 6 s after that -> world map.
//
// Fingers: a cancelled touch counts as a lift, and going to the background forgets every
// finger and stops the ride at once; coming back needs a new press of the ride button.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <array>
#include <set>
#include <vector>

#include "core/AppLifecycle.h"

class CloseClass;

class BikeRide : public eng::Layer, public BackgroundAware {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(BikeRide)
    bool init() override;
    const char* getClassName() const override { return "BikeRide"; }

    /// Ride, jump and back buttons; every touch is claimed and counted as a finger down.
    bool onTouchesBegan(eng::Touch* touch);
    /// Remembers where the finger is, nothing else.
    void onTouchesMoved(eng::Touch* touch);
    /// A finger comes up: the ride stops when it was the last one down.
    void onTouchesEnded(eng::Touch* touch);
    /// The system took the finger away: handled exactly like a lift.
    void onTouchesCancelled(eng::Touch* touch);

    /// Scrolling and tile recycling while riding, collecting, and the end on number 20.
    void update(float dt) override;

    void CloudMovescall(float dt);
    /// A tree group at the right edge (offset 1024), while riding only.
    void TreeMoveCreate(float dt);
    /// The first two tree groups of the set-up, at offsets 0 and 768.
    void AllLayerSpeedSlow();
    void AllLayerSpeedStop();
    /// Sends the next number (every 3 s, while riding).
    void MoveAlphabets(float dt);
    void BikeStartSound(float dt);
    void BikeStopSound(float dt);
    void OpenCompleteScreen(float dt);
    /// The results board.
    void OpenComplete(float dt);
    void CarSoundStop(float dt);
    void timerUpdate(float dt);
    /// Bar slot n shows its filled picture.
    void ChangeLetter(int n);
    /// Leaving the game: silences every sound the ride still has to make (the scooter loop,
    /// its restarts, the stop sound, the board's sounds) and freezes the ride for the fade.
    void CarSoundStopAll(float dt);
    /// The close control's hook for this game: CarSoundStopAll on the game layer.
    static void stopSounds(eng::Node* gameLayer);

    // BackgroundAware: the ride stops when the application leaves the screen.
    void didEnterBackground() override;
    void willEnterForeground() override {}

    // What the ride is doing, for its tests, the tour and the benchmarks.
    int getCount() const { return _count; }
    /// One more than the number of fingers down.
    int getTouchCounter() const { return 1 + int(_fingers.size()); }
    bool isRiding() const { return _riding; }
    bool isJumping() const { return _jumping; }
    bool isEngineSoundOn() const { return _engineSound; }
    bool isEnded() const { return _ended; }
    bool isLastNumberPassed() const { return _lastPassed; }
    bool isCollected(int n) const { return n >= 1 && n <= 20 && _collected[n - 1]; }
    uint32_t getScooterSound() const { return _scooterId; }
    eng::Sprite* getNumber(int n) const { return n >= 1 && n <= 20 ? _numbers[n - 1] : nullptr; }
    eng::Sprite* getSlot(int n) const { return n >= 1 && n <= 20 ? _slots[n - 1] : nullptr; }
    eng::Sprite* getFinishNumber(int n) const { return n >= 1 && n <= 20 ? _finish[n - 1] : nullptr; }
    eng::Sprite* getRideButton() const { return _rideButton; }
    eng::Sprite* getJumpButton() const { return _jumpButton; }
    eng::Sprite* getHomeButton() const { return _homeButton; }
    eng::Sprite* getFront() const { return _front; }
    eng::Sprite* getWheel(int k) const { return _wheels[k]; }
    eng::Layer* getMountainLayer() const { return _mountainLayer; }
    eng::Layer* getCloudLayer() const { return _cloudLayer; }
    eng::Layer* getBushLayer() const { return _bushLayer; }
    eng::Layer* getTreeLayer() const { return _treeLayer; }
    eng::Layer* getRoadLayer() const { return _roadLayer; }
    eng::Layer* getBikeLayer() const { return _bikeLayer; }
    eng::Layer* getHomeLayer() const { return _homeLayer; }
    /// Tile pairs, first tile then second: mountain, hill, bush, road.
    eng::Sprite* getMountainTile(int k) const { return _mountains[k]; }
    eng::Sprite* getHillTile(int k) const { return _hills[k]; }
    eng::Sprite* getBushTile(int k) const { return _bushes[k]; }
    eng::Sprite* getRoadTile(int k) const { return _roads[k]; }
    CloseClass* getCloseControl() const { return _close; }
    /// Tree groups on the tree layer (each of ten sprites), recycled once out of view.
    size_t getTreeGroupCount() const { return _treeGroups.size(); }

    /// Where the numbers are sent from (screen points): on the road and in the air.
    static constexpr eng::Vec2 kRoadStart{1250.51f, 317.347f};
    static constexpr eng::Vec2 kAirStart{1250.51f, 618.0f};

private:
    BikeRide() = default;
    using TreeGroup = std::array<eng::Sprite*, 10>;

    eng::Layer* addScrollLayer(int z);
    void addLandscape();
    void addBike();
    void addButtons();
    void addNumberBar();
    void addHomeLayer();
    void addTreeGroup(float offset);
    bool pressHome(eng::Vec2 p);
    bool pressRide(eng::Vec2 p);
    bool pressJump(eng::Vec2 p);
    void fingerUp(eng::Touch* touch);
    void stopRiding();
    void stopLandscape();
    void recycleTiles();
    void scroll();
    void collectNumbers();
    void collect(int n);
    void endRide();
    void playScooterLoop();

    float sx = 1.0f, sy = 1.0f;
    float w = 1024.0f, h = 768.0f;
    int _count = 0;
    std::set<int> _fingers;  // ids of the fingers down on this scene
    bool _collected[20] = {};
    bool _riding = false;
    bool _jumping = false;
    bool _engineSound = false;
    bool _lastPassed = false;
    bool _ended = false;
    uint32_t _scooterId = 0;
    eng::Vec2 _touchAt;

    eng::Layer* _mountainLayer = nullptr;
    eng::Layer* _cloudLayer = nullptr;
    eng::Layer* _bushLayer = nullptr;
    eng::Layer* _treeLayer = nullptr;
    eng::Layer* _roadLayer = nullptr;
    eng::Layer* _bikeLayer = nullptr;
    eng::Layer* _homeLayer = nullptr;
    eng::Sprite* _mountains[2] = {};
    eng::Sprite* _hills[2] = {};
    eng::Sprite* _bushes[2] = {};
    eng::Sprite* _roads[2] = {};
    eng::Sprite* _numbers[20] = {};
    eng::Sprite* _slots[20] = {};
    eng::Sprite* _finish[20] = {};
    eng::Sprite* _rideButton = nullptr;
    eng::Sprite* _jumpButton = nullptr;
    eng::Sprite* _homeButton = nullptr;
    eng::Sprite* _back = nullptr;
    eng::Sprite* _wheels[2] = {};
    eng::Sprite* _front = nullptr;
    eng::Sprite* _blinkFront = nullptr;
    std::vector<TreeGroup> _treeGroups;
    CloseClass* _close = nullptr;
};
