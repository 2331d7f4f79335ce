// Balloon pop: ten numbered balloons drift and bounce in a gravity-free physics world; the
// mascot asks for a number from 1 to 20 and the child pops the five balloons that carry it.
// A wrong balloon brings a "no" and an encouragement (only while nothing else is being
// said); the fifth right pop sends every balloon flying off the top, the mascot is praised
// and an overlay shows the number as that many objects and says it, with a next button for
// a new game.
//
// The world: a wall box the size of the window, the balloons as bouncing circles
// (restitution 1, no friction), and an invisible box where the mascot stands. Every 4 s each
// balloon gets half of its own position as its new velocity, so none ever stops for good.
//
// Stages: introduction (spoken while the balloons already fly; right balloons pop at once,
// wrong ones bring no feedback yet) -> popping -> won (fly-off, praise, overlay at 2.5 s,
// the number and its objects said at 5.86 s, the next button when they are said).
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <string>
#include <vector>

class CloseClass;

namespace eng {
class Label;
class PhysicsBody;
class PhysicsContact;
class PhysicsWorld;
class SkeletonAnimation;
}  // namespace eng

class BallonPop : public eng::Layer {
public:
    /// A physics scene with no gravity holding one balloon game.
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(BallonPop)
    bool init() override;
    const char* getClassName() const override { return "BallonPop"; }

    virtual bool onTouchesBegan(eng::Touch* touch);
    virtual void onTouchesMoved(eng::Touch* touch);
    virtual void onTouchesEnded(eng::Touch* touch);
    /// Every contact is kept: the balloons bounce as the world computes.
    bool onContactBegin(eng::PhysicsContact& contact);
    /// The balloon push, every 4 s: each balloon's velocity becomes half its position.
    void update(float dt) override;

    void CloudMovescall(float dt);
    void Appreciation();
    /// The happy animation, once after a win.
    void timerUpdate(float dt);
    /// The completion particles, once after a win.
    void GameOver(float dt);
    /// The number and its object word, said with the mascot talking; then the next button.
    void SpeakSoundObject(float dt);
    void NormalAnimation();

    static constexpr int kBalloons = 10;
    static constexpr int kRightBalloons = 5;
    /// Where balloon j (0-based) starts: rows of four from the top left.
    static eng::Vec2 startPoint(int j);

    // What the scene is doing, for its tests, the tour and the benchmarks.
    int getTargetNumber() const { return targetNumber; }
    int getTargetCount() const { return targetCount; }
    int getPoppedCount() const { return poppedCount; }
    bool isGameWon() const { return gameWon; }
    eng::Sprite* getBalloon(int j) const { return _balloons[j]; }
    eng::Sprite* getBalloonNumber(int j) const { return _numbers[j]; }
    eng::PhysicsBody* getBalloonBody(int j) const { return _bodies[j]; }
    eng::Node* getWalls() const { return _walls; }
    eng::Sprite* getObstacle() const { return _obstacle; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    eng::Sprite* getBanner() const { return _banner; }
    eng::Label* getNumberLabel() const { return _label; }
    eng::Layer* getOverlay() const { return _overlay; }
    eng::Sprite* getNextButton() const { return _next; }
    const std::vector<eng::Sprite*>& getObjects() const { return _objects; }
    CloseClass* getCloseControl() const { return _close; }
    eng::PhysicsWorld* getPhysicsWorld() const { return _world; }

private:
    BallonPop() = default;
    void listenTouches();
    void speakIntroduction();
    void addWalls();
    void addBanner();
    void drawDistractors(int out[kBalloons]);
    void addBalloons(const int numbers[kBalloons]);
    void placeRightBalloons();
    void addMascot();
    void addObstacle();
    void addOverlay();
    void joinWorld(eng::PhysicsWorld* world);
    bool pressNext(eng::Vec2 p);
    bool balloonTakesTap(int j, eng::Vec2 p) const;
    void answerWrong();
    void pop(int j);
    void win();

    float sx = 1.0f, sy = 1.0f;
    eng::PhysicsWorld* _world = nullptr;
    int targetNumber = 1;
    int targetCount = 0;
    int poppedCount = 0;
    bool gameWon = false;
    bool _usedNumbers[21] = {};
    bool _usedSlots[kBalloons + 1] = {};
    eng::Vec2 _touch;
    eng::Sprite* _balloons[kBalloons] = {};
    eng::Sprite* _numbers[kBalloons] = {};
    eng::PhysicsBody* _bodies[kBalloons] = {};
    eng::Node* _walls = nullptr;
    eng::Sprite* _obstacle = nullptr;
    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Sprite* _banner = nullptr;
    eng::Label* _label = nullptr;
    eng::Layer* _overlay = nullptr;
    eng::Sprite* _next = nullptr;
    std::vector<eng::Sprite*> _objects;
    std::vector<std::string> _idle;
    CloseClass* _close = nullptr;
};
