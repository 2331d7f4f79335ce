// Bubble number touch: the mascot asks for a number from 1 to 20 and blows bubbles; four
// numbered bubbles settle in the sky and the child taps the one with the asked number. A
// wrong bubble gets a gentle "no" and an encouragement; the right one pops and the game
// ends with praise, particles and an overlay that shows the number as that many objects
// and says it, with a next button for a new puzzle.
//
// Stages: introduction (busy, the mascot talking) -> blowing (side view, bubbles flying
// out; still busy) -> playing -> answering a wrong tap (for the encouragement's length) ->
// won (overlay in after 4 s, the result spoken from 4.86 s, next button when it is said).
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <array>
#include <string>
#include <vector>

class CloseClass;

namespace eng {
class Label;
class PhysicsWorld;
class SkeletonAnimation;
}  // namespace eng

class TouchLetter : public eng::Layer {
public:
    /// A physics scene with no gravity holding one bubble game.
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(TouchLetter)
    bool init() override;
    const char* getClassName() const override { return "TouchLetter"; }

    bool onTouchesBegan(eng::Touch* touch);
    void CloudMovescall(float dt);
    /// 1: the bubbles are blown; 0: the blowing is over and the bubbles take taps.
    void ChangeAnimation(int step);
    /// The encouragement is over: bubbles take taps again.
    void IsTouchCall(float dt);
    /// The result is named: the number and its objects, with the mascot talking.
    void SpeakSoundObject(float dt);
    /// The happy animation after the right bubble.
    void timerUpdate(float dt);
    void Appreciation();
    void NormalAnimation();
    void RandomAnimation(float dt);

    /// The numbers on the four bubbles for asked number n: n once, at a random place, and three
    /// different other numbers from 1..20.
    static std::array<int, 4> chooseBubbleNumbers(int n);

    // What the scene is doing, for the scene's own tests and dumps.
    int getAskedNumber() const { return _n; }
    int getIntroduction() const { return _intro; }
    bool isBusy() const { return _busy; }
    bool isDone() const { return _done; }
    bool isAnswering() const { return _answering; }
    eng::Sprite* getBubble(int k) const { return _bubbles[k]; }
    eng::Sprite* getShell(int k) const { return _shells[k]; }
    eng::Layer* getOverlay() const { return _overlay; }
    eng::Sprite* getNextButton() const { return _next; }
    const std::vector<eng::Sprite*>& getObjects() const { return _objects; }
    eng::SkeletonAnimation* getFrontMascot() const { return _front; }
    eng::SkeletonAnimation* getSideMascot() const { return _side; }
    eng::Sprite* getBanner() const { return _banner; }
    eng::Label* getNumberLabel() const { return _label; }
    CloseClass* getCloseControl() const { return _close; }
    eng::PhysicsWorld* getPhysicsWorld() const { return _world; }

    /// Where the four number bubbles settle.
    static const eng::Vec2 kTargets[4];

private:
    TouchLetter() = default;
    void speakIntroduction();
    void addTrees();
    void addBanner();
    void addBubbles();
    void addMascots();
    void addOverlay();
    void blowBubbles();
    bool pressNext(eng::Vec2 p);
    int bubbleAt(eng::Vec2 p) const;
    void answerRight(int m);
    void answerWrong();

    float sx = 1.0f, sy = 1.0f;
    eng::PhysicsWorld* _world = nullptr;
    int _n = 1;
    int _intro = 1;
    int _numbers[4] = {};
    bool _done = false;
    bool _answering = false;
    bool _busy = false;
    eng::Sprite* _bubbles[10] = {};
    eng::Sprite* _shells[10] = {};
    eng::SkeletonAnimation* _front = nullptr;
    eng::SkeletonAnimation* _side = nullptr;
    eng::Sprite* _banner = nullptr;
    eng::Label* _label = nullptr;
    eng::Layer* _overlay = nullptr;
    eng::Sprite* _next = nullptr;
    std::vector<eng::Sprite*> _objects;
    std::vector<std::string> _idle;
    CloseClass* _close = nullptr;
};
