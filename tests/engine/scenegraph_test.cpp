// Scene graph rules: transforms, bounding boxes, drawing order, lifecycle.
#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {
// Checks the scene graph's geometry and its lifetime rules through the public node calls. The
// geometry tests build small node trees and convert points by hand-worked numbers, with no frame
// run. The scheduling and release pool tests depend on frames(), which advances scheduled
// callbacks and empties the release pool, so the order of adding, stepping and removing matters
// there.
class SceneGraphTest : public EngineTest {};

// The tolerance absorbs float rounding from the scale and rotation maths.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}
}  // namespace

TEST_F(SceneGraphTest, TransformComposesAnchorScaleRotationParentToChild) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);
    parent->retain();

    // Anchor at the centre: the child's centre sits at its position.
    expectNear(child->convertToWorldSpace(Vec2(10, 5)), Vec2(110, 50));
    child->setScale(2.0f);
    // The corner is (10, 5) from the anchor; doubled to (20, 10) and added to (10, 0) and (100,
    // 50), it gives (130, 60).
    expectNear(child->convertToWorldSpace(Vec2(20, 10)), Vec2(130, 60));
    // Positive rotation turns clockwise on screen: +x turns to -y.
    child->setScale(1.0f);
    child->setRotation(90);
    // The point is (10, 0) from the anchor, which the turn makes (0, -10), so it lands 10 below
    // (110, 50).
    expectNear(child->convertToWorldSpace(Vec2(20, 5)), Vec2(110, 40));
    // World to node is the inverse.
    expectNear(child->convertToNodeSpace(Vec2(110, 40)), Vec2(20, 5));
    parent->release();
}

TEST_F(SceneGraphTest, BoundingBoxIsAxisAlignedInParentSpaceWithEdgesIncluded) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.0f));
    n->setPosition(100, 100);
    Rect box = n->getBoundingBox();
    // Left edge is 100 - 0.5 * 40 = 80; the anchor's y of 0 leaves the bottom at 100.
    EXPECT_FLOAT_EQ(box.getMinX(), 80);
    EXPECT_FLOAT_EQ(box.getMaxX(), 120);
    EXPECT_FLOAT_EQ(box.getMinY(), 100);
    EXPECT_TRUE(box.containsPoint(Vec2(120, 120)));  // the corner counts
    EXPECT_FALSE(box.containsPoint(Vec2(120.01f, 120)));
    n->setRotation(90);
    box = n->getBoundingBox();
    // A quarter turn swaps the extents, 40 by 20 becoming 20 by 40.
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
}

TEST_F(SceneGraphTest, ANodeSqueezedFlatHasNoPointUnderAnyTouch) {
    Node* parent = Node::create();
    Node* child = Node::create();
    child->setContentSize(Size(50, 50));
    parent->addChild(child);
    parent->retain();
    parent->setScale(0.0f);
    Vec2 p = child->convertToNodeSpace(Vec2(0, 0));
    EXPECT_FALSE(Rect(0, 0, 50, 50).containsPoint(p));
    // Zero scale has no inverse. Even this huge rect must miss, so falling back to the origin or
    // another ordinary coordinate would fail.
    EXPECT_FALSE(Rect(-1e9f, -1e9f, 2e9f, 2e9f).containsPoint(p));
    parent->setScale(1.0f);
    EXPECT_TRUE(Rect(0, 0, 50, 50).containsPoint(child->convertToNodeSpace(Vec2(0, 0))));
    parent->release();
}

TEST_F(SceneGraphTest, LayerPositionIsItsCornerButItScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    layer->setScaleX(0.85f);
    // A point P of the layer lands at (512 + 0.85 (P.x - 512), P.y).
    expectNear(layer->convertToWorldSpace(Vec2(0, 10)), Vec2(512 - 0.85f * 512, 10));
    expectNear(layer->convertToWorldSpace(Vec2(1024, 768)), Vec2(512 + 0.85f * 512, 768));
    layer->setPosition(100, 0);
    // x = 512 is the fixed point of the scaling, so only the 100 offset shows.
    expectNear(layer->convertToWorldSpace(Vec2(512, 0)), Vec2(612, 0));
}

TEST_F(SceneGraphTest, ChildrenSortByZThenArrivalAndLookupsFindThem) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a, 5, 1);
    root->addChild(b, -1, "b");
    root->addChild(c, 5, 3);
    // b has the lowest z; a and c tie at 5 and keep the order they were added.
    std::vector<Node*> expected{b, a, c};
    EXPECT_EQ(root->getChildren(), expected);
    EXPECT_EQ(root->getChildByTag(3), c);
    EXPECT_EQ(root->getChildByName("b"), b);
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    a->setLocalZOrder(10);
    EXPECT_EQ(root->getChildren().back(), a);
}

TEST_F(SceneGraphTest, ScheduledWorkWaitsUntilTheNodeEntersTheRunningScene) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 0.0f, "k");
    // Without this reference the parentless node would go when the frames below empty the release
    // pool.
    n->retain();
    frames(3);
    EXPECT_EQ(fired, 0);  // not in the scene yet
    scene->addChild(n);
    frames(1);
    EXPECT_EQ(fired, 1);
    n->release();
}

TEST_F(SceneGraphTest, RemovingWithCleanupEndsSchedulesAndDestroysTheNode) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    // A zero interval fires once per frame, hence two ticks for two frames.
    n->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    frames(2);
    EXPECT_EQ(ticks, 2);
    // The test holds no reference of its own, so n must not be used after this.
    n->removeFromParent();
    frames(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SceneGraphTest, ReleasePoolFreesWhatNobodyKept) {
    size_t before = releasePoolSize();
    Node::create();
    EXPECT_EQ(releasePoolSize(), before + 1);
    frames(1);
    // The frame empties the whole pool, including entries counted in before.
    EXPECT_EQ(releasePoolSize(), 0u);
}
