// The game's own timed actions inside sequences: sound for a fixed time, picture change
// after a delay, shake and return, and the range helper.
#include <eng/Actions.h>

#include <cstdlib>

#include "GameFixture.h"
#include "core/CustomActions.h"

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
// Runs an empty scene holding one bare node that the sound and shake tests use to run their
// actions. The picture tests add their own sprite to the scene instead, since a plain node has no
// texture to change.
class CustomActionsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        runScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};
}  // namespace

TEST_F(CustomActionsTest, SoundActionCutsAClipLongerThanItsDurationAndTheNextStepWaits) {
    // At 2.0 s the clip far outlasts the 0.5 s step, so a stop at half a second can only come from
    // the action.
    writeWav("long.wav", 2.0);
    bool after = false;
    node->runAction(
        Sequence::create(SoundAction::create("long.wav", 0.5f, 0), CallFunc::create([&] { after = true; })));
    frames(1);
    auto played = events("effect");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].fields["loop"], false);
    uint32_t id = played[0].fields["id"];
    // With the first frame this reaches about 0.47 s, just short of the step's end; the next 0.1 s
    // carries it past 0.5 s.
    seconds(0.45);
    EXPECT_FALSE(after);
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(id));
    seconds(0.1);
    EXPECT_TRUE(after);
    auto stops = events("effect_stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].fields["id"], id);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(id));
}

TEST_F(CustomActionsTest, StoppingTheNodesActionsSilencesTheClipAtOnce) {
    writeWav("talk.wav", 3.0);
    // The reference keeps the action alive after the node drops it, so its clip id can still be
    // read.
    RefPtr<SoundAction> sound(SoundAction::create("talk.wav", 3.0f, 0));
    // The empty delay makes the sound the second step, so the stop has to pass through the
    // sequence to the step then running.
    node->runAction(Sequence::create(DelayTime::create(0.0f), sound.get()));
    seconds(1.0);
    EXPECT_NE(sound->getID(), 0u);
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(sound->getID()));
    node->stopAllActions();
    // No frame runs between the stop and this check: the silence must not wait for the next
    // update.
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(sound->getID()));
    EXPECT_EQ(events("effect_stop").size(), 1u);
}

TEST_F(CustomActionsTest, ShortClipLeavesSilenceAndLoopingClipLastsTheWholeStep) {
    writeWav("blip.wav", 0.2);
    // The last argument chooses looping: 0 plays the 0.2 s clip once, 1 repeats it until the 1.0 s
    // step ends. At 0.5 s the first has been silent for 0.3 s and the second is in its third pass.
    RefPtr<SoundAction> once(SoundAction::create("blip.wav", 1.0f, 0));
    RefPtr<SoundAction> looped(SoundAction::create("blip.wav", 1.0f, 1));
    node->runAction(once.get());
    node->runAction(looped.get());
    seconds(0.5);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(once->getID()));
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(looped->getID()));
    EXPECT_EQ(looped->getIDD(), 1);
    seconds(0.6);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(looped->getID()));
    // Only the looping clip was still playing when its step ended.
    EXPECT_EQ(events("effect_stop").size(), 1u);
}

TEST_F(CustomActionsTest, SoundActionRefusesABadDurationAndCopiesKeepTheirValues) {
    // A negative duration gives null instead of an action, so a caller with a computed length has
    // to check the result.
    EXPECT_EQ(SoundAction::create("x.mp3", -1.0f, 0), nullptr);
    auto* a = SoundAction::create("x.mp3", 1.5f, 1);
    auto* b = a->clone();
    EXPECT_EQ(b->getFileName(), "x.mp3");
    EXPECT_FLOAT_EQ(b->getDuration(), 1.5f);
    EXPECT_EQ(b->getIDD(), 1);
    EXPECT_EQ(a->reverse()->getFileName(), "x.mp3");
}

TEST_F(CustomActionsTest, ImageChangeSwitchesThePictureAfterItsDelayEvenWhenStopped) {
    writePicture("a.png", 10, 10);
    writePicture("b.png", 20, 30);
    Sprite* s = Sprite::create("a.png");
    scene->addChild(s);
    RefPtr<ImageChange> change(ImageChange::create("b.png", 0.5f));
    s->runAction(change.get());
    seconds(0.3);
    EXPECT_EQ(s->getTextureName(), "a.png");
    // Stopped at 0.3 s, the action has not reached its 0.5 s delay, yet the picture has changed by
    // 0.6 s. Stopping the action therefore does not cancel the change.
    s->stopAction(change.get());  // the step itself ends; the change is still pending
    seconds(0.3);
    EXPECT_EQ(s->getTextureName(), "b.png");
    // The two pictures differ in size to show that the sprite takes on the new one's dimensions
    // too.
    EXPECT_EQ(s->getContentSize(), Size(20, 30));
    seconds(0.5);
    EXPECT_EQ(s->getTextureName(), "b.png");  // the earlier picture is not restored
}

TEST_F(CustomActionsTest, ImageChangeWithoutDelayChangesOnTheFirstFrame) {
    writePicture("a.png", 10, 10);
    writePicture("b.png", 10, 10);
    Sprite* s = Sprite::create("a.png");
    scene->addChild(s);
    s->runAction(ImageChange::create("b.png"));
    frames(1);
    EXPECT_EQ(s->getTextureName(), "b.png");
}

TEST_F(CustomActionsTest, ShakeStaysWithinItsStrengthAndReturnsHome) {
    // Zero is included because a shake with no length must also leave the node at home.
    for (float duration : {0.0f, 0.25f, 1.0f}) {
        node->setPosition(100, 200);
        node->runAction(FShake::actionWithDuration(duration, 10.0f, 4.0f));
        float maxDx = 0, maxDy = 0;
        // Seventy frames are about 1.17 s, so even the longest shake is over before the position
        // is compared.
        for (int i = 0; i < 70; ++i) {
            frames(1);
            maxDx = std::max(maxDx, std::abs(node->getPositionX() - 100));
            maxDy = std::max(maxDy, std::abs(node->getPositionY() - 200));
        }
        EXPECT_LE(maxDx, 10.0f);
        EXPECT_LE(maxDy, 4.0f);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100) << duration;
        EXPECT_FLOAT_EQ(node->getPositionY(), 200) << duration;
    }
}

TEST_F(CustomActionsTest, ShakeAddsToAMoveOnTheSameNode) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    // The shake ends halfway through the move. If it put back the position it started from, the
    // distance already moved would be lost and the node would stop short of 100.
    node->runAction(FShake::actionWithDuration(0.5f, 5.0f));
    seconds(1.1);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

TEST_F(CustomActionsTest, RangeRandStaysInItsHalfOpenRange) {
    eng::seedAll(7);
    // The starting values lie far outside the range, so the first draw replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        float v = fgRangeRand(-2.0f, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, -2.0f);
        ASSERT_LT(v, 3.0f);
    }
    // Staying in range is not enough: the draws must also come near both ends. If evenly spread,
    // about 2% of them, some 400, fall in each outer 0.1 of this range of width 5.
    EXPECT_LT(lo, -1.9f);
    EXPECT_GT(hi, 2.9f);
}
