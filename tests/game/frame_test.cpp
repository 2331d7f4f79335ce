// The mini-game frame: the object layout table, clouds, the completion overlay with its
// buttons, the happy animation's sound table, the idle loop and touch conversion.
#include <eng/Actions.h>
#include <eng/ParticleSystem.h>

#include <cmath>
#include <set>

#include "MiniGameFixture.h"
#include "core/MiniGameFrame.h"
#include "core/VoiceFeedback.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// A stand-in game for the next button's fresh scene.
class FakeGame : public Layer {
public:
    // The name given below is what the scene event reports, so the next-button test can recognise
    // this layer as the fresh game.
    ENG_CREATE_FUNC(FakeGame)
    const char* getClassName() const override { return "FakeGame"; }
};
// Counts the calls of the factory below. It is shared by all tests in the file, so a test that
// reads it has to set it to 0 first.
int freshScenes = 0;
// Passed to handleWellDone as the way to build the same game anew. It returns a scene that is not
// yet running; starting it is left to the caller.
Scene* freshFakeGame() {
    ++freshScenes;
    Scene* s = Scene::create();
    s->addChild(FakeGame::create());
    return s;
}

// Runs a bare layer with a mascot, so the shared frame functions can be tested without any real
// game's timers, sounds or touches.
class FrameTest : public MiniGameTest {
protected:
    // The order matters: the mascot files must be written before makeFrontMascot loads them, and
    // the events are cleared last so that starting this scene is not counted by tests that expect
    // exactly one scene event.
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        scene = Scene::create();
        game = FakeGame::create();
        scene->addChild(game);
        frame::squeezeForPhone(game);
        mascot = frame::makeFrontMascot();
        game->addChild(mascot);
        runScene(scene);
        clearEvents();
    }
    Scene* scene = nullptr;
    FakeGame* game = nullptr;
    SkeletonAnimation* mascot = nullptr;
};
}  // namespace

// The layout is a plain table lookup, so these tests use TEST and need neither fixture nor running
// scene.
TEST(ObjectLayout, EveryNumberHasItsObjectsInBothVariants) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        auto counting = frame::objectLayout(n, frame::Layout::Counting);
        auto balloon = frame::objectLayout(n, frame::Layout::Balloon);
        ASSERT_EQ(counting.size(), size_t(n));
        ASSERT_EQ(balloon.size(), size_t(n));
        // A set of coordinate pairs drops duplicates, so its size equals n only if no two objects
        // stand on the same spot.
        std::set<std::pair<float, float>> distinct;
        for (Vec2 p : balloon) {
            distinct.insert({p.x, p.y});
            EXPECT_GT(p.x, 350.0f);
            EXPECT_LT(p.x, 730.0f);
            EXPECT_GT(p.y, 100.0f);
            EXPECT_LT(p.y, 480.0f);
        }
        EXPECT_EQ(distinct.size(), size_t(n));
        // Only 9 and 14 differ between the variants. Changing any other number in just one of them
        // fails here.
        if (n != 9 && n != 14) {
            EXPECT_EQ(counting, balloon);
        }
    }
    // Numbers just outside 1 to 20 give an empty list, so a caller that loops over the result
    // places nothing.
    EXPECT_TRUE(frame::objectLayout(0, frame::Layout::Balloon).empty());
    EXPECT_TRUE(frame::objectLayout(21, frame::Layout::Counting).empty());
}

