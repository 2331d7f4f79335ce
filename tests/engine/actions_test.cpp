// The action library: interval and instant actions, composites, easings, frame animation and
// splines, run on nodes of a running scene and checked frame by frame (dt = 1/60 s).
//
// An action run from test code takes its first step (progress 0) in the next frame, so after
// frames(1 + k) it has run k/60 s.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace eng;

namespace {

// Records what the composites do to a child: start, every update with its progress, stop. Each
// line carries the frame it happened in: frame 1 is the first one after the fixture's mark (the
// director counts a frame once it is over).
struct Journal {
    std::vector<std::string> lines;
    uint64_t mark = 0;
    void add(const std::string& what) {
        uint64_t f = Director::getInstance()->getTotalFrames() - mark + 1;
        lines.push_back(std::to_string(f) + " " + what);
    }
    /// Lines without the in-between updates (progress strictly between 0 and 1).
    std::vector<std::string> milestones() const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            float t = 0;
            char name[16];
            int frame = 0;
            // Three fields are read only from an update line: "16 A 0.5" gives 3 and is dropped,
            // while "1 A start" and "31 call" give 2 and stay. A progress of exactly 0 or 1 stays
            // as well, and so would an eased value outside that range. The 15 in the format leaves
            // room in `name` for the closing zero.
            if (std::sscanf(l.c_str(), "%d %15s %f", &frame, name, &t) == 3 && t > 0.0f && t < 1.0f) continue;
            out.push_back(l);
        }
        return out;
    }
    // Compares everything after the frame number as a whole, so "P stop" is found in whatever
    // frame it happened, but not inside a longer text.
    size_t count(const std::string& what) const {
        size_t n = 0;
        for (const auto& l : lines)
            if (l.substr(l.find(' ') + 1) == what) ++n;
        return n;
    }
};

// An interval action that changes nothing on its target and writes its life into a Journal. The
// journal is borrowed, so it has to outlive the probe and its clones. With duration 0 a probe
// stands in for an instant step.
class Probe : public ActionInterval {
public:
    static Probe* create(const char* name, float duration, Journal* journal) {
        auto* p = new Probe();
        p->initWithDuration(duration);
        p->_name = name;
        p->_journal = journal;
        p->autorelease();
        return p;
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _journal->add(_name + " start");
    }
    void update(float t) override {
        char buf[32];
        // %g writes 1.0 as "1" and 0.0 as "0", the form the expected lists use. It rounds to six
        // digits, so float dust just below 1 is also written as "1" and milestones() keeps the
        // line.
        std::snprintf(buf, sizeof buf, " %g", double(t));
        _journal->add(_name + buf);
        // Called after the line is written, since the callback may stop the very action it is
        // called from.
        if (onUpdate) onUpdate();
    }
    void stop() override {
        _journal->add(_name + " stop");
        ActionInterval::stop();
    }
    // onUpdate is not carried over: a clone writes to the same journal but calls nothing back.
    Probe* clone() const override { return create(_name.c_str(), _duration, _journal); }
    std::function<void()> onUpdate;

private:
    std::string _name;
    Journal* _journal = nullptr;
};

// Moves its target by a changing offset every frame and takes the offset back when it stops,
// like the game's shake does.
class Jiggle : public ActionInterval {
public:
    static Jiggle* create(float duration) {
        auto* j = new Jiggle();
        j->initWithDuration(duration);
        j->autorelease();
        return j;
    }
    void update(float) override {
        // _n counts from 0, so the offsets go (7, 3), (-4, 3), (7, 3) and so on.
        Vec2 offset((_n++ % 2) ? -4.0f : 7.0f, 3.0f);
        // Takes out the previous offset before adding the new one. The net shift is thus one
        // offset at a time, and whatever other actions did to the position in between is kept.
        _target->setPosition(_target->getPosition() - _last + offset);
        _last = offset;
    }
    void stop() override {
        // Gives back the offset still applied, also when the action is stopped early. Without this
        // the node would stay shifted, for example by (7, 3) after one update.
        if (_target) _target->setPosition(_target->getPosition() - _last);
        ActionInterval::stop();
    }
    Jiggle* clone() const override { return create(_duration); }

private:
    Vec2 _last;
    int _n = 0;
};

class ActionsTest : public testing_support::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        // Taken after the base set-up, so frames run there do not count and the first frame of the
        // test is numbered 1.
        journal.mark = Director::getInstance()->getTotalFrames();
    }
    /// Runs an action and steps `seconds` of it (its first frame included).
    void runFor(Action* a, double s, Node* on = nullptr) {
        (on ? on : node)->runAction(a);
        // 0.5 s gives 1 + 30 frames, and 0 s still gives the one frame in which instant actions do
        // their work. Rounding keeps a product a hair below a whole number from losing a frame.
        frames(1 + int(std::lround(s * 60.0)));
    }
    Journal journal;
};

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

// --- interval actions ---------------------------------------------------------------------------

struct PropertyCase {
    const char* name;
    // May be nullptr; the node is then used as it was created.
    std::function<void(Node*)> prepare;
    // A factory and not a finished action: actions are autoreleased, so one made together with the
    // table would not outlast the frames run for the cases before it.
    std::function<FiniteTimeAction*()> make;  // 1 s
    std::function<float(Node*)> read;
    float half;  // value after 0.5 s
    float end;   // value at the end
};

