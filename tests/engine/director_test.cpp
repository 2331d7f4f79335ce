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