TEST(ObjectLayout, ObjectsAreNumberedInTheOrderTheRowsListThem) {
    using V = std::vector<Vec2>;
    // Whole lists are compared, so the order counts as well as the places: the index in the list
    // is the object's number.
    EXPECT_EQ(frame::objectLayout(1, frame::Layout::Balloon), V({{538.922f, 155.739f}}));
    EXPECT_EQ(frame::objectLayout(2, frame::Layout::Balloon), V({{603.459f, 157.493f}, {500.636f, 331.493f}}));
    // Six stands in two columns, the right one first, each from the bottom up.
    EXPECT_EQ(frame::objectLayout(6, frame::Layout::Counting), V({{613.459f, 108.752f},
                                                                  {613.459f, 255.158f},
                                                                  {613.459f, 401.564f},
                                                                  {440.095f, 108.752f},
                                                                  {440.095f, 255.158f},
                                                                  {440.095f, 401.564f}}));
    // Spot checks inside the longer rows. Objects 4 and 7 of eight, counting from 0, share x =
    // 405.417 and rise from 184.323 to 398.323, so swapping columns or reversing one would show.
    auto eight = frame::objectLayout(8, frame::Layout::Counting);
    EXPECT_EQ(eight[4], Vec2(405.417f, 184.323f));
    EXPECT_EQ(eight[7], Vec2(405.417f, 398.323f));
    auto ten = frame::objectLayout(10, frame::Layout::Counting);
    EXPECT_EQ(ten[4], Vec2(640.486f, 263.171f));
    EXPECT_EQ(ten[9], Vec2(439.857f, 411.57f));

    // The balloon variant: nine sits a little lower, fourteen 10 points further right.
    auto nineC = frame::objectLayout(9, frame::Layout::Counting),
         nineB = frame::objectLayout(9, frame::Layout::Balloon);
    EXPECT_EQ(nineC[0], Vec2(663.713f, 127.395f));
    // The first of nine goes from 127.395 down to 122.395, 5 points lower, at the same x.
    EXPECT_EQ(nineB[0], Vec2(663.713f, 122.395f));
    EXPECT_EQ(nineB[8], Vec2(427.713f, 399.433f));
    auto fourteenC = frame::objectLayout(14, frame::Layout::Counting);
    auto fourteenB = frame::objectLayout(14, frame::Layout::Balloon);
    for (int i = 0; i < 14; ++i) {
        // The shift in x is a difference of two floats and needs a tolerance; y is the same in
        // both variants and is compared exactly.
        EXPECT_NEAR(fourteenB[i].x - fourteenC[i].x, 10.0f, 1e-3f) << i;
        EXPECT_EQ(fourteenB[i].y, fourteenC[i].y) << i;
    }
    EXPECT_EQ(fourteenB[4], Vec2(464.002f, 328.207f));
}

TEST_F(FrameTest, CloudsComeFromEachGamesPicturesAndStartPointsAndDriftAway) {
    const struct {
        // Refers to the frame's own set and copies nothing, so the test follows any change to its
        // start points or their count.
        const frame::CloudSet& set;
        const char* firstPicture;
    } games[] = {
        {frame::kTracingClouds, "123_write_cloud_1.png"},   {frame::kBalloonClouds, "balloon_pop_clouds_1.png"},
        {frame::kBubbleClouds, "balloon_pop_clouds_1.png"}, {frame::kFishingClouds, "balloon_pop_clouds_1.png"},
        {frame::kTrainClouds, "find_missing_cloud_1.png"},  {frame::kCountingClouds, "number_counting_cloud_1.png"}};
    for (auto& g : games) {
        SCOPED_TRACE(g.firstPicture);
        std::set<float> starts;
        std::vector<std::pair<Sprite*, float>> clouds;
        // With 120 clouds in the scene at once, every start point and a good spread of the random
        // durations should turn up in each set.
        for (int k = 0; k < 120; ++k) {
            Sprite* cloud = frame::addCloud(game, g.set);
            EXPECT_EQ(cloud->getTag(), frame::kCloudTag);
            EXPECT_EQ(cloud->getLocalZOrder(), 0);
            Vec2 at = cloud->getPosition();
            bool known = false;
            // The cloud must stand exactly on one of the set's start points; a single match is
            // enough.
            for (int j = 0; j < g.set.count; ++j) known |= at == g.set.starts[j];
            EXPECT_TRUE(known);
            // Only y is kept, so the count below relies on the start points of one set having
            // different heights.
            starts.insert(at.y);
            clouds.push_back({cloud, at.x});
        }
        EXPECT_EQ(starts.size(), size_t(g.set.count));
        seconds(10);
        std::set<int> durations;
        for (auto& [cloud, x0] : clouds) {
            // A cloud covers 5000 points over its whole drift, so the distance made in 10 s gives
            // the duration back: 666.7 points means 5000 * 10 / 666.7 = 75 s.
            float d = 5000.0f * 10.0f / (cloud->getPositionX() - x0);
            // Durations are drawn in whole seconds, so the value worked out must lie close to an
            // integer.
            EXPECT_NEAR(d, std::round(d), 0.2f);
            durations.insert(int(std::lround(d)));
        }
        EXPECT_GE(*durations.begin(), 70);
        EXPECT_LE(*durations.rbegin(), 80);
        // From 70 to 80 there are 11 possible durations. Asking for 8 of them shows that the drift
        // varies without needing every value to be drawn.
        EXPECT_GE(durations.size(), 8u);
        // Clears this set's clouds before the next is tried. The mascot goes too, which does no
        // harm here because this test does not use it.
        game->removeAllChildren();
    }
}