// The half values follow from start and goal. FadeTo from 55 to 255 is at 155, and FadeOut is at
// 127.5, which rounds to 128. One hop of 50 is at its top half way, while two hops are on the
// ground there, so just the travel counts: 5 of 10.
TEST_F(ActionsTest, IntervalActionsReachHalfwayAndExactlyTheirGoal) {
    auto x = [](Node* n) { return n->getPositionX(); };
    auto y = [](Node* n) { return n->getPositionY(); };
    const PropertyCase cases[] = {
        {"MoveBy", [](Node* n) { n->setPosition(10, 20); }, [] { return MoveBy::create(1, Vec2(100, -40)); }, x, 60,
         110},
        {"MoveTo", [](Node* n) { n->setPosition(10, 20); }, [] { return MoveTo::create(1, Vec2(0.3f, 7)); }, y, 13.5f,
         7},
        {"ScaleTo", [](Node* n) { n->setScale(2); }, [] { return ScaleTo::create(1, 0.1f); },
         [](Node* n) { return n->getScaleY(); }, 1.05f, 0.1f},
        {"ScaleTo per axis", nullptr, [] { return ScaleTo::create(1, -0.7f, 0.7f); },
         [](Node* n) { return n->getScaleX(); }, 0.15f, -0.7f},
        {"ScaleBy", [](Node* n) { n->setScale(2, 4); }, [] { return ScaleBy::create(1, 0.5f, 3); },
         [](Node* n) { return n->getScaleY(); }, 8, 12},
        {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(1, -5); },
         [](Node* n) { return n->getRotation(); }, 27.5f, 25},
        {"RotateBy per axis", nullptr, [] { return RotateBy::create(1, 10, 20); },
         [](Node* n) { return n->getRotationSkewY(); }, 10, 20},
        {"SkewBy", [](Node* n) { n->setSkewY(1); }, [] { return SkewBy::create(1, 0, 2); },
         [](Node* n) { return n->getSkewY(); }, 2, 3},
        {"SkewTo", nullptr, [] { return SkewTo::create(1, 8, 0); }, [](Node* n) { return n->getSkewX(); }, 4, 8},
        {"FadeTo", [](Node* n) { n->setOpacity(55); }, [] { return FadeTo::create(1, 255); },
         [](Node* n) { return float(n->getOpacity()); }, 155, 255},
        {"FadeOut", nullptr, [] { return FadeOut::create(1); }, [](Node* n) { return float(n->getOpacity()); }, 128, 0},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); },
         [](Node* n) { return float(n->getOpacity()); }, 128, 255},
        {"JumpBy one hop is at its top halfway", nullptr, [] { return JumpBy::create(1, Vec2(100, 0), 50, 1); }, y, 50,
         0},
        {"JumpBy two hops touch down halfway", nullptr, [] { return JumpBy::create(1, Vec2(100, 10), 30, 2); }, y, 5,
         10},
        {"JumpTo", [](Node* n) { n->setPosition(40, 0); }, [] { return JumpTo::create(1, Vec2(0, 0), 10, 1); }, x, 20,
         0},
    };
    // A new node per case keeps the cases apart: no value or action left by one can reach the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        scene->addChild(n);
        if (c.prepare) c.prepare(n);
        n->runAction(c.make());
        frames(31);
        EXPECT_NEAR(c.read(n), c.half, 1e-3f);
        frames(30);
        // Compared exactly, unlike the half value: the last step has to land on the goal itself.
        // Adding up sixty small steps could miss a goal such as 0.1f by rounding.
        EXPECT_EQ(c.read(n), c.end);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, ActionsStartFromWhatTheNodeIsWhenItEntersTheScene) {
    // Set up before the node runs, changed afterwards: the action starts from the later values.
    Node* n = Node::create();
    RefPtr<Node> held(n);  // its actions do not keep it alive until it enters
    n->runAction(ScaleTo::create(1, 2.0f));
    n->runAction(MoveTo::create(1, Vec2(100, 0)));
    n->setScale(0);
    n->setPosition(50, 50);
    // Time spent outside the scene must not count either. Had these 30 frames been taken off the
    // actions' second, they would be at their end after the next 31 and not half way.
    frames(30);  // not running yet: nothing moves
    EXPECT_EQ(n->getScale(), 0.0f);
    scene->addChild(n);
    frames(31);
    // From scale 0 to 2, half way is 1; from (50, 50) to (100, 0) it is (75, 25). Had the scale
    // been taken when runAction() was called, it would run from 1 and read 1.5 here.
    EXPECT_NEAR(n->getScale(), 1.0f, 1e-4f);
    expectNear(n->getPosition(), Vec2(75, 25));
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
}

TEST_F(ActionsTest, RotateToTakesTheShorterWayAndEndsOnTheGivenAngle) {
    struct Case {
        float from, to, half;
    };
    // The half values show that the start is restated by whole turns while the goal is kept as
    // given. Going to 270, a start of 0 counts as 360, so half way is 315; going to -180 it counts
    // as -360, so half way is -270. Restating the goal instead would end on an equal direction but
    // a different number, and the exact check below would fail.
    const Case cases[] = {
        {350, 10, 0},     // +20 through 0, not −340
        {0, 180, 90},     // exactly half a turn goes clockwise
        {0, -180, -270},  // also clockwise; ends on −180 as asked
        {0, 270, 315},    // a quarter turn back
        {720, 10, 5},     // whole turns are dropped
        {10, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Node* n = Node::create();
        scene->addChild(n);
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1, c.to));
        frames(31);
        EXPECT_NEAR(n->getRotation(), c.half, 1e-3f);
        frames(30);
        EXPECT_EQ(n->getRotation(), c.to);
    }
}

// Works because a relative action adds just its own change to what the node has now. If it wrote a
// position worked out from its start, the last action to run in a frame would wipe out the others.
TEST_F(ActionsTest, RelativeActionsStackOnOneNode) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(0, 40)));
    node->runAction(JumpBy::create(1, Vec2(0, 10), 25, 1));
    frames(31);
    // At 0.5 s the first move has given x = 50 and the second, which is over, y = 40. The jump
    // adds half its travel of 10 and its full height of 25, so y is 70.
    expectNear(node->getPosition(), Vec2(50, 40 + 5 + 25));
    frames(30);
    // The jump is back on the ground, so y is the 40 of the short move plus the jump's travel of
    // 10.
    expectNear(node->getPosition(), Vec2(100, 50));

    // Game code moving the node meanwhile is kept too.
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(RotateBy::create(1, 90));
    n->runAction(RotateBy::create(1, -30));
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    frames(11);
    // Done 10/60 s into the moves. The 500 has to survive the remaining steps and the final one,
    // which may not snap the node to a goal fixed at the start.
    n->setPosition(n->getPosition() + Vec2(0, 500));
    frames(50);
    EXPECT_NEAR(n->getRotation(), 60, 1e-3f);
    expectNear(n->getPosition(), Vec2(10, 500));
}

