// Object counting: an airship floats over the sky carrying a group of identical objects;
// the child counts them and taps the matching number among four tiles that fly out of the
// basket of the balloon the mascot rides in. A wrong tile gets a "no" and an
// encouragement; the right one brings the number said with its object word, particles,
// "all complete" and, 3 s after the tap, the overlay with next (a new puzzle) and home.
//
// The puzzles grow with the number of them played since launch (TapToCount): up to 5
// objects in the first nine, up to 10 in the next ten, up to 20 from the twentieth on.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <array>
#include <vector>

class CloseClass;

namespace eng {
class SkeletonAnimation;
}  // namespace eng

class ObjectCountingScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(ObjectCountingScene)
    bool init() override;
    void update(float dt) override;
    const char* getClassName() const override { return "ObjectCountingScene"; }

    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);

    /// The largest count of the puzzle built when TapToCount is t (the smallest is 1).
    static int largestCount(int t);
    /// The numbers of the four tiles for `count`: five different distractors drawn from
    /// 1..20, then one of the first four slots drawn and overwritten with the count.
    static std::array<int, 4> chooseTiles(int count);
    /// Where the objects of a puzzle of `count` stand on the airship, object 1 first
    /// (bottom centre of each); empty outside 1..20.
    static std::vector<eng::Vec2> objectLayout(int count);
    /// Where a tile waits in the basket, and where tile slot k (1..4) settles.
    static const eng::Vec2 kBasket;
    static const eng::Vec2 kTilePlaces[4];

    int getCount() const { return _count; }
    eng::Sprite* getTile(int slot) const { return _tiles[size_t(slot - 1)]; }
    const std::vector<eng::Sprite*>& getObjects() const { return _objects; }
    eng::Layer* getAirshipLayer() const { return _airship; }
    eng::Layer* getBalloonLayer() const { return _balloon; }
    eng::Layer* getOverlay() const { return _overlay; }
    eng::Sprite* getNextButton() const { return _next; }
    eng::Sprite* getHomeButton() const { return _home; }
    eng::Sprite* getWellDone() const { return _wellDone; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    CloseClass* getCloseControl() const { return _close; }

private:
    ObjectCountingScene() = default;
    void addAirship();
    void addBalloon();
    void chooseCount();
    void addObjects();
    void addTiles();
    void addOverlay();
    bool pressNext(eng::Vec2 p);
    bool pressHome(eng::Vec2 p);
    int tileAt(eng::Vec2 p) const;
    void answerRight(int slot);
    void answerWrong(int slot);

    float sx = 1.0f, sy = 1.0f;
    int _count = 1;
    std::array<int, 4> _numbers{};
    bool _leaving = false;
    eng::Layer* _airship = nullptr;
    eng::Layer* _balloon = nullptr;
    eng::Layer* _overlay = nullptr;
    eng::Sprite* _next = nullptr;
    eng::Sprite* _home = nullptr;
    eng::Sprite* _wellDone = nullptr;
    eng::SkeletonAnimation* _mascot = nullptr;
    std::vector<eng::Sprite*> _objects;
    std::array<eng::Sprite*, 4> _tiles{};
    CloseClass* _close = nullptr;
    eng::Vec2 _lastTouch;
};
