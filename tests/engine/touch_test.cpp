// Touch dispatch: front-most first, claiming, several fingers, running scene only,
// input off during a fade.
#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {
// Handlers append to one shared log, so a test checks which listeners were called and in what
// order by comparing a single vector.
class TouchTest : public EngineTest {
protected:
    // A node with a listener that records "<name>:<phase>" and claims when `claim` is set.
    Node* listening(Node* parent, const std::string& name, int z, bool claim, bool swallow = false) {
        Node* n = Node::create();
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim flag are captured by value because the handler runs long after
        // this call has returned; the log is reached through the fixture, which must outlive the
        // listener.
        l->onTouchBegan = [=, this](Touch* t) {
            log.push_back(name + ":began" + std::to_string(t->getId()));
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch* t) {
            log.push_back(name + ":ended");
            lastEnd = t->getLocation();
        };
        l->onTouchCancelled = [=, this](Touch*) { log.push_back(name + ":cancelled"); };
        // Tying the listener to the node makes its turn follow the node's place in the drawing
        // order, which is what the z values in the tests steer.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    std::vector<std::string> log;
    Vec2 lastEnd;
};
}  // namespace

TEST_F(TouchTest, FrontMostIsAskedFirstAndOnlyClaimersGetTheRest) {
    Scene* scene = Scene::create();
    runScene(scene);
    listening(scene, "back", 0, true);
    // Asked but not claiming, it logs a began and then neither the move nor the end.
    Node* mid = listening(scene, "mid", 5, false);
    listening(mid, "front", 1, true);  // drawn after its parent
    down(10, 10);
    frames(1);
    move(12, 12);
    up(20, 30);
    frames(1);
    std::vector<std::string> expected{"front:began0", "mid:began0",  "back:began0", "front:moved",
                                      "back:moved",   "front:ended", "back:ended"};
    EXPECT_EQ(log, expected);
    EXPECT_NEAR(lastEnd.x, 20, 1e-3);  // GL coordinates come back out
    EXPECT_NEAR(lastEnd.y, 30, 1e-3);
}

TEST_F(TouchTest, SwallowingHidesTheTouchFromListenersBehind) {
    Scene* scene = Scene::create();
    runScene(scene);
    listening(scene, "back", 0, true);
    // It claims and swallows, so the listener behind misses even the began, and with it the end.
    listening(scene, "front", 1, true, true);
    tap(1, 1);
    std::vector<std::string> expected{"front:began0", "front:ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(TouchTest, EachFingerIsItsOwnTouch) {
    Scene* scene = Scene::create();
    runScene(scene);
    listening(scene, "n", 0, true);
    down(1, 1, 0);
    down(2, 2, 1);
    frames(1);
    // Finger 1 is cancelled while finger 0 is still down. These two entries carry no id, so their
    // order alone tells the fingers apart.
    cancel(2, 2, 1);
    up(1, 1, 0);
    frames(1);
    std::vector<std::string> expected{"n:began0", "n:began1", "n:cancelled", "n:ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(TouchTest, NodesOutsideTheRunningSceneGetNothing) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* detached = Node::create();
    // Without a parent nothing else keeps the node past the release pool, so the test holds it
    // over the tap and gives it back below.
    detached->retain();
    listening(detached, "off", 0, true);
    tap(1, 1);
    EXPECT_TRUE(log.empty());
    detached->release();
}

TEST_F(TouchTest, InputIsOffDuringAFadeAndTheNewSceneGetsItAfter) {
    Scene* first = Scene::create();
    runScene(first);
    Scene* second = Scene::create();
    listening(second, "second", 0, true);
    Director::getInstance()->replaceScene(second, 0.5f);
    frames(1);
    tap(1, 1);
    EXPECT_TRUE(log.empty());
    // With the frame already run, this passes the end of the 0.5 s fade.
    seconds(0.5);
    tap(1, 1);
    // An assert, since the next line reads the first entry.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "second:began0");
}

TEST_F(TouchTest, ViewToGlConversionFollowsTheDesignResolution) {
    auto* d = Director::getInstance();
    // Twice the design size each way: pixel (1024, 768) halves to (512, 384), and y is then
    // flipped, 768 - 384 = 384.
    d->getOpenGLView()->setFrameSize(Size(2048, 1536));
    Vec2 gl = d->convertToGL(Vec2(0, 0));  // top-left pixel
    EXPECT_FLOAT_EQ(gl.x, 0);
    EXPECT_FLOAT_EQ(gl.y, 768);
    gl = d->convertToGL(Vec2(1024, 768));
    EXPECT_FLOAT_EQ(gl.x, 512);
    EXPECT_FLOAT_EQ(gl.y, 384);
}