TEST_F(ActionsTest, AMoveToDuringAShakeArrivesWhenTheShakeIsOver) {
    node->setPosition(0, 0);
    node->runAction(MoveTo::create(1, Vec2(300, 100)));
    node->runAction(Jiggle::create(0.5f));
    frames(20);
    // The move alone would stand at y = 100 · 19/60, about 31.7; both offsets of Jiggle have y =
    // 3, so the node is off that line.
    EXPECT_NE(node->getPosition().y, 100.0f * 19 / 60);  // displaced by the shake
    // Frame 61 in all: the shake ended at 0.5 s and took its offset back, so the second half of
    // the move has to end on the goal without a leftover of (7, 3) or (-4, 3).
    frames(41);
    expectNear(node->getPosition(), Vec2(300, 100));
}

// A negative, NaN or infinite duration, a NaN coordinate, a missing inner action or an elastic
// period of 0 makes the factory answer nullptr. Composites leave null entries out, so a bad step
// costs its own effect and not the whole sequence.
TEST_F(ActionsTest, FactoriesRefuseBadArgumentsAndCompositesSkipThem) {
    float nan = std::nanf("");
    EXPECT_EQ(MoveBy::create(-1, Vec2(1, 1)), nullptr);
    EXPECT_EQ(MoveTo::create(1, Vec2(nan, 0)), nullptr);
    EXPECT_EQ(ScaleTo::create(INFINITY, 1), nullptr);
    EXPECT_EQ(DelayTime::create(nan), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseBounceOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseElasticInOut::create(MoveBy::create(1, Vec2()), 0.0f), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    bool called = false;
    auto* seq = Sequence::create(nullptr, MoveBy::create(-1, Vec2(5, 5)), MoveBy::create(0.5f, Vec2(10, 0)), nullptr,
                                 CallFunc::create([&] { called = true; }));
    ASSERT_NE(seq, nullptr);
    // The MoveBy with duration -1 is itself a nullptr by now, so three of the five arguments are
    // null and two steps remain.
    EXPECT_EQ(seq->getActionCount(), 2u);
    runFor(seq, 0.5);
    EXPECT_TRUE(called);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

// --- instant actions ------------------------------------------------------------------------------

TEST_F(ActionsTest, InstantActionsDoTheirWorkInTheFrameTheyAreReached) {
    auto* sprite = Sprite::create();
    scene->addChild(sprite);
    Node* seen = nullptr;
    sprite->runAction(Sequence::create(Hide::create(), FlipX::create(true), FlipY::create(true),
                                       Place::create(Vec2(7, 8)), CallFuncN::create([&](Node* n) { seen = n; })));
    // One frame has to carry the sequence through all five steps, since none of them takes time.
    frames(1);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getPosition(), Vec2(7, 8));
    EXPECT_EQ(seen, sprite);

    // Starts from the hidden, flipped sprite left by the first sequence. Show makes it visible and
    // the two toggles cancel out; the reverse of FlipX(true) is a flip to false.
    sprite->runAction(Sequence::create(Show::create(), ToggleVisibility::create(), ToggleVisibility::create(),
                                       FlipX::create(true)->reverse()));
    frames(1);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfEndsTheSequenceItStandsIn) {
    RefPtr<Node> keep(node);  // the scene lets go of it
    bool after = false;
    node->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // 0.1 s is 6 frames, so after the first step at 0 the removal comes in frame 7.
    frames(7);
    EXPECT_EQ(node->getParent(), nullptr);
    frames(2);
    EXPECT_FALSE(after);
    // Leaving the scene has to drop the sequence from the action manager as well. The CallFunc
    // behind RemoveSelf is then not reached, although it would be due in the same frame.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(ActionsTest, AStepMayStopOrReplaceItsOwnNodesActions) {
    auto* stopper = Probe::create("S", 0, &journal);
    // Runs inside the sequence's own step: the sequence is stopped and a new action is added while
    // the action manager is still working on this node.
    stopper->onUpdate = [&] {
        node->stopAllActions();
        node->runAction(Probe::create("N", 0.1f, &journal));
    };
    node->runAction(Sequence::create(DelayTime::create(0.1f), stopper, Probe::create("P", 1, &journal)));
    // The stopper is reached in frame 7. N starts in frame 8 at the latest, and its 6 further
    // frames are over by frame 14.
    frames(14);
    // Exactly one stop: the one caused by stopAllActions() must not be followed by another when
    // the step returns to the sequence, nor may the sequence go on to P.
    EXPECT_EQ(journal.count("S stop"), 1u);
    EXPECT_EQ(journal.count("P start"), 0u);
    EXPECT_EQ(journal.count("N stop"), 1u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// --- sequences and spawns -------------------------------------------------------------------------

TEST_F(ActionsTest, SequenceStartsStopsAndRunsZeroTimeStepsOnceWhenReached) {
    auto z = [&](const char* name) { return Probe::create(name, 0, &journal); };
    node->runAction(Sequence::create(z("Z0"), Probe::create("A", 0.5f, &journal), z("Z1"),
                                     CallFunc::create([&] { journal.add("call"); }), DelayTime::create(0), z("Z2"),
                                     Probe::create("B", 0.5f, &journal), z("Z3"), z("Z4")));
    // The sequence is over in frame 61; the frame after it would show a step run twice.
    frames(62);
    // A fills 30 frames after frame 1, so it ends in frame 31, and the steps without duration
    // behind it run in that same frame before B starts. B ends 30 frames later. A step without
    // duration gets one update, with progress 1 and not 0. DelayTime writes nothing, so it has no
    // line.
    std::vector<std::string> expected = {
        "1 Z0 start", "1 Z0 1",      "1 Z0 stop",   "1 A start",  "1 A 0",      "31 A 1",
        "31 A stop",  "31 Z1 start", "31 Z1 1",     "31 Z1 stop", "31 call",    "31 Z2 start",
        "31 Z2 1",    "31 Z2 stop",  "31 B start",  "61 B 1",     "61 B stop",  "61 Z3 start",
        "61 Z3 1",    "61 Z3 stop",  "61 Z4 start", "61 Z4 1",    "61 Z4 stop",
    };
    EXPECT_EQ(journal.milestones(), expected);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCarriesTimeOverIntoTheNextStep) {
    // Ten waits of 0.11 s: each ends between frames, and the time past its end counts for the
    // next, so the call comes at 1.1 s and not after ten rounded-up waits.
    std::vector<FiniteTimeAction*> steps(10, nullptr);
    for (auto& s : steps) s = DelayTime::create(0.11f);
    steps.push_back(CallFunc::create([&] { journal.add("done"); }));
    node->runAction(Sequence::create(steps));
    // Each wait is 6.6 frames. Rounded up to 7, ten of them would take 70 frames after the first
    // and the call would come in frame 71, outside this run.
    frames(70);
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0], "67 done");  // frame 1 + 66 frames = 1.1 s

    // A child reached between frames starts with the time already past its start.
    node->runAction(Sequence::create(DelayTime::create(0.11f), Probe::create("P", 1, &journal)));
    // Seven frames after the first step 7/60 s have gone by, about 0.1167 s. The wait took 0.11 s
    // of that, so the first update of P, which lasts 1 s, has progress of about 0.0067.
    frames(8);
    // Stops the test before the two lines below are indexed if P has not started.
    ASSERT_GE(journal.lines.size(), 3u);
    EXPECT_EQ(journal.lines[1].substr(journal.lines[1].find(' ')), " P start");
    float t = std::stof(journal.lines[2].substr(journal.lines[2].rfind(' ')));
    EXPECT_NEAR(t, 7.0f / 60 - 0.11f, 1e-4f);
}

TEST_F(ActionsTest, SequenceOfOneAndSequenceFromAList) {
    runFor(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0))), 0.5);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    runFor(Sequence::create(
               std::vector<FiniteTimeAction*>{MoveBy::create(0.25f, Vec2(0, 5)), MoveBy::create(0.25f, Vec2(0, 5))}),
           0.5);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    bool ran = false;
    // An empty sequence is a valid action and not nullptr, so code that builds its steps from a
    // list can run the result without asking whether the list was empty.
    runFor(Sequence::create(), 0);  // empty: takes no time, does nothing
    runFor(Spawn::create(std::vector<FiniteTimeAction*>{CallFunc::create([&] { ran = true; })}), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnStartsAllTogetherAndStopsEachWhenItFinishes) {
    auto* move = MoveBy::create(1, Vec2(100, 0));
    node->runAction(Spawn::create(Probe::create("A", 0.5f, &journal), Probe::create("B", 1, &journal), move,
                                  Probe::create("Z", 0, &journal), move));  // the same move twice runs twice
    // The longest part lasts 1 s, so the spawn is over in frame 61.
    frames(62);
    // In frame 1 the parts are started one after the other before the first of them is updated. Z
    // has no duration, so it gets its one update with progress 1 and is stopped at once; A is
    // stopped in frame 31 and does not wait for B.
    std::vector<std::string> expected = {
        "1 A start", "1 B start", "1 Z start", "1 A 0",  "1 B 0",     "1 Z 1",
        "1 Z stop",  "31 A 1",    "31 A stop", "61 B 1", "61 B stop",
    };
    EXPECT_EQ(journal.milestones(), expected);
    // 100 from each of the two entries. The same pointer stands in the list twice, so each entry
    // needs its own running state; with a shared one the distance would not add up to 200.
    EXPECT_EQ(node->getPosition(), Vec2(200, 0));
}

