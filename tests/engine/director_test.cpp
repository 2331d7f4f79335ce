// Scene changes: at the start of the next frame, fades, trace events.
#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {
class DirectorTest : public EngineTest {};

// The name given here becomes the layer's class name, which is how a "scene" trace event can carry
// "B" as its `name` field. Only the pointer is kept, so the text must outlive the layer; the tests
// pass string literals.
struct Named : Layer {
    static Named* create(const char* n) {
        auto* l = new Named();
        l->name = n;
        l->init();
        l->autorelease();
        return l;
    }
    const char* getClassName() const override { return name; }
    const char* name = "";
};

Scene* sceneNamed(const char* n) {
    Scene* s = Scene::create();
    s->addChild(Named::create(n));
    return s;
}
}  // namespace

TEST_F(DirectorTest, ReplacingHappensAtTheStartOfTheNextFrame) {
    runScene(sceneNamed("A"));
    Scene* b = sceneNamed("B");
    Director::getInstance()->replaceScene(b);
    // The swap is only requested so far: B becomes the running scene inside the next frame, not
    // inside replaceScene().
    EXPECT_NE(Director::getInstance()->getRunningScene(), b);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
    auto scenes = events("scene");
    // One event comes from running A and one from the switch to B, so index 1 is the replacement.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].fields["name"], "B");
    EXPECT_EQ(scenes[1].fields["transition"], "none");
}

TEST_F(DirectorTest, FadeStartsTheNewSceneAtOnceAndEndsTheOldOneAfter) {
    Scene* a = sceneNamed("A");
    runScene(a);
    Node* oldNode = Node::create();
    a->addChild(oldNode);
    int oldTicks = 0;
    oldNode->schedule([&](float) { ++oldTicks; }, 0.0f, "t");

    Scene* b = sceneNamed("B");
    int newTicks = 0;
    b->schedule([&](float) { ++newTicks; }, 0.0f, "t");
    Director::getInstance()->replaceScene(b, 0.5f);
    frames(1);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(newTicks, 1);  // running under the fade
    auto scenes = events("scene");
    EXPECT_EQ(scenes.back().fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes.back().fields["duration"].get<float>(), 0.5f);
    frames(14);  // a quarter of the way: going to black
    EXPECT_GT(Director::getInstance()->getFadeOpacity(), 100);
    seconds(0.5);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    // The count is taken once the fade is over; five more frames must not raise it, which shows
    // the old scene has stopped being updated.
    int ticksAtEnd = oldTicks;
    frames(5);
    EXPECT_EQ(oldTicks, ticksAtEnd);
    // The new scene has been ticking since the first frame of the fade: 1 + 14 + about 30 + 5
    // frames, so 30 is a loose lower bound.
    EXPECT_GE(newTicks, 30);
}

namespace {
// An action that counts its steps and tells when it is stopped, as a clip-playing step
// stops its clip.
struct Watched : ActionInterval {
    static Watched* create(float d, int* steps, long long* stoppedAt) {
        auto* a = new Watched();
        a->initWithDuration(d);
        a->steps = steps;
        a->stoppedAt = stoppedAt;
        a->autorelease();
        return a;
    }
    void update(float) override { ++*steps; }
    void stop() override {
        if (*stoppedAt < 0) *stoppedAt = (long long)Director::getInstance()->getTotalFrames();
        ActionInterval::stop();
    }
    Watched* clone() const override { return create(_duration, steps, stoppedAt); }
    Watched* reverse() const override { return clone(); }
    int* steps = nullptr;
    long long* stoppedAt = nullptr;
};

// A node of the running scene with a touch listener that counts the fingers it was given and,
// on the first, asks for `next` (null: asks nothing).
Node* leavingButton(Scene* scene, Scene* next, std::vector<int>& fingers) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n, next, &fingers](Touch* t) {
        fingers.push_back(t->getId());
        if (next && fingers.size() == 1) Director::getInstance()->replaceScene(next, 0.5f);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    return n;
}
}  // namespace

// From the request on, nothing of the leaving scene runs: its actions stop there (a clip an
// action plays stops with it), its per-frame updates and timers stand still, and so does what
// is set up on it afterwards (actions, timers, nodes added to it). The fade runs and so does
// the incoming scene.
TEST_F(DirectorTest, AScreenThatAskedForTheNextSceneIsHeldWhileItFadesOut) {
    Scene* a = sceneNamed("A");
    runScene(a);
    Node* oldNode = Node::create();
    a->addChild(oldNode);
    int ticks = 0, steps = 0, lateSteps = 0, lateTicks = 0;
    long long stoppedAt = -1, lateStoppedAt = -1;
    oldNode->schedule([&](float) { ++ticks; }, 0.0f, "every frame");
    oldNode->scheduleOnce([&](float) { ++ticks; }, 0.1f, "soon");
    oldNode->runAction(Watched::create(5.0f, &steps, &stoppedAt));
    frames(2);
    const int ticksBefore = ticks, stepsBefore = steps;

    Scene* b = sceneNamed("B");
    int newTicks = 0;
    b->schedule([&](float) { ++newTicks; }, 0.0f, "t");
    Director::getInstance()->replaceScene(b, 0.5f);
    const long long asked = (long long)Director::getInstance()->getTotalFrames();
    EXPECT_TRUE(a->isHeld() && oldNode->isHeld());
    EXPECT_FALSE(b->isHeld());
    EXPECT_EQ(stoppedAt, asked);  // stopped right at the request
    EXPECT_EQ(oldNode->getNumberOfRunningActions(), 0u);

    // What the leaving scene sets up after asking stays still as well.
    oldNode->scheduleOnce([&](float) { ++lateTicks; }, 0.0f, "late");
    EXPECT_EQ(oldNode->runAction(Watched::create(5.0f, &lateSteps, &lateStoppedAt)), nullptr);
    Node* added = Node::create();
    added->runAction(Watched::create(5.0f, &lateSteps, &lateStoppedAt));  // started off the tree
    added->schedule([&](float) { ++lateTicks; }, 0.0f, "late");
    a->addChild(added);
    EXPECT_TRUE(added->isHeld());
    EXPECT_EQ(lateStoppedAt, asked);  // entering the held tree stopped it
    oldNode->resume();                // a held node is not woken

    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
    seconds(1.0);
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_EQ(lateTicks, 0);
    EXPECT_EQ(lateSteps, 0);
    EXPECT_GE(newTicks, 60);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
}

// One screen changes scene once: a second request of a held scene is refused, and the
// fingers that come after the request in the same frame reach nothing of it.
TEST_F(DirectorTest, AHeldScreenAsksForNoOtherSceneAndTakesNoMoreFingers) {
    Scene* a = sceneNamed("A");
    runScene(a);
    Scene* b = sceneNamed("B");
    std::vector<int> fingers;
    leavingButton(a, b, fingers);
    down(100, 100, 0);
    down(100, 100, 1);  // two fingers in the same frame on two ways out
    frames(1);
    EXPECT_EQ(fingers, std::vector<int>{0});
    Director::getInstance()->replaceScene(sceneNamed("C"), 0.5f);  // refused: A asked already
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
    seconds(0.6);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].fields["name"], "B");

    // The scene that now runs may ask for its own next scene as usual.
    Director::getInstance()->replaceScene(sceneNamed("D"));
    frames(1);
    EXPECT_EQ(events("scene").back().fields["name"], "D");
}
