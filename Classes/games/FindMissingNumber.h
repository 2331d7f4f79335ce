// The missing-number train: a steam train rolls in from the right and stops (10 s). Its
// five wagons carry five numbers in a row from StartNo (5..15) on, but the second, third or
// fourth lacks its number. Three number cards rise from the bottom; the child drags the
// card with the missing number onto the gap. As soon as it overlaps the gap the row is
// complete, the train whistles and leaves, and the well-done overlay follows 10 s later
// (next: a new puzzle after 0.6 s without a fade; home: the world map). A wrong card goes
// back to its place when the finger is lifted; there is no negative feedback.
//
// A card is dragged by the finger that grabbed it (frame::Drag): a second finger neither
// takes it over nor drops it, and a cancelled touch ends the drag like a lift.
//
// Stages: arriving (0..10 s, cards below the screen) -> answers open -> dragging until the
// right drop -> solved (train leaves, overlay at 10 s after the drop).
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include "core/DragHelper.h"

class CloseClass;

namespace eng {
class SkeletonAnimation;
}

class FindMissingNumber : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(FindMissingNumber)
    bool init() override;
    /// Does nothing in this game; scheduled every frame.
    void update(float dt) override;
    const char* getClassName() const override { return "FindMissingNumber"; }

    /// Picks up a card or presses an overlay button; always claims the touch.
    bool onTouchesBegan(eng::Touch* touch);
    /// Drags the held card and tests the drop while the finger moves.
    void onTouchesMoved(eng::Touch* touch);
    /// The holding finger lifted (or cancelled): a card not placed goes home.
    void onTouchesEnded(eng::Touch* touch);

    void CloudMovescall(float dt);
    /// The rolling sound, eight times in a row.
    void GameOver(float dt);
    /// The train has arrived: the task is said, the cards rise, the wheels stop.
    void TrainTyreStop(float dt);
    /// The wheels turn again (the train leaves).
    void TainTyreRotate(float dt);
    /// The mascot's happy dance.
    void PlayAnimation(float dt);
    /// A new puzzle, at once and without a fade.
    void RedirectLevel(float dt);
    /// The drag hint: the hand moves from the right card to the gap, for ever.
    void HandHintAnimation(eng::Vec2 start, eng::Vec2 end);
    void Appreciation();

    static constexpr int kCards = 3;
    static constexpr int kWagons = 5;
    static constexpr int kWheels = 12;
    /// The cards' x (cards 1..3; index 0 unused).
    static const float kCardX[kCards + 1];
    /// Where the cards stand once risen, and where a released card goes home.
    static constexpr float kRisenY = 177.189f;
    static constexpr float kHomeY = 178.0f;
    /// Where the train layer stands once the train has arrived.
    static constexpr float kArrivedX = -512.0f;

    // What the scene is doing, for its tests, dumps and benchmarks.
    int getStartNo() const { return StartNo; }
    int getGap() const { return _gap; }
    int getTargetNo() const { return targetNo; }
    /// The number in card slot k (1..4; slot 4 is drawn but never shown).
    int getSlot(int k) const { return _slots[k]; }
    bool areAnswersOpen() const { return _answersOpen; }
    bool isDragging() const { return _drag.active(); }
    bool isSolved() const { return _solved; }
    eng::Sprite* getCard(int k) const { return _cards[k]; }
    eng::Sprite* getWagonNumber(int j) const { return _numbers[j]; }
    eng::Sprite* getGapMarker(int g) const { return _markers[g]; }
    eng::Sprite* getWheel(int w) const { return _wheels[w]; }
    eng::Sprite* getHand() const { return _hand; }
    eng::Layer* getTrain() const { return _train; }
    eng::Layer* getOverlay() const { return _overlay; }
    eng::Sprite* getNextButton() const { return _next; }
    eng::Sprite* getHomeButton() const { return _home; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    CloseClass* getCloseControl() const { return _close; }

private:
    FindMissingNumber() = default;
    void addTrain();
    void chooseNumbers();
    void addWagonNumbers();
    void chooseGap();
    void addCards();
    void addMascot();
    void addOverlay();
    void addDragHint();
    bool pressNext(eng::Vec2 p);
    bool pressHome(eng::Vec2 p);
    void pickCard(eng::Touch* touch, eng::Vec2 p);
    void rightDrop();
    void sendHome(int k);

    float sx = 1.0f, sy = 1.0f;
    int StartNo = 0;
    int _gap = 0;
    int targetNo = 0;
    int _slots[5] = {};
    bool _used[21] = {};
    int _dragged = 0;  // the card last picked up (1..3), 0 before any
    bool _answersOpen = false;
    bool _solved = false;
    frame::Drag _drag;

    eng::Layer* _train = nullptr;
    eng::Sprite* _back = nullptr;
    eng::Sprite* _front = nullptr;
    eng::Sprite* _wheels[kWheels] = {};
    eng::Sprite* _numbers[kWagons] = {};
    eng::Sprite* _cards[kCards + 1] = {};
    eng::Sprite* _markers[kCards + 1] = {};
    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Sprite* _hand = nullptr;
    eng::Layer* _overlay = nullptr;
    eng::Sprite* _next = nullptr;
    eng::Sprite* _home = nullptr;
    CloseClass* _close = nullptr;
};