TEST_F(ActionsTest, StoppingACompositeEarlyStopsTheChildRunningNow) {
    const std::pair<const char*, std::function<Action*(FiniteTimeAction*)>> cases[] = {
        {"Sequence",
         [](FiniteTimeAction* p) { return Sequence::create(DelayTime::create(0.1f), p, DelayTime::create(1)); }},
        {"Spawn", [](FiniteTimeAction* p) { return Spawn::create(p, DelayTime::create(2)); }},
        {"Repeat", [](FiniteTimeAction* p) { return Repeat::create(Sequence::create(p), 3); }},
        {"RepeatForever", [](FiniteTimeAction* p) { return RepeatForever::create(p); }},
        {"eased Sequence",
         [](FiniteTimeAction* p) { return EaseBackInOut::create(Sequence::create(DelayTime::create(0.1f), p)); }},
        {"nested",
         [](FiniteTimeAction* p) {
             return Sequence::create(Repeat::create(Spawn::create(p), 2), DelayTime::create(1));
         }},
    };
    // The probe is the part that is running when the composite is stopped, at different depths of
    // nesting; the stop has to be passed down to it through every layer.
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        journal.lines.clear();
        node->runAction(make(Probe::create("P", 1, &journal)));
        // 29/60 s have gone by: past the waits of 0.1 s, so P has started, and well short of its
        // own 1 s, so it has not ended by itself.
        frames(30);
        node->stopAllActions();
        EXPECT_EQ(journal.count("P start"), 1u);
        EXPECT_EQ(journal.count("P stop"), 1u);
        EXPECT_EQ(journal.lines.back().substr(journal.lines.back().find(' ')), " P stop");
        // Further frames would show a composite that was left running and stopped or restarted its
        // child again.
        frames(5);
        EXPECT_EQ(journal.count("P stop"), 1u);
    }
}

