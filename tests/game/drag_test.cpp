// The drag helper: the finger that grabbed a picture owns it; other fingers neither move
// nor drop it, a cancel ends the drag as a lift does, bounds hold the picture in, and a
// snap back returns it to where it rested.
#include <eng/Sprite.h>

#include "MiniGameFixture.h"
#include "core/DragHelper.h"
#include "core/MiniGameFrame.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {

class DragTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writePicture("card.png", 100, 60);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        card = Sprite::create("card.png");
        card->setPosition(200, 200);
        layer->addChild(card);
        target = Sprite::create("card.png");
        target->setPosition(600, 400);
        layer->addChild(target);
        frame::listenTouches(
            layer,
            [this](Touch* t) {
                if (card->getBoundingBox().containsPoint(frame::touchPoint(layer, t))) drag.grab(card, t);
                return true;
            },
            [this](Touch* t) { drag.follow(t, frame::touchPoint(layer, t)); }, [this](Touch* t) { released(t); });
        runScene(scene);
    }
    void released(Touch* t) {
        if (!drag.release(t)) return;
        if (frame::Drag::overlaps(card, target))
            ++drops;
        else
            drag.snapBack();
    }

    Layer* layer = nullptr;
    Sprite* card = nullptr;
    Sprite* target = nullptr;
    frame::Drag drag;
    int drops = 0;
};

}  // namespace

TEST_F(DragTest, TheGrabbingFingerMovesAndDropsTheCard) {
    down(200, 200, 0);
    frames(1);
    ASSERT_TRUE(drag.active());
    EXPECT_EQ(drag.home(), Vec2(200, 200));
    move(560, 380, 0);
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(560, 380));
    up(560, 380, 0);
    frames(1);
    EXPECT_FALSE(drag.active());
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(card->getPosition(), Vec2(560, 380));  // dropped where it overlaps
}

TEST_F(DragTest, ASecondFingerNeitherStealsNorDropsIt) {
    down(200, 200, 0);
    frames(1);
    down(210, 205, 1);  // also on the card
    frames(1);
    move(600, 400, 1);
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(200, 200));
    up(600, 400, 1);
    frames(1);
    EXPECT_TRUE(drag.active());
    EXPECT_EQ(drag.finger(), 0);
    EXPECT_EQ(drops, 0);
    move(300, 250, 0);
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(300, 250));
}

TEST_F(DragTest, ACancelOrALiftAwaySendsItHome) {
    for (bool cancelled : {true, false}) {
        down(200, 200, 0);
        frames(1);
        move(400, 300, 0);
        frames(1);
        if (cancelled)
            cancel(400, 300, 0);
        else
            up(400, 300, 0);
        frames(1);
        EXPECT_FALSE(drag.active());
        EXPECT_EQ(card->getPosition(), Vec2(200, 200)) << (cancelled ? "cancelled" : "lifted");
    }
    EXPECT_EQ(drops, 0);
}

TEST_F(DragTest, BoundsAndAxisLimitWhereItFollows) {
    down(200, 200, 0);
    frames(1);
    drag.setBounds(Rect(100, 100, 400, 200));  // x in (100, 500), y in (100, 300)
    move(450, 250, 0);
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(450, 250));
    move(500, 250, 0);  // on the edge: outside an open range
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(450, 250));
    drag.followXOnly(true);
    move(300, 900, 0);  // y out of range does not matter when only x follows
    frames(1);
    EXPECT_EQ(card->getPosition(), Vec2(300, 250));
}

TEST_F(DragTest, ASnapBackCanGlideHome) {
    down(200, 200, 0);
    frames(1);
    move(400, 300, 0);
    frames(1);
    ASSERT_TRUE(drag.release(nullptr) == nullptr);  // no touch: nothing ends
    drag.snapBack(0.5f);
    EXPECT_FALSE(drag.active());
    frames(15);
    EXPECT_GT(card->getPositionX(), 200.0f);
    frames(20);
    EXPECT_EQ(card->getPosition(), Vec2(200, 200));
    // A removed card is still held while grabbed: removing it mid-drag is safe.
    down(200, 200, 0);
    frames(1);
    card->removeFromParent();
    move(300, 300, 0);
    frames(1);
    up(300, 300, 0);
    frames(1);
    EXPECT_FALSE(drag.active());
}
