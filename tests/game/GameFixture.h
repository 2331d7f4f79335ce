// Shared fixture of the game's tests: a fresh engine (see TestSupport.h), the game state
// back at its initial values, and the start-up run as the host would run it.
#pragma once

#include <eng/ParticleSystem.h>
#include <eng/Skeleton.h>
#include <eng/Sprite.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/AppDelegate.h"
#include "core/GameState.h"
#include "platform/NativeEntry.h"

namespace testing_support {

class GameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetGameState();
    }
    void TearDown() override {
        EngineTest::TearDown();
        destroyAppDelegate();
        resetGameState();
    }

    /// Native entry and launch, then one frame so the first scene runs.
    void launch() {
        eng_app_init(nullptr);
        appDelegate()->initGLContextAttrs();
        appDelegate()->applicationDidFinishLaunching();
        frames(1);
    }

    /// The running scene's game layer.
    eng::Node* gameLayer() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (eng::Node* c : s->getChildren())
            if (c->getClassName()) return c;
        return nullptr;
    }

    /// Screen point (GL) of a point in a node's space.
    static eng::Vec2 screenOf(const eng::Node* n, eng::Vec2 local) { return n->convertToWorldSpace(local); }
    /// Screen point of a node's centre.
    static eng::Vec2 centreOf(const eng::Node* n) {
        eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    void tapAt(eng::Vec2 p) { tap(p.x, p.y); }
    /// One finger down at `from`, a frame, moved to `to` in one step, a frame, lifted there,
    /// then `framesAfter` frames (two: a scene change the lift starts shows in the second).
    void drag(eng::Vec2 from, eng::Vec2 to, int framesAfter = 2) {
        down(from.x, from.y);
        frames(1);
        move(to.x, to.y);
        frames(1);
        up(to.x, to.y);
        frames(framesAfter);
    }

    /// Several fingers that a test puts down, moves, lifts and cancels by drawn steps; each
    /// remembers whether it is down and where it last was.
    struct Fingers {
        explicit Fingers(int count) : at(size_t(count)), isDown(size_t(count), false) {}
        std::vector<eng::Vec2> at;
        std::vector<bool> isDown;
    };
    /// What a drawn step does to a finger (any larger number cancels too).
    enum FingerStep : uint32_t { kFingerDown, kFingerMove, kFingerLift, kFingerCancel };
    /// Queues one step of `finger`: down at `p` only when it is up; moved to `p`, lifted or
    /// cancelled (where it last was) only when it is down; otherwise nothing.
    void fingerStep(Fingers& f, uint32_t step, int finger, eng::Vec2 p) {
        const size_t i = size_t(finger);
        switch (step) {
            case kFingerDown:
                if (!f.isDown[i]) down(p.x, p.y, finger), f.isDown[i] = true, f.at[i] = p;
                break;
            case kFingerMove:
                if (f.isDown[i]) move(p.x, p.y, finger), f.at[i] = p;
                break;
            case kFingerLift:
                if (f.isDown[i]) up(f.at[i].x, f.at[i].y, finger), f.isDown[i] = false;
                break;
            default:
                if (f.isDown[i]) cancel(f.at[i].x, f.at[i].y, finger), f.isDown[i] = false;
        }
    }
    /// Lifts (kFingerLift) or cancels (kFingerCancel) every finger still down, where it is.
    void releaseFingers(Fingers& f, FingerStep how) {
        for (size_t i = 0; i < f.isDown.size(); ++i) fingerStep(f, how, int(i), {});
    }

    /// The first sprite under `root` (depth first) showing the picture `texture`.
    static eng::Sprite* findSprite(eng::Node* root, const std::string& texture) {
        if (!root) return nullptr;
        for (eng::Node* c : root->getChildren()) {
            auto* s = dynamic_cast<eng::Sprite*>(c);
            if (s && s->getTextureName() == texture) return s;
            if (eng::Sprite* found = findSprite(c, texture)) return found;
        }
        return nullptr;
    }
    /// The particle systems among `layer`'s children, in the order they were added: all of
    /// them, or those of `file` only; `P` narrows them to one kind of system.
    template <class P = eng::ParticleSystem>
    static std::vector<P*> particlesOf(eng::Node* layer, const std::string& file = "") {
        std::vector<P*> out;
        for (eng::Node* c : layer->getChildren())
            if (auto* p = dynamic_cast<P*>(c); p && (file.empty() || p->getFile() == file)) out.push_back(p);
        return out;
    }
    /// Centre of a node's box on screen.
    static eng::Vec2 screenCentre(const eng::Node* n) {
        eng::Rect r = n->getWorldBoundingBox();
        return {r.getMidX(), r.getMidY()};
    }

    /// The animation a skeleton plays on track 0 ("" when none, or no skeleton).
    static std::string animationOf(const eng::SkeletonAnimation* skeleton) {
        const eng::SkeletonTrackEntry* e = skeleton ? skeleton->getCurrent(0) : nullptr;
        return e ? e->getAnimationName() : "";
    }

    /// Events of one kind whose field `key` equals `value`.
    size_t count(const std::string& ev, const std::string& key, const Json& value) const {
        size_t n = 0;
        for (auto& e : _events)
            if (e.ev == ev && e.fields.contains(key) && e.fields[key] == value) ++n;
        return n;
    }
};

}  // namespace testing_support
