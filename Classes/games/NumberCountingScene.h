// Number counting: the picked number N (WhichNo, 1 to 20) stands as a picture above a
// board in the garden with N identical objects on it. The child touches the objects one
// by one; the mascot counts aloud with each touch and a badge with the running count
// appears on every object touched. The N-th touch wins: praise, "task complete", the
// number and its object word spoken, the happy mascot, and the well-done overlay with next
// (the following number, or the picker after 20) and home (the world map).
//
// Stages: introduction (touches locked until it is said) -> counting (each counted touch
// locks touches while its number is said) -> won (close control hidden, praise at 0.5 s,
// "task_complete.mp3" and particles at 1.6 s, the number picture swapped at 3.36 s, then
// the number and its object word, the happy animation and the overlay 0.5 s after it).
//
// Touches that arrive in the frame of a counted touch (a second finger) are counted with
// it: their numbers are said one after the other and touches stay locked until the last.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <cstdint>
#include <vector>

class CloseClass;

namespace eng {
class SkeletonAnimation;
}  // namespace eng

class NumberCountingScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(NumberCountingScene)
    bool init() override;
    void update(float dt) override;
    const char* getClassName() const override { return "NumberCountingScene"; }

    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);
    void IsTouchCheck(float dt);
    void SpeakSoundCall(float dt);
    void PlayAnimation(float dt);
    void GameOver(float dt);
    void CloudMovescall(float dt);

    /// Ends everything the scene still has to say or do (its clips, its timers, the final
    /// speech), so that nothing of it runs on into the next scene while the fade lasts.
    /// The close control calls it through the table of games; next and home call it too.
    static void stopSounds(eng::Node* gameLayer);

    int getNumber() const { return _n; }
    int getIntroduction() const { return _intro; }
    int getTapCount() const { return tapCount; }
    bool isTouchLocked() const { return touchLocked; }
    eng::Sprite* getObject(int i) const { return _objects[size_t(i - 1)]; }
    int getObjectCount() const { return int(_objects.size()); }
    eng::Sprite* getNumberPicture() const { return _picture; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    eng::Layer* getOverlay() const { return _overlay; }
    eng::Sprite* getNextButton() const { return _next; }
    eng::Sprite* getHomeButton() const { return _home; }
    CloseClass* getCloseControl() const { return _close; }

private:
    NumberCountingScene() = default;
    void speakIntroduction();
    void addBoard();
    void addMascot();
    void addOverlay();
    bool overlayButtonReady(const eng::Sprite* button, eng::Vec2 p) const;
    bool pressNext(eng::Vec2 p);
    bool pressHome(eng::Vec2 p);
    eng::Sprite* objectAt(eng::Vec2 p) const;
    void countObject(eng::Sprite* object);
    void win();
    void stopEverything();

    float sx = 1.0f, sy = 1.0f;
    int _n = 1;
    int _intro = 1;
    int tapCount = 0;
    bool touchLocked = true;
    bool speakPending = false;
    bool _leaving = false;
    // The counted touches of one frame: their frame and how long their numbers take to say.
    uint64_t _batchFrame = UINT64_MAX;
    float _batchSeconds = 0.0f;
    std::vector<eng::Sprite*> _objects;  // object i at index i - 1, tagged i
    eng::Sprite* _picture = nullptr;
    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Layer* _overlay = nullptr;
    eng::Sprite* _next = nullptr;
    eng::Sprite* _home = nullptr;
    CloseClass* _close = nullptr;
    eng::Vec2 _lastTouch;
};
