// Pixel hit testing: rectangle and pixel tests, the node left exactly as it was, and no
// allocation on repeated tests.
#include <cstring>

#include "AllocationCount.h"
#include "GameFixture.h"
#include "core/HitDetectHelper.h"

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
// Aims touches at known pixels of one sprite and checks what the hit tests answer. SetUp writes
// the picture before the sprite loads it, and touchAtLocal maps a point of the sprite's own space
// to a screen touch, so a test can name the pixel it means whatever the sprite's transform is. The
// tests cover the answers, the sprite's state afterwards, the allocation count and the asserts
// recorded as events.
class HitDetectTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        runScene(scene);
        // 40 x 40 with a 10-pixel transparent border: the shape is the middle 20 x 20.
        writePicture("shape.png", 40, 40, {0, 0, 255, 255}, 10);
        sprite = Sprite::create("shape.png");
        sprite->setPosition(300, 200);
        scene->addChild(sprite);
    }
    // A touch at the screen point that a point of the sprite's own space is drawn at.
    RefPtr<Touch> touchAtLocal(Vec2 local) {
        Vec2 gl = sprite->convertToWorldSpace(local);
        // A touch holds screen coordinates, hence the conversion from world space. The new object
        // starts with one reference and keep adds another, so the release below leaves the
        // returned pointer as the only owner.
        auto* t = new Touch(0, Director::getInstance()->convertToUI(gl));
        RefPtr<Touch> keep(t);
        t->release();
        return keep;
    }
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
};
}  // namespace

TEST_F(HitDetectTest, TransparentCornerMissesOpaqueCentreHits) {
    auto corner = touchAtLocal(Vec2(3, 3));
    auto centre = touchAtLocal(Vec2(20, 20));
    auto outside = touchAtLocal(Vec2(45, 20));
    // The opaque square runs from 10 to 30 on both axes, so (3, 3) is inside the rectangle but on
    // a transparent pixel.
    EXPECT_TRUE(HitDetectHelper::hitTestJustBounds(sprite, corner.get(), 0, 0));
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, corner.get(), 0, 0));
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, corner.get(), 1, 0));  // enlarged: rectangle only
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, centre.get(), 0, 0));
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, outside.get(), 0, 0));
    EXPECT_TRUE(HitDetectHelper::hitTestJustBounds(sprite, outside.get(), 10, 0));  // extends to the right
    // The extra width counts on the right only: 40 + 10 = 50 takes in x = 45 above, while x = -5
    // stays outside.
    EXPECT_FALSE(HitDetectHelper::hitTestJustBounds(sprite, touchAtLocal(Vec2(-5, 20)).get(), 10, 10));
}

TEST_F(HitDetectTest, RotatedAndScaledNodesAreTestedInTheirOwnSpace) {
    sprite->setRotation(37);
    sprite->setScale(2.5f, 0.5f);
    sprite->setSkewX(10);
    // (4, 36) is in the border on both axes; (12, 28) is only 2 pixels inside the opaque square.
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, touchAtLocal(Vec2(4, 36)).get(), 0, 0));
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, touchAtLocal(Vec2(12, 28)).get(), 0, 0));
}

TEST_F(HitDetectTest, TheNodeIsLeftExactlyAsItWas) {
    sprite->setAnchorPoint(Vec2(0.3f, 0.7f));
    // The X and Y angles differ, so saving and restoring one common rotation would lose one of
    // them.
    sprite->setRotationSkewX(12.5f);
    sprite->setRotationSkewY(-3.25f);
    sprite->setSkewX(1.5f);
    sprite->setSkewY(-2.0f);
    sprite->setScale(1.7f, 0.6f);
    sprite->setPosition(123.456f, 78.9f);
    AffineTransform before = sprite->getNodeToParentTransform();
    HitDetectHelper::hitTestJustPixels(sprite, touchAtLocal(Vec2(20, 20)).get());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.3f, 0.7f));
    EXPECT_EQ(sprite->getPosition(), Vec2(123.456f, 78.9f));
    EXPECT_EQ(sprite->getRotationSkewX(), 12.5f);
    EXPECT_EQ(sprite->getRotationSkewY(), -3.25f);
    EXPECT_EQ(sprite->getSkewX(), 1.5f);
    EXPECT_EQ(sprite->getSkewY(), -2.0f);
    EXPECT_EQ(sprite->getScaleX(), 1.7f);
    EXPECT_EQ(sprite->getScaleY(), 0.6f);
    AffineTransform after = sprite->getNodeToParentTransform();
    // Comparing bytes also catches a last-bit rounding or a changed sign of zero.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(HitDetectTest, APictureLessNodeIsNeverHit) {
    Sprite* empty = Sprite::create("missing.png");
    scene->addChild(empty);
    // touchAtLocal works on the fixture's sprite, so this touch is built by hand and needs its own
    // release.
    auto* t = new Touch(0, Director::getInstance()->convertToUI(empty->convertToWorldSpace(Vec2(0, 0))));
    EXPECT_FALSE(HitDetectHelper::hitTestJustPixels(empty, t));
    t->release();
}

TEST_F(HitDetectTest, RepeatedTestsAllocateNothing) {
    auto hit = touchAtLocal(Vec2(20, 20));
    auto miss = touchAtLocal(Vec2(2, 2));
    HitDetectHelper::hitTestJustPixels(sprite, hit.get());  // first use makes the shared objects
    long before = allocations::count();
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        hits += HitDetectHelper::hitTestJustPixels(sprite, hit.get());
        // A miss adds 0, so 1000 rounds of one hit and one miss must give exactly 1000.
        hits += HitDetectHelper::hitTestJustPixels(sprite, miss.get());
    }
    EXPECT_EQ(allocations::count() - before, 0);
    EXPECT_EQ(hits, 1000);
}

TEST_F(HitDetectTest, ReadingBeforeAPixelIsReadIsReported) {
    HitDetectHelperNode* n = HitDetectHelperNode::create(Vec2(0, 0));
    EXPECT_EQ(n->getPixelValue(0), 0);
    EXPECT_EQ(n->getPixelValue(7), 0);
    auto asserts = events("assert");
    // Index 0 records one assert and index 7 two, so the bounds message comes last.
    ASSERT_EQ(asserts.size(), 3u);  // not read (twice), out of bounds
    EXPECT_EQ(asserts[0].fields["text"], "Pixel not read yet.");
    EXPECT_EQ(asserts[2].fields["text"], "Out of bounds.");
}