// A game adds a cloud every 5 s for as long as it runs. Each leaves once its drift is over,
// off the right edge, so an hour in one scene holds no more clouds than drift at once.
TEST_F(FrameTest, AnHourOfCloudsHoldsOnlyThoseStillDrifting) {
    // Counts by tag, since the mascot and other children share the layer with the clouds.
    auto clouds = [this] {
        size_t n = 0;
        for (Node* c : game->getChildren()) n += c->getTag() == frame::kCloudTag;
        return n;
    };
    const size_t others = game->getChildrenCount();
    Sprite* first = frame::addCloud(game, frame::kBubbleClouds);
    // The cloud removes itself when its drift ends; the extra reference keeps it readable
    // afterwards, until the release below.
    first->retain();
    game->schedule([this](float) { frame::addCloud(game, frame::kBubbleClouds); }, frame::kCloudInterval, "clouds");
    // The shortest drift is 70 s, so at 69.9 s the first cloud must still be there. The next step
    // takes the clock to 80.1 s, past the longest drift of 80 s.
    seconds(69.9);
    EXPECT_EQ(first->getParent(), game);  // still drifting
    seconds(10.2);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_GT(first->getPositionX(), 1024.0f + first->getContentSize().width);  // it left off screen
    first->release();
    size_t most = 0;
    // The count is sampled once a minute for an hour. If clouds were not removed, 12 more would be
    // left with each sample.
    for (int minute = 0; minute < 60; ++minute) {
        seconds(60.0);
        most = std::max(most, clouds());
    }
    EXPECT_LE(most, 17u);  // 80 s of drift, one every 5 s
    // Even if every cloud had the shortest drift, 70 / 5 = 14 would be under way at once. The
    // upper limit of 17 is 80 / 5 = 16 and one more at the edge.
    EXPECT_GE(most, 14u);
    EXPECT_LE(game->getChildrenCount(), others + 17u);
}

TEST_F(FrameTest, CloudPicturesCoverEveryPictureOfTheSet) {
    // The pictures exist here, so the sprite shows which one was drawn.
    for (int k = 1; k <= 4; ++k) writePicture("find_missing_cloud_" + std::to_string(k) + ".png", 20, 10);
    std::set<std::string> pictures;
    // The picture is drawn at random, so 80 clouds are made to see all four; the set keeps each
    // name once.
    for (int k = 0; k < 80; ++k) pictures.insert(frame::addCloud(game, frame::kTrainClouds)->getTextureName());
    EXPECT_EQ(pictures, (std::set<std::string>{"find_missing_cloud_1.png", "find_missing_cloud_2.png",
                                               "find_missing_cloud_3.png", "find_missing_cloud_4.png"}));
}