TEST_F(ActionsTest, RunningActionCountCountsTopLevelActionsOnly) {
    node->runAction(
        Sequence::create(DelayTime::create(0.5f), Spawn::create(DelayTime::create(0.5f), DelayTime::create(0.2f))));
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f))));
    node->runAction(MoveBy::create(0.25f, Vec2(1, 1)));
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    // 16/60 s is past the 0.25 s of the MoveBy, which leaves the sequence and the endless repeat.
    frames(16);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // 61/60 s in all. The sequence lasted 0.5 s plus the longer part of its spawn, 0.5 s, so it is
    // gone and the endless repeat is left.
    frames(45);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// --- repeats ----------------------------------------------------------------------------------------

TEST_F(ActionsTest, RepeatRestartsItsActionEveryRound) {
    node->runAction(
        Repeat::create(Sequence::create(Probe::create("P", 0.25f, &journal), MoveBy::create(0.25f, Vec2(10, 0))), 3));
    // Three rounds of 0.5 s end in frame 91.
    frames(92);
    std::vector<std::string> starts, stops;
    for (const auto& l : journal.lines) {
        if (l.ends_with("P start")) starts.push_back(l);
        if (l.ends_with("P stop")) stops.push_back(l);
    }
    // A round is 30 frames, hence starts in frames 1, 31 and 61; P covers the first 15 of them and
    // stops in frames 16, 46 and 76.
    EXPECT_EQ(starts, (std::vector<std::string>{"1 P start", "31 P start", "61 P start"}));
    EXPECT_EQ(stops, (std::vector<std::string>{"16 P stop", "46 P stop", "76 P stop"}));
    // The MoveBy sets out anew from where the node stands in each round. Going back to its first
    // start would leave the node at 10.
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatOfZeroTimeStepsRunsAtOnceAndZeroRoundsDoNothing) {
    int calls = 0;
    runFor(Repeat::create(CallFunc::create([&] { ++calls; }), 3), 0);
    // The three rounds happen in the single frame that was run, not one per frame.
    EXPECT_EQ(calls, 3);
    runFor(Repeat::create(CallFunc::create([&] { ++calls; }), 0), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, HugeRepeatCountsRunForEverInPracticeWithoutLosingTime) {
    // 4294967295 rounds of 0.1 s: still running after hours, one call every 6 frames to the frame.
    int calls = 0;
    auto* r =
        Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })), 4294967295u);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getTimes(), 4294967295u);
    // About 4.29e8 s. Floats of that size are 32 s apart, so progress kept as a share of the whole
    // duration could not tell one frame from the next; a round has to be timed on its own.
    EXPECT_GT(r->getDuration(), 4.0e8f);
    bool after = false;
    node->runAction(Sequence::create(r, CallFunc::create([&] { after = true; })));
    const int hours = 1;
    // One hour is 216000 frames, and at 6 frames a round that makes 36000 calls. A loss of one
    // frame per round would show as thousands of calls missing.
    frames(1 + hours * 3600 * 60);
    EXPECT_EQ(calls, hours * 36000);
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // A round without duration cannot freeze a frame, however many rounds are asked for.
    int instant = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 4294967295u));
    frames(3);
    EXPECT_GT(instant, 0);
    // There has to be some limit on the rounds without duration that one frame runs, or the loop
    // over 4294967295 of them would hold up the frame. The test fixes the order of size and not
    // the exact limit.
    EXPECT_LT(instant, 100000);
}

TEST_F(ActionsTest, RepeatForeverCarriesOvershootAndRunsZeroTimeRoundsOnceAFrame) {
    int rounds = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.11f), CallFunc::create([&] { ++rounds; }))));
    frames(1 + 132);  // 2.2 s
    // 2.2 s / 0.11 s = 20. If each round waited for the next whole frame it would take 7 frames,
    // and 132 frames would hold just 18.
    EXPECT_EQ(rounds, 20);

    int perFrame = 0;
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++perFrame; })));
    // Even a round with nothing in it has to give the frame back, or this loop would not end.
    n->runAction(RepeatForever::create(Sequence::create()));
    frames(10);
    // One round a frame: time cannot move such a round forward, so running on until the frame's
    // time is used up would not come to an end.
    EXPECT_EQ(perFrame, 10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
}

// --- clone and reverse ------------------------------------------------------------------------------

TEST_F(ActionsTest, ReverseUndoesAndCloneRepeats) {
    // The steps last 0.5 + 0.25 + 0.5 + 0.25 = 1.5 s. `there` and `back` are held by RefPtr
    // because the pool is drained by the frames run before they are used.
    RefPtr<Sequence> there = Sequence::create(MoveBy::create(0.5f, Vec2(30, 10)), ScaleBy::create(0.25f, 2, 4),
                                              Spawn::create(RotateBy::create(0.5f, 45), SkewBy::create(0.25f, 3, 0)),
                                              JumpBy::create(0.25f, Vec2(5, 0), 10, 2));
    RefPtr<Action> back(there->reverse());
    ASSERT_NE(back, nullptr);
    Node* twin = Node::create();
    scene->addChild(twin);
    // The clone runs first and on another node. If it shared state with the original, the run of
    // `there` that follows would go wrong.
    runFor(there->clone(), 1.5, twin);
    runFor(there.get(), 1.5);
    EXPECT_EQ(twin->getPosition(), node->getPosition());
    EXPECT_EQ(twin->getScaleY(), 4.0f);
    // Runs from the end state of `there`, as a reverse holds opposite changes and not the old
    // values: ScaleBy(2, 4) turns into factors of 1/2 and 1/4, and position, rotation and skew go
    // back by what they gained.
    runFor(back.get(), 1.5);
    expectNear(node->getPosition(), Vec2(0, 0));
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-6f);
    EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-6f);
    EXPECT_NEAR(node->getRotation(), 0.0f, 1e-4f);
    EXPECT_NEAR(node->getSkewX(), 0.0f, 1e-4f);

    // Played backwards, the shorter part of a spawn comes last.
    auto* spawnBack = Spawn::create(MoveBy::create(1, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 10)))->reverse();
    // The reversed short move waits for its first 0.5 s and then runs beside the end of the long
    // one. At 0.25 s y is therefore unchanged, while x has gone a quarter of -100, to about -25.
    float y = node->getPositionY();
    runFor(spawnBack, 0.25);
    EXPECT_EQ(node->getPositionY(), y);
    EXPECT_LT(node->getPositionX(), -20.0f);

    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    // One step that cannot be reversed makes the whole sequence irreversible: a Place, like a
    // MoveTo, does not know where the node came from.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2()), Place::create(Vec2()))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<FadeIn*>(FadeOut::create(1)->reverse()), nullptr);
}

