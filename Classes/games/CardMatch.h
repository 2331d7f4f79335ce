// Memory cards: twelve cards in a 4 x 3 grid carry six numbers from 1 to 20, each on two
// cards. They lie face up while the mascot asks the child to memorise them (4.88 s), then
// turn face down. The child turns two at a time: the first says its number; a matching
// second stays open with coins and praise, a wrong one makes the mascot shake its head and
// both turn back after 1 s. Six pairs found: the closing clip, the happy dance and the
// well-done overlay (next deals a new game, home goes to the world map).
//
// A card is the pair (face i, back i) at one grid slot; the face's opacity is its state:
// 255 it can be turned, 254 it is open in the current pair or matched.
//
// Stages: memorise (startLock) -> play (each pair locks touches for 1.1 s after its second
// card) -> won (close control hidden, overlay in at 2.5 s) -> overlay shown.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

class CloseClass;

namespace eng {
class SkeletonAnimation;
}

class CardMatch : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(CardMatch)
    ~CardMatch() override = default;
    /// Does nothing; scheduled every frame.
    void update(float dt) override;
    bool init() override;
    const char* getClassName() const override { return "CardMatch"; }

    /// Always claims the touch.
    bool onTouchBegan(eng::Touch* touch);
    /// Moves, lifts and cancels only read the touch's location.
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    /// The memorising is over: touches are taken and the cards turn face down.
    void StartTouchScreen(float dt);
    /// Every card that can be turned (face opacity 255) turns face down.
    void FlipCard(float dt);
    /// The pair's lock is over.
    void EnableTouch(float dt);
    /// The happy animation after the sixth pair.
    void timerUpdate(float dt);
    void Appreciation();

    static constexpr int kCards = 12;
    static constexpr int kPairs = 6;
    /// Grid slots 1..12 (index 0 unused), design points.
    static const eng::Vec2 kSlots[kCards + 1];

    // What the scene is doing, for its tests and dumps.
    eng::Sprite* getFace(int i) const { return faces[i]; }
    eng::Sprite* getBack(int i) const { return backs[i]; }
    /// The number printed on card i (1..12).
    int numberOf(int i) const { return faces[i] ? faces[i]->getTag() : 0; }
    /// Grid slot (1..12) card i lies on.
    int slotOf(int i) const { return _slotOf[i]; }
    bool isStartLocked() const { return startLock; }
    bool isPairLocked() const { return pairLock; }
    int getOpenCount() const { return openCount; }
    int getMatchCount() const { return matchCount; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    eng::Layer* getOverlay() const { return overlayLayer; }
    eng::Sprite* getNextButton() const { return _next; }
    eng::Sprite* getHomeButton() const { return _home; }
    CloseClass* getCloseControl() const { return _close; }

private:
    CardMatch() = default;
    void deal();
    void addMascot();
    void addOverlay();
    void showFacesUp();
    bool pressHome(eng::Vec2 p);
    bool pressNext(eng::Vec2 p);
    /// Card i can be turned by a touch at p.
    bool canTurn(int i, eng::Vec2 p) const;
    void turn(int i);
    void answerMatch();
    void answerMismatch();
    void win();

    eng::Sprite* faces[kCards + 1] = {};
    eng::Sprite* backs[kCards + 1] = {};
    bool numberUsed[21] = {};
    bool slotUsed[kCards + 1] = {};
    int _slotOf[kCards + 1] = {};
    bool startLock = false;
    bool pairLock = false;
    bool secondPick = false;
    int openCount = 0;
    int matchCount = 0;
    int firstTag = 0, firstIndex = 0;
    int secondTag = 0, secondIndex = 0;
    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Layer* overlayLayer = nullptr;
    eng::Sprite* _next = nullptr;
    eng::Sprite* _home = nullptr;
    CloseClass* _close = nullptr;
    float sx = 1.0f, sy = 1.0f;
};
