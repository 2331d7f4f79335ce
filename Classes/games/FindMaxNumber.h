// Min/max fishing: under the sea three open shells each hold a number; the mascot in its boat
// asks for the largest or the smallest of them. The child taps the right number: the rope
// swings out onto it, the hook takes it and pulls it up, and the well-done overlay comes in
// with next (a new puzzle) and home (the world map). A wrong number brings a "no" and an
// encouragement, only while nothing else is being said.
//
// Stages: opening voice (numbers locked) -> answering (wrong taps answered one at a time) ->
// caught (locked for good; the others sink away at 1.7 s, the overlay at 2.0 s).
// Fish of four kinds swim by and clouds drift for as long as the scene runs; the visible hook
// follows the rope's end every frame.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <array>
#include <string>
#include <vector>

#include "core/MiniGameFrame.h"

class CloseClass;

namespace eng {
class SkeletonAnimation;
}

class FindMaxNumber : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(FindMaxNumber)
    bool init() override;
    const char* getClassName() const override { return "FindMaxNumber"; }

    virtual bool onTouchesBegan(eng::Touch* touch);
    virtual void onTouchesMoved(eng::Touch* touch);
    virtual void onTouchesEnded(eng::Touch* touch);
    /// Every frame: the visible hook goes to the rope's end and turns with it.
    void update(float dt) override;

    void CloudMovescall(float dt);
    /// The opening voice is over: the numbers take taps.
    void StartTouch(float dt);
    void FishOneCall(float dt);
    void FishTwoCall(float dt);
    void FishThreeCall(float dt);
    void FishFourCall(float dt);
    /// The sea starts to move.
    void StartAnimation(float dt);
    /// Just after the right answer: particles, the rope pulls up, the hook carries the number.
    void GameOver(float dt);
    void Appreciation();
    void NormalAnimation();
    void RandomAnimation(float dt);

    /// The task: find the maximum or the minimum.
    enum Task { kMaximum = 1, kMinimum = 2 };
    /// The puzzle: the task, the three numbers shown (slots 1 to 3) and the number to catch.
    struct Puzzle {
        int task = kMaximum;
        int drawn = 0;               // the number drawn first, the largest shown
        std::array<int, 4> slots{};  // slot 4 is drawn but never shown
        int target = 0;
    };
    /// Draws the numbers for `task` as the game does (the engine's shared random engine).
    static Puzzle drawPuzzle(int task);
    /// Where slot i (1..3) stands (x).
    static float slotX(int i);

    // What the scene is doing, for its tests, the tour and the benchmarks.
    int getTask() const { return WhichFindNo; }
    int getTarget() const { return LettorNo; }
    int getSlotNumber(int i) const { return _slots[size_t(i - 1)]; }
    bool isTouchLocked() const { return _touchLock; }
    int getCaughtSlot() const { return _caughtSlot; }
    eng::Sprite* getNumber(int i) const { return _numbers[i - 1]; }
    eng::Sprite* getShell(int i) const { return _shells[i - 1]; }
    eng::Sprite* getRope() const { return _rope; }
    eng::Sprite* getInnerHook() const { return _innerHook; }
    eng::Sprite* getHook() const { return _hook; }
    eng::Sprite* getBoat() const { return _boat; }
    eng::Sprite* getSea() const { return _sea; }
    eng::Sprite* getTaskSign() const { return _sign; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    eng::Layer* getOverlay() const { return _overlay; }
    const frame::WellDone& getButtons() const { return _buttons; }
    CloseClass* getCloseControl() const { return _close; }

private:
    FindMaxNumber() = default;
    void speakOpening();
    void addBoat();
    void addSea();
    void addRodAndRope();
    void startFish();
    void addShells();
    void addOverlay();
    void addTaskSign();
    void swimFish(int kind);
    bool pressButtons(eng::Vec2 p);
    void answerRight(int slot);
    void answerWrong();

    frame::Scale _scale;
    int WhichFindNo = kMaximum;
    int LettorNo = 0;
    std::array<int, 4> _slots{};
    bool _touchLock = true;
    int _caughtSlot = 0;
    int _caughtNumber = 0;
    eng::Vec2 _touch;
    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Sprite* _boat = nullptr;
    eng::Sprite* _rod = nullptr;
    eng::Sprite* _rope = nullptr;
    eng::Sprite* _innerHook = nullptr;
    eng::Sprite* _hook = nullptr;
    eng::Sprite* _sea = nullptr;
    eng::Sprite* _sea9 = nullptr;
    eng::Sprite* _front = nullptr;
    eng::Sprite* _sign = nullptr;
    eng::Sprite* _shells[3] = {};
    eng::Sprite* _numbers[3] = {};
    eng::Layer* _overlay = nullptr;
    frame::WellDone _buttons;
    std::vector<std::string> _idle;
    CloseClass* _close = nullptr;
};