TEST_F(FrameTest, OverlayWaitsOffScreenAndComesInAtOnceAfterItsDelay) {
    writePicture("overlay.png", 1024, 768);
    // makeOverlay only attaches the layer at the given depth. Parking is a separate step, which
    // lets the tests below set the position by hand.
    Layer* overlay = frame::makeOverlay(game, 555);
    frame::parkOverlay(overlay);
    EXPECT_EQ(overlay->getParent(), game);
    EXPECT_EQ(overlay->getLocalZOrder(), 555);
    EXPECT_EQ(overlay->getPosition(), Vec2(frame::kParkedX, 0));
    EXPECT_FALSE(frame::overlayShown(overlay));
    Sprite* dim = findSprite(overlay, "overlay.png");
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getPosition(), Vec2(512, 384));
    EXPECT_EQ(dim->getLocalZOrder(), 9999);
    // The confetti is expected to be the last particle system added to the overlay, which is why
    // back() is taken.
    std::vector<ParticleSystem*> systems = particlesOf(overlay);
    ASSERT_FALSE(systems.empty());
    ParticleSystem* confetti = systems.back();
    EXPECT_EQ(confetti->getFile(), "FullScreen.plist");
    EXPECT_EQ(confetti->getPosition(), Vec2(512, 768));
    EXPECT_TRUE(confetti->isAutoRemoveOnFinish());

    frame::showOverlayAfter(overlay, 1.0f);
    // The two checks stand 0.05 s either side of the delay. By the second the overlay is exactly
    // at (0, 0), so it jumps in and does not slide.
    seconds(0.95);
    EXPECT_FALSE(frame::overlayShown(overlay));
    seconds(0.1);
    EXPECT_TRUE(frame::overlayShown(overlay));
    EXPECT_EQ(overlay->getPosition(), Vec2(0, 0));
}

TEST_F(FrameTest, WellDoneButtonsReactOnlyOnceAndOnlyWhileTheOverlayIsIn) {
    writePicture("btn_next.png", 100, 80);
    writePicture("btn_home.png", 100, 80);
    frame::Scale scale = frame::windowScale();
    Layer* overlay = frame::makeOverlay(game, 555);
    frame::WellDone buttons = frame::addWellDone(overlay, scale);
    frame::parkOverlay(overlay);
    // The buttons stand 100 points left and right of the screen's middle, 512. The taps below are
    // aimed at these places.
    EXPECT_EQ(buttons.next->getPosition(), Vec2(412, 329.441f));
    EXPECT_EQ(buttons.home->getPosition(), Vec2(612, 329.441f));
    EXPECT_EQ(buttons.banner->getPosition(), Vec2(512, 384));

    // Parked: nothing reacts, not even right on a button.
    EXPECT_FALSE(frame::handleWellDone(buttons, overlay, Vec2(612, 330), scale, freshFakeGame));
    // Moves the overlay in by hand, without the delay, so that from here on only the place of the
    // tap decides.
    overlay->setPosition(0, 0);
    // The overlay is in, but this point is well above both 80-point-high buttons, so it counts as
    // no press.
    EXPECT_FALSE(frame::handleWellDone(buttons, overlay, Vec2(512, 600), scale, freshFakeGame));

    CallSoundFirstTime = true;
    EXPECT_TRUE(frame::handleWellDone(buttons, overlay, Vec2(612, 330), scale, freshFakeGame));
    EXPECT_EQ(buttons.home->getOpacity(), 253);
    EXPECT_FALSE(CallSoundFirstTime);
    // Pressed: a second press is ignored, also once its press animation is over.
    buttons.home->stopAllActions();
    // With its actions stopped the button is no longer animating and still is not ready, so the
    // refusal cannot rest on a running animation alone. Otherwise a late second tap would leave
    // the scene twice.
    EXPECT_FALSE(frame::buttonReady(buttons.home, overlay, Vec2(612, 330)));
    // pressButton only plays the press; choosing and starting a scene is handleWellDone's work.
    // That is why just one scene event is found below.
    frame::pressButton(buttons.home, scale);
    seconds(0.25);  // the left scene stands still under the fade: the press does not play on
    EXPECT_FLOAT_EQ(buttons.home->getScaleX(), 1.0f);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0].fields["duration"].get<float>(), 0.5f);
}

TEST_F(FrameTest, NextButtonBuildsAFreshSceneOfTheSameGame) {
    writePicture("btn_next.png", 100, 80);
    frame::Scale scale = frame::windowScale();
    Layer* overlay = frame::makeOverlay(game, 555);
    frame::WellDone buttons = frame::addWellDone(overlay, scale);
    overlay->setPosition(0, 0);
    // Reset here because the counter keeps its value from one test to the next.
    freshScenes = 0;
    CallSoundFirstTime = true;
    EXPECT_TRUE(frame::handleWellDone(buttons, overlay, Vec2(412, 330), scale, freshFakeGame));
    // Still running its press: a second tap does nothing.
    EXPECT_FALSE(frame::handleWellDone(buttons, overlay, Vec2(412, 330), scale, freshFakeGame));
    // One frame lets the change of scene take place before the events are read. The count of 1
    // shows that the refused second tap built no scene.
    frames(1);
    EXPECT_EQ(freshScenes, 1);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "FakeGame");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    EXPECT_TRUE(CallSoundFirstTime);  // only home asks for the introduction again
}