// --- easings ------------------------------------------------------------------------------------

TEST_F(ActionsTest, EasingCurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    struct Curve {
        const char* name;
        std::function<float(float)> f;
        bool leavesRange;  // goes below 0 or above 1 on the way
    };
    const Curve curves[] = {
        {"in", [](float t) { return ease::in(t, 2); }, false},
        {"out", [](float t) { return ease::out(t, 3); }, false},
        {"inOut", [](float t) { return ease::inOut(t, 2); }, false},
        {"sineIn", ease::sineIn, false},
        {"sineOut", ease::sineOut, false},
        {"sineInOut", ease::sineInOut, false},
        {"backIn", ease::backIn, true},
        {"backOut", ease::backOut, true},
        {"backInOut", ease::backInOut, true},
        {"bounceIn", ease::bounceIn, false},
        {"bounceOut", ease::bounceOut, false},
        {"bounceInOut", ease::bounceInOut, false},
        {"elasticIn", [](float t) { return ease::elasticIn(t, 0.3f); }, true},
        {"elasticOut", [](float t) { return ease::elasticOut(t, 0.3f); }, true},
        {"elasticInOut", [](float t) { return ease::elasticInOut(t, 0.3f); }, true},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        // Exact at both ends, since an eased action lands on its goal only if the curve gives
        // exactly 1 there.
        EXPECT_EQ(c.f(0.0f), 0.0f);
        EXPECT_EQ(c.f(1.0f), 1.0f);
        float lo = 0, hi = 0;
        for (int i = 0; i <= 1000; ++i) {
            float v = c.f(float(i) / 1000);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Checks both ways: a back or elastic curve has to overshoot, and the others must stay
        // within 0 and 1. The margin of 1e-4 lets rounding pass.
        EXPECT_EQ(lo < -1e-4f || hi > 1.0f + 1e-4f, c.leavesRange);
    }
    // Landmarks: the bounce touches the goal before the end, in-outs are half way at half time.
    EXPECT_NEAR(ease::bounceOut(1.0f / 2.75f), 1.0f, 1e-5f);
    // The second bounce is centred on 1.5/2.75: 0.5 lies 0.04545 before it, and 7.5625 · 0.04545²
    // + 0.75 = 0.765625. bounceIn is the same curve turned round, 1 - bounceOut(1 - t).
    EXPECT_NEAR(ease::bounceOut(0.5f), 0.765625f, 1e-5f);
    EXPECT_NEAR(ease::bounceIn(0.5f), 1.0f - 0.765625f, 1e-5f);
    for (auto f : {ease::backInOut, ease::sineInOut, ease::bounceInOut}) EXPECT_NEAR(f(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(ease::elasticInOut(0.5f, 0.3f), 0.5f, 1e-5f);
    EXPECT_NE(ease::elasticInOut(0.3f, 0.3f), ease::elasticInOut(0.3f, 0.6f));
    EXPECT_NEAR(ease::in(0.5f, 3), 0.125f, 1e-6f);
    // ease::out mirrors ease::in: 1 - 0.5³ = 0.875. The cube root of 0.5 would be about 0.794.
    EXPECT_NEAR(ease::out(0.5f, 3), 0.875f, 1e-6f);
}

TEST_F(ActionsTest, EasedActionsOvershootAndStillLandOnTheirGoal) {
    // The game's tile throw: scale and move at once under back-in-out easing.
    node->setPosition(638, 191);
    node->setScale(0);
    node->runAction(
        EaseBackInOut::create(Spawn::create(ScaleTo::create(0.5f, 1), MoveTo::create(0.5f, Vec2(218, 190)))));
    float minX = 1e9f, maxScale = 0;
    for (int i = 0; i < 31; ++i) {
        frames(1);
        minX = std::min(minX, node->getPositionX());
        maxScale = std::max(maxScale, node->getScale());
    }
    // The way is 420 long, so passing the goal by more than 1 asks for an overshoot of about a
    // quarter of a percent. Easing that clamped progress to 1 would fail here and at the scale.
    EXPECT_LT(minX, 218.0f - 1.0f);
    EXPECT_GT(maxScale, 1.01f);
    EXPECT_EQ(node->getPosition(), Vec2(218, 190));
    EXPECT_EQ(node->getScale(), 1.0f);

    Node* b = Node::create();
    scene->addChild(b);
    b->runAction(EaseBounceOut::create(ScaleTo::create(0.3f, 1.1f)));
    b->runAction(EaseElasticInOut::create(RotateTo::create(0.3f, 20)));
    // 0.3 s is 18 frames, plus the first.
    frames(19);
    EXPECT_EQ(b->getScale(), 1.1f);
    EXPECT_EQ(b->getRotation(), 20.0f);

    // "Scale to 0 at once with easing, then remove": both in the first frame.
    RefPtr<Node> gate(Node::create());
    scene->addChild(gate.get());
    // An action of duration 0 has no time to divide by, so it has to go straight to its goal.
    // RemoveSelf is then reached in the same frame; `gate` keeps the node alive for the checks.
    gate->runAction(Sequence::create(EaseBackInOut::create(ScaleTo::create(0, 0)), RemoveSelf::create()));
    frames(1);
    EXPECT_EQ(gate->getScale(), 0.0f);
    EXPECT_EQ(gate->getParent(), nullptr);
}

TEST_F(ActionsTest, EasingASequenceBendsItsTimeAndRunsItsCallsOnce) {
    int calls = 0;
    node->runAction(EaseBounceOut::create(Sequence::create(
        MoveBy::create(0.5f, Vec2(100, 0)), CallFunc::create([&] { ++calls; }), MoveBy::create(0.5f, Vec2(0, 100)))));
    frames(16);  // eased time is well past a quarter already
    // 15/60 s is progress 0.25, and bounceOut gives 7.5625 · 0.25², about 0.47. The sequence
    // therefore stands near 0.47 s, and its first move, 100 in 0.5 s, near x = 95; without easing
    // it would be at 50.
    EXPECT_GT(node->getPositionX(), 25.0f + 5.0f);
    frames(46);
    // The curve touches 1 early, falls back to 0.75 and rises again, so the sequence is sent
    // backwards after its call. That must not set the call off a second time.
    EXPECT_EQ(calls, 1);
    expectNear(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // The last step follows the overshoot of the curve and still ends on its goal.
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(
        EaseBackOut::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100)))));
    float maxY = 0;
    for (int i = 0; i < 61; ++i) {
        frames(1);
        maxY = std::max(maxY, n->getPositionY());
    }
    // backOut rises to about 1.1, which is 0.6 s into a last step of 0.5 s: its progress is then
    // 1.2 and y about 120. A sequence that cut its time off at its own end would stay at 100.
    EXPECT_GT(maxY, 105.0f);
    expectNear(n->getPosition(), Vec2(100, 100));
}

// Played backwards a curve that bounces at the start bounces at the end, so the reverse swaps the
// In class for the Out class and reverses the inner action as well.
TEST_F(ActionsTest, EaseReverseMirrorsTheCurve) {
    auto* in = EaseBounceIn::create(MoveBy::create(1, Vec2(100, 0)));
    auto* out = in->reverse();
    ASSERT_NE(dynamic_cast<EaseBounceOut*>(out), nullptr);
    auto* elastic = dynamic_cast<EaseElasticOut*>(EaseElasticIn::create(DelayTime::create(1), 0.6f)->reverse());
    ASSERT_NE(elastic, nullptr);
    // The period 0.6 has to pass through reverse(). The comparison with 0.3 shows that the value
    // really enters the curve.
    EXPECT_EQ(elastic->ease(0.3f), ease::elasticOut(0.3f, 0.6f));
    EXPECT_NE(elastic->ease(0.3f), ease::elasticOut(0.3f, 0.3f));
    EXPECT_NE(EaseElasticInOut::create(DelayTime::create(1), 0.6f)->ease(0.3f), ease::elasticInOut(0.3f, 0.3f));
    runFor(out, 0.5);
    // The inner move is reversed to -100, and bounceOut is at 0.765625 half way, so x is about
    // -76.6.
    EXPECT_NEAR(node->getPositionX(), -100.0f * 0.765625f, 1e-2f);
}

// --- frame animation ------------------------------------------------------------------------------

class AnimateTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        writePicture("orig.png", 4, 4);
        // The widths 10, 20 and 30 differ from one another and from the 4 of orig.png, so the
        // sprite's content size tells which frame is on show.
        for (int i = 1; i <= 3; ++i) writePicture("f" + std::to_string(i) + ".png", 10 * i, 10);
        sprite = Sprite::create("orig.png");
        scene->addChild(sprite);
    }
    /// Kept by the caller: an Animation is released with the frame's pool like any object.
    RefPtr<Animation> threeFrames(float delay) {
        RefPtr<Animation> a(Animation::create());
        for (int i = 1; i <= 3; ++i) a->addSpriteFrameWithFile("f" + std::to_string(i) + ".png");
        a->setDelayPerUnit(delay);
        return a;
    }
    /// The picture on show, frame by frame, for n frames.
    std::vector<std::string> film(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            // Read after the frame, so entry i belongs to frame i + 1, when i/60 s of an action
            // started just before have run.
            out.push_back(sprite->getTextureName());
        }
        return out;
    }
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FramesShowForTheirDelayAndTheLastStays) {
    auto a = threeFrames(0.05f);
    // The second argument is the frame's length in delay units: 2 · 0.05 s, which is 6 frames.
    a->addSpriteFrame(SpriteFrame::create("f1.png"), 2);  // a frame of two units
    sprite->runAction(Animate::create(a.get()));
    auto shown = film(16);
    // One unit is 3 frames, and five units make 15. The sixteenth entry is the frame in which the
    // action ends; the last picture stays there because restoring is not asked for.
    std::vector<std::string> expected = {"f1.png", "f1.png", "f1.png", "f2.png", "f2.png", "f2.png",
                                         "f3.png", "f3.png", "f3.png", "f1.png", "f1.png", "f1.png",
                                         "f1.png", "f1.png", "f1.png", "f1.png"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameAtTheEndAndWhenStoppedEarly) {
    auto a = threeFrames(0.1f);
    a->setRestoreOriginalFrame(true);
    sprite->runAction(
        Sequence::create(Animate::create(a.get()), CallFunc::create([&] { journal.add(sprite->getTextureName()); })));
    frames(10);
    // 9/60 s = 0.15 s, in the middle of the second picture, which shows from 0.1 s to 0.2 s.
    EXPECT_EQ(sprite->getTextureName(), "f2.png");
    frames(25);
    ASSERT_EQ(journal.lines.size(), 1u);
    // Three pictures of 0.1 s are 18 frames, so the end is in frame 19. The call in that same
    // frame has to find the original back already.
    EXPECT_EQ(journal.lines[0], "19 orig.png");  // restored before the next step

    sprite->runAction(Animate::create(a.get()));
    frames(8);
    EXPECT_EQ(sprite->getTextureName(), "f2.png");
    // 7/60 s in, the second picture is on show. Stopping is a separate way out from reaching the
    // end, and it has to restore both the picture and its size.
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getTextureName(), "orig.png");
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));

    // Set before the next Animate is made, since an Animate keeps the animation as it was at that
    // moment.
    a->setRestoreOriginalFrame(false);
    runFor(Animate::create(a.get()), 0.3, sprite);
    EXPECT_EQ(sprite->getTextureName(), "f3.png");
}