TEST_F(FrameTest, HappyAnimationStopsOtherSoundsOnlyWhereTheGameSaysSo) {
    const struct {
        const char* game;
        // Two switches say whether the other effects are stopped ahead of animation 5 and of
        // animation 6, the only two that bring a sound with them.
        frame::HappySounds sounds;
    } rows[] = {{"bubble", frame::kBubbleHappy}, {"cards", frame::kCardsHappy}, {"quiet", frame::kQuietHappy}};
    for (auto& row : rows) {
        SCOPED_TRACE(row.game);
        std::set<int> drawn;
        for (int round = 0; round < 120; ++round) {
            // A dummy action that never ends is given to the mascot each round. If playHappy did
            // not stop running actions, the check for 0 below would fail.
            mascot->runAction(RepeatForever::create(DelayTime::create(1.0f)));
            clearEvents();
            int b = frame::playHappy(mascot, row.sounds);
            ASSERT_GE(b, 1);
            ASSERT_LE(b, 6);
            drawn.insert(b);
            std::vector<std::string> heard;
            // Events are read in the order they happened, so the comparison also proves that the
            // stop comes before the clip. The other way round, the clip would silence itself.
            for (auto& e : _events) {
                if (e.ev == "effects_stop_all") heard.push_back("stop");
                if (e.ev == "effect") heard.push_back(e.fields["file"]);
            }
            bool stops = (b == 5 && row.sounds.stopBefore5) || (b == 6 && row.sounds.stopBefore6);
            std::vector<std::string> expected;
            if (stops) expected.push_back("stop");
            // The clip's number is one higher than the animation's: 5 plays happy_6.mp3 and 6
            // plays happy_7.mp3. Animations 1 to 4 are silent and leave the list empty.
            if (b == 5) expected.push_back("happy_6.mp3");
            if (b == 6) expected.push_back("happy_7.mp3");
            EXPECT_EQ(heard, expected) << b;

            EXPECT_EQ(mascot->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(animationOf(mascot), "happy_" + std::to_string(b));
            // The happy animation plays once and the looping still waits behind it, so the mascot
            // comes back to rest without another call.
            EXPECT_FALSE(mascot->getCurrent(0)->getLoop());
            ASSERT_EQ(mascot->getQueue(0).size(), 1u);
            EXPECT_EQ(mascot->getQueue(0).front().getAnimationName(), "still_1");
            EXPECT_TRUE(mascot->getQueue(0).front().getLoop());
        }
        // 120 rounds must have drawn all six animations, so each sound rule was tried for every
        // row.
        EXPECT_EQ(drawn.size(), 6u);
    }
}

TEST_F(FrameTest, IdleLoopKeepsTheMascotCyclingThroughItsStills) {
    // The list starts with a foreign entry to show that fillIdleList replaces the content and does
    // not append.
    std::vector<std::string> idle = {"talk"};
    frame::fillIdleList(idle);
    EXPECT_EQ(idle, (std::vector<std::string>{"still_1", "still_2", "still_3", "still_4", "still_5"}));

    std::set<std::string> seen;
    size_t longestQueue = 0;
    // An interval of 0 calls the step in every frame, as often as a game can. The step itself has
    // to decide when there is something to queue.
    game->schedule([&](float) { frame::idleStep(mascot, idle); }, 0.0f, "RandomAnimation");
    // Two minutes, or 7200 frames, give the random choice time to show all five stills.
    for (int f = 0; f < 60 * 120; ++f) {
        frames(1);
        ASSERT_NE(mascot->getCurrent(0), nullptr);
        seen.insert(animationOf(mascot));
        longestQueue = std::max(longestQueue, mascot->getQueue(0).size());
    }
    EXPECT_EQ(seen, (std::set<std::string>(idle.begin(), idle.end())));
    // The step is called 60 times a second, so queueing without first looking at the queue would
    // make it grow without end. It must reach 1 and never pass it.
    EXPECT_EQ(longestQueue, 1u);

    // Something queued by the game (the "no" and its still) is left alone.
    voice::shakeHeadNo(mascot);
    // One more idle step after the "no" must not replace or add to the queued still, or the game's
    // own reaction would be broken off or delayed.
    frame::idleStep(mascot, idle);
    ASSERT_EQ(mascot->getQueue(0).size(), 1u);
    EXPECT_EQ(mascot->getQueue(0).front().getAnimationName(), "still_1");
    EXPECT_TRUE(mascot->getQueue(0).front().getLoop());
}

TEST_F(FrameTest, TheMascotTalksUntilTheLastClipOfItsStepHasEnded) {
    // A real talk loop is short (about 0.75 s); the clips of one step last seconds.
    std::vector<std::pair<std::string, float>> anims = {{"hand_right_2_talk", 0.75f}};
    // Each still lasts 1 s, or 60 frames, which is what the frame ranges below are built on.
    for (int k = 1; k <= 5; ++k) anims.push_back({"still_" + std::to_string(k), 1.0f});
    writeSkeleton("short_talk", anims);
    auto* talker = SkeletonAnimation::createWithJsonFile("short_talk.json", "short_talk.atlas");
    game->addChild(talker);
    talker->setAnimation(0, "still_1", true);
    std::vector<std::string> idle;
    frame::fillIdleList(idle);
    game->schedule([&](float) { frame::idleStep(talker, idle); }, 0.0f, "RandomAnimation");
    // Lets the idle loop settle in first, so the talk has to take over from a loop that is already
    // queueing stills.
    frames(3);

    const float talkSeconds = 4.1f;  // the step's clips: 0.1 s, then 2.5 s and 1.5 s
    // The result is the length of the clips alone, 2.5 + 1.5 = 4.0, without the 0.1 s wait before
    // the first. The talk time passed in does include it.
    float said = voice::speakInStep(game, talker, {{"long_1.mp3", 2.5f}, {"long_2.mp3", 1.5f}}, talkSeconds);
    EXPECT_FLOAT_EQ(said, 4.0f);
    std::vector<std::string> shown;  // the animation of every frame from now on
    for (int f = 0; f < 60 * 8; ++f) {
        frames(1);
        shown.push_back(animationOf(talker));
    }
    // 4.1 s at 60 frames a second is about 246 frames, over five rounds of the 0.75 s talk loop.
    // An idle step that acted at the end of the first round would show up as a still near frame
    // 45.
    const int talkFrames = int(talkSeconds * 60.0f);
    for (int f = 0; f < talkFrames - 2; ++f) ASSERT_EQ(shown[size_t(f)], "hand_right_2_talk") << "frame " << f;
    // Two frames on each side of the change are left open. Frames 248 to 300 must show still_1,
    // which is inside its 60 frames, before the idle loop may pick another.
    for (int f = talkFrames + 2; f < talkFrames + 55; ++f) ASSERT_EQ(shown[size_t(f)], "still_1") << "frame " << f;
    // Then the idle loop goes on: other stills follow one another.
    std::set<std::string> later(shown.begin() + talkFrames + 60, shown.end());
    EXPECT_FALSE(later.count("hand_right_2_talk"));
    EXPECT_GE(later.size(), 2u);
}

TEST_F(FrameTest, TouchesAreReadInTheSqueezedLayersOwnSpace) {
    auto* d = Director::getInstance();
    for (Vec2 screen : {Vec2(100, 200), Vec2(512, 700), Vec2(1000, 5)}) {
        // A touch carries UI coordinates, which count y from the top, so the screen point is
        // converted first; touchPoint has to undo that.
        Touch t(0, d->convertToUI(screen));
        Vec2 p = frame::touchPoint(game, &t);
        // The layer is squeezed to 0.85 in width around x = 512, so the way back divides by 0.85.
        // Screen x 100 becomes 512 - 412 / 0.85 = 27.3 and 1000 becomes 1086.1, outside the
        // visible width. Height is not squeezed, so y stays as it is.
        EXPECT_NEAR(p.x, 512 + (screen.x - 512) / 0.85f, 1e-3f);
        EXPECT_NEAR(p.y, screen.y, 1e-3f);
    }
}