TEST_F(AnimateTest, LoopsMissingPicturesAndPlainNodesKeepTheTiming) {
    auto a = threeFrames(0.1f);
    // The frame without a picture still takes its 0.1 s, so a loop lasts 0.4 s and two last 0.8 s.
    a->addSpriteFrameWithFile("missing.png");
    a->setLoops(2);
    auto* anim = Animate::create(a.get());
    EXPECT_NEAR(anim->getDuration(), 0.8f, 1e-6f);
    a->setLoops(5);  // the Animate keeps the animation as it was made
    EXPECT_NEAR(anim->getDuration(), 0.8f, 1e-6f);
    sprite->runAction(anim);
    // 0.8 s is 48 frames, so entry 48 is the end. Entry 20 is at 0.33 s, in the missing frame;
    // entry 24 at 0.4 s opens the second loop, and entry 30 at 0.5 s is its second picture.
    auto shown = film(49);
    EXPECT_EQ(shown[0], "f1.png");
    EXPECT_EQ(shown[20], "f3.png");  // the missing fourth frame leaves the third on show
    EXPECT_EQ(shown[24], "f1.png");  // second loop
    EXPECT_EQ(shown[30], "f2.png");
    EXPECT_EQ(shown[48], "f3.png");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    bool after = false;
    node->runAction(Sequence::create(Animate::create(a.get()), CallFunc::create([&] { after = true; })));
    // Five loops of 0.4 s are 2 s, or 120 frames after the first step. At the end of this run one
    // step is still to come, so the call must not have happened yet.
    frames(120);
    EXPECT_FALSE(after);
    frames(2);
    EXPECT_TRUE(after);

    // Played for ever, frame by frame, as the game's looping backgrounds are.
    sprite->runAction(RepeatForever::create(Animate::create(threeFrames(0.05f).get())));
    // A round is 3 · 3 = 9 frames, so entries 9 and 18 are the first pictures of the second and
    // third rounds. The RefPtr from threeFrames() is gone by then, so the Animate has to keep what
    // it plays.
    auto loop = film(19);
    EXPECT_EQ(loop[9], "f1.png");
    EXPECT_EQ(loop[18], "f1.png");
}

TEST_F(AnimateTest, AnimationCacheKeepsNamedAnimations) {
    auto* cache = AnimationCache::getInstance();
    // The RefPtr is a temporary that ends with this statement, which leaves the cache as the one
    // lasting owner.
    cache->addAnimation(threeFrames(0.1f).get(), "walk");
    frames(2);  // the pool drains; the cache keeps it alive
    ASSERT_NE(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation("walk")->getFrames().size(), 3u);
    EXPECT_EQ(cache->getAnimation("run"), nullptr);
    // getInstance() then makes a new, empty cache, which also keeps "walk" from reaching tests
    // that run later.
    AnimationCache::destroyInstance();
    EXPECT_EQ(AnimationCache::getInstance()->getAnimationCount(), 0u);
}

// --- splines ------------------------------------------------------------------------------------------

TEST_F(ActionsTest, CardinalSplinePassesThroughItsPoints) {
    const std::vector<Vec2> path = {{0, 0}, {100, 0}, {100, 100}};
    // Tension 1: straight stretches, each point reached at its share of the time.
    node->runAction(CardinalSplineTo::create(2, path, 1.0f));
    // Two stretches share the 2 s, 1 s for each: at 0.5 s the node is half way along the first,
    // and at 1 s on the middle point.
    frames(31);
    expectNear(node->getPosition(), Vec2(50, 0));
    frames(30);
    expectNear(node->getPosition(), Vec2(100, 0));
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    // Tension 0 rounds the corner: half way along the first stretch it swings below the line.
    EXPECT_LT(CardinalSplineTo::pointAt(path, 0.0f, 0.25f).y, -1.0f);
    EXPECT_EQ(CardinalSplineTo::pointAt(path, 0.0f, 0.5f), Vec2(100, 0));

    // The relative form starts where the node stands.
    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(500, 500);
    runFor(CardinalSplineBy::create(1, path, 0.5f), 1.0, n);
    // The path's end (100, 100) is added to the start (500, 500). The points are taken relative to
    // the node, so the reverse can lead back from wherever it stands.
    EXPECT_EQ(n->getPosition(), Vec2(600, 600));
    runFor(CardinalSplineBy::create(1, path, 0.5f)->reverse(), 1.0, n);
    expectNear(n->getPosition(), Vec2(500, 500));
}

TEST_F(ActionsTest, HintLoopFollowsThePathAgainEveryRound) {
    // The tracing hint: follow the path, fade out, jump back to the start, fade in, for ever.
    const std::vector<Vec2> path = {{10, 10}, {60, 10}, {60, 80}};
    node->runAction(RepeatForever::create(Sequence::create(
        CardinalSplineTo::create(2, path, 1.0f), FadeOut::create(0.1f), Place::create(path[0]), FadeIn::create(0.1f))));
    // The path takes 2 s, so this is its last point and the fade has not begun to show.
    frames(1 + 120);
    EXPECT_EQ(node->getPosition(), Vec2(60, 80));
    // Place takes no time and the two fades take 6 frames each, so a round is 132 frames and the
    // next one begins here. The time carried over may already have moved the node a little, hence
    // the near comparison.
    frames(12);
    expectNear(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getOpacity(), 255);
    frames(60);
    // One second into the second round, half of the 2 s path: the corner. The wider tolerance
    // allows for the small time shift carried from round to round. Had the spline kept its
    // progress from the first round, the node would not be here.
    expectNear(node->getPosition(), Vec2(60, 10), 0.5f);
}
