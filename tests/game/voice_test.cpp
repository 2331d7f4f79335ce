// Voice feedback: praise, the completion clip, talking in step with the clips, and the
// answers to a wrong and a right tap, each timed by the clip-length tables.
#include <eng/Actions.h>

#include <map>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"
#include "core/VoiceFeedback.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// Voice calls are checked here by running frames and comparing when clips start and stop with the
// clip-length tables, mostly within two frames. Each test begins with a running scene whose mascot
// loops "still_2", so a later "still_1" can only come from the call under test. The event list is
// emptied at the end of set-up, which leaves only the test's own sounds in it.
class VoiceTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        mascot = SkeletonAnimation::createWithJsonFile("tilko_front.json", "tilko_front.atlas");
        layer->addChild(mascot);
        mascot->setAnimation(0, "still_2", true);
        runScene(scene);
        clearEvents();
        start = frameNow();
    }
    // Clips long enough that a step which ends early is seen stopping them.
    void writeLongClip(const std::string& file) { writeWav(file, 6.0); }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
    SkeletonAnimation* mascot = nullptr;
    // Frame at the end of set-up. A test that calls the voice code before running a frame can
    // measure clip delays from it.
    long long start = 0;
};
}  // namespace

TEST_F(VoiceTest, PraiseStopsOtherSoundsAndDrawsEveryClipAlike) {
    std::map<std::string, int> seen;
    const int draws = 19 * 200;
    for (int d = 0; d < draws; ++d) {
        clearEvents();
        int i = voice::praise();
        ASSERT_GE(i, 1);
        ASSERT_LE(i, 19);
        std::vector<testing_support::Event> sound;
        for (auto& e : _events)
            if (e.ev != "log") sound.push_back(e);  // a missing clip is named once
        // Exactly one stop and one play, in that order: a stop coming second would silence the
        // praise itself. The assert also guards the two indexed reads below.
        ASSERT_EQ(sound.size(), 2u);
        EXPECT_EQ(sound[0].ev, "effects_stop_all");
        EXPECT_EQ(sound[1].fields["file"], kAppreciationClips[i]);
        EXPECT_EQ(sound[1].fields["loop"], false);
        // Counted by file name, not by number, so 19 keys also prove that no two table entries
        // name the same clip.
        ++seen[kAppreciationClips[i]];
    }
    ASSERT_EQ(seen.size(), 19u);
    for (auto& [clip, n] : seen) {
        // With 3800 draws the standard deviation is about 14, so a band of 80 either way is passed
        // by an even draw but not by a clearly lopsided one.
        EXPECT_GT(n, 120) << clip;  // 200 expected each
        EXPECT_LT(n, 280) << clip;
    }
}

TEST_F(VoiceTest, TalkingPraiseTalksForASecondBeforeStandingStill) {
    mascot->runAction(RepeatForever::create(DelayTime::create(1.0f)));  // stopped by the praise
    int i = voice::praiseTalking(mascot);
    EXPECT_EQ(firstPlayed("").file, kAppreciationClips[i]);
    frames(1);
    // Two actions here would mean that the endless one survived beside the talk.
    EXPECT_EQ(mascot->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(animationOf(mascot), "talk");
    // The checks at about 0.95 s and 1.05 s bracket the one second of talking.
    seconds(0.95);
    EXPECT_EQ(animationOf(mascot), "talk");
    seconds(0.1);
    EXPECT_EQ(animationOf(mascot), "still_1");
}

TEST_F(VoiceTest, CompletionClipStartsAfterTheDelayAndLastsItsTableLength) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        writeLongClip(kCompletionClips[k].file);
        clearEvents();
        long long from = frameNow();
        voice::sayCompletionClip(layer, 0.3f, k);
        // Runs 0.1 s beyond the expected end, so the stop has happened before its frame is looked
        // up.
        seconds(0.3 + kCompletionClips[k].seconds + 0.1);
        Played p = firstPlayed(kCompletionClips[k].file);
        ASSERT_NE(p.frame, -1);
        EXPECT_NEAR(p.frame - from, framesOf(0.3), 2);
        EXPECT_NEAR(stopFrame(p.id) - p.frame, framesOf(kCompletionClips[k].seconds), 2);
    }
    std::map<int, int> drawn;
    // No frame is run after these calls in this test, so only the returned numbers matter, not the
    // delayed clips.
    for (int d = 0; d < 200; ++d) ++drawn[voice::sayCompletion(layer, 0.5f)];
    EXPECT_EQ(drawn.size(), 5u);
    // Five distinct whole numbers with 1 as the lowest and 5 as the highest can only be 1 to 5.
    EXPECT_EQ(drawn.begin()->first, 1);
    EXPECT_EQ(drawn.rbegin()->first, 5);
}

TEST_F(VoiceTest, SpeechQueuesTheClipsWhileTheMascotTalksForItsOwnTime) {
    const int n = 2;  // number clip 0.86 s, object clip 1.2 s
    writeLongClip("2.mp3");
    writeLongClip("2_1.mp3");
    // The two times are independent: the return value is the sum of the clip lengths, while the
    // last argument alone sets how long the mascot talks.
    float said = voice::speakInStep(
        layer, mascot,
        {voice::numberClip(n, TouchLatterSundDurationNO), voice::objectClip(n, TouchLatterBallonSundDurationObj)},
        2 * TouchLatterSundDurationNO[n]);
    EXPECT_FLOAT_EQ(said, 0.86f + 1.2f);
    ASSERT_FALSE(_events.empty());
    EXPECT_EQ(_events[0].ev, "effects_stop_all");

    frames(1);
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    // The mascot talks for twice the number clip (1.72 s), not for both clips (2.06 s).
    seconds(1.65);
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    seconds(0.15);
    // About 1.8 s have passed, so the mascot already stands still while the object clip sounds on
    // until about 2.16 s (0.1 + 0.86 + 1.2).
    EXPECT_EQ(animationOf(mascot), "still_1");
    EXPECT_EQ(mascot->getNumberOfRunningActions(), 0u);

    seconds(0.5);
    Played number = firstPlayed("2.mp3"), object = firstPlayed("2_1.mp3");
    EXPECT_NEAR(number.frame - start, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(number.id) - number.frame, framesOf(0.86), 2);
    // The object clip starts as the number clip is cut, with no gap and no overlap.
    EXPECT_NEAR(object.frame - number.frame, framesOf(0.86), 2);
    EXPECT_NEAR(stopFrame(object.id) - object.frame, framesOf(1.2), 2);
}

TEST_F(VoiceTest, TalkStepGoesBackToStandingStillAfterItsTime) {
    mascot->runAction(voice::talkFor(mascot, 0.5f, "talk"));
    frames(1);
    EXPECT_EQ(animationOf(mascot), "talk");
    seconds(0.45);
    EXPECT_EQ(animationOf(mascot), "talk");
    seconds(0.1);
    EXPECT_EQ(animationOf(mascot), "still_1");
    EXPECT_TRUE(mascot->getCurrent(0)->getLoop());
}

TEST_F(VoiceTest, WrongAnswerBlocksForTheEncouragementsLengthAndShakesTheHead) {
    std::map<int, int> drawn;
    for (int round = 0; round < 25; ++round) {
        for (int k = 1; k <= 5; ++k) writeLongClip("negative_" + std::to_string(k) + ".mp3");
        clearEvents();
        mascot->runAction(RepeatForever::create(DelayTime::create(1.0f)));
        long long from = frameNow();
        long long readyAt = -1;
        // The table sets when the callback runs and the 5.0 sets when the clip is cut. For clip 4
        // the callback comes at 2.11 s, while the sound lasts from 0.1 s to 5.1 s.
        int k = voice::answerWrong(
            layer, mascot, {NegetiveSoundDuration, 5.0f, "still_1"}, [&](float) { readyAt = frameNow(); }, "ready");
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 5);
        ++drawn[k];
        // The endless action is gone, and the wait for the callback is not an action of the mascot
        // either.
        EXPECT_EQ(mascot->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(animationOf(mascot), "no");
        EXPECT_FALSE(mascot->getCurrent(0)->getLoop());
        // The head shake plays once, and the queued animation then takes over without a further
        // call.
        ASSERT_EQ(mascot->getQueue(0).size(), 1u);
        EXPECT_EQ(mascot->getQueue(0).front().getAnimationName(), "still_1");
        // The stop is the last event of the call because the clip starts only 0.1 s later, out of
        // its reach.
        EXPECT_EQ(_events.back().ev, "effects_stop_all");

        seconds(5.2);
        EXPECT_NEAR(readyAt - from, framesOf(NegetiveSoundDuration[k]), 2);
        // Looked up by the part of the name the clips share, so a clip other than the returned
        // number is found and fails the next check.
        Played clip = firstPlayed("negative_");
        EXPECT_EQ(clip.file, "negative_" + std::to_string(k) + ".mp3");
        EXPECT_NEAR(clip.frame - from, framesOf(0.1), 2);
        EXPECT_NEAR(stopFrame(clip.id) - clip.frame, framesOf(5.0), 2);
    }
    EXPECT_EQ(drawn.size(), 5u);
}

TEST_F(VoiceTest, RightAnswerSaysItsClipPraisesTalksAndSaysAllComplete) {
    writeLongClip("3_tn_bubble_touch.mp3");
    writeLongClip("all_complete.mp3");
    mascot->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    int praised = 0;
    voice::answerRight(layer, mascot, {{"3_tn_bubble_touch.mp3", 5.0f}, 1.7f, "hand_right_2_talk", 1.5f},
                       [&] { ++praised; });
    // No frame has run yet, so the praise callback is called within answerRight itself.
    EXPECT_EQ(praised, 1);
    frames(1);
    EXPECT_EQ(mascot->getNumberOfRunningActions(), 1u);  // the old one stopped, the talk runs
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    seconds(1.65);
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    seconds(0.1);
    EXPECT_EQ(animationOf(mascot), "still_1");
    // Brings the time to about 6.75 s, past the end of "all_complete.mp3" at 6.5 s (1.5 + 5.0).
    seconds(5.0);

    Played pop = firstPlayed("3_tn_bubble_touch.mp3"), done = firstPlayed("all_complete.mp3");
    EXPECT_NEAR(pop.frame - start, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(pop.id) - pop.frame, framesOf(5.0), 2);
    // It starts while the first clip is still sounding, which must go on to its own end at 5.1 s.
    EXPECT_NEAR(done.frame - start, framesOf(1.5), 2);
    EXPECT_NEAR(stopFrame(done.id) - done.frame, framesOf(5.0), 2);
}

// Each game reads its own copy of a table: every copy must hold the same lengths, a clip
// number outside the recordings must read 0 (its SoundAction then ends at once), and the
// values must sit at their clip numbers (a shift by one would time every clip wrongly).
TEST(ClipTables, EveryGamesCopyHoldsTheSameLengthsAtTheirClipNumbers) {
    const struct {
        const char* what;
        // A pointer does not carry its array's size, so the count is given by hand. It must not
        // exceed the real length, or the check for trailing zeros reads past the end.
        std::vector<std::pair<const float*, int>> copies;  // table, entries
        int last;                                          // last clip number recorded
        std::vector<std::pair<int, float>> anchors;        // clip number, length
    } sets[] = {
        {"number",
         {{TouchLatterSundDurationNO, 30},
          {SundDurationNO, 30},
          {AbcWriteSundDurationNO, 30},
          {CardSundDurationNO, 30},
          {CardSundDurationNO1, 30},
          {BallonSundDurationNOo, 40},
          {ObjectCountSundDurationNO, 40}},
         21,
         {{1, 0.98f}, {8, 0.65f}, {12, 1.08f}, {20, 1.32f}, {21, 0.72f}}},
        {"object",
         {{TouchLatterBallonSundDurationObj, 30},
          {SundDurationObj, 30},
          {BallonSundDurationObjo, 40},
          {ObjectCountSundDurationObj, 40}},
         20,
         {{1, 0.84f}, {2, 1.2f}, {9, 0.62f}, {17, 1.03f}, {20, 0.82f}}},
        {"negative",
         {{NegetiveSoundDuration, 10}, {NegetiveSoundDuration1, 10}, {NegetiveSoundDuration2, 20}},
         5,
         {{1, 1.25f}, {4, 2.11f}, {5, 1.61f}}},
        {"touch introduction", {{SundDurationTouchNo, 5}}, 2, {{1, 2.59f}, {2, 1.51f}}},
        {"counting introduction", {{SundDurationNOCount, 5}}, 2, {{1, 2.06f}, {2, 1.56f}}},
        {"tracing introduction", {{sundDurationAbc, 5}}, 2, {{1, 2.35f}, {2, 1.99f}}},
    };
    for (auto& set : sets) {
        SCOPED_TRACE(set.what);
        const float* first = set.copies[0].first;
        for (auto& [table, entries] : set.copies) {
            // Clip numbers start at 1, so entry 0 belongs to no recording.
            EXPECT_EQ(table[0], 0.0f);
            for (int i = 1; i <= set.last; ++i) {
                EXPECT_GT(table[i], 0.5f) << i;
                // Compared exactly, since copies of one length involve no arithmetic that could
                // round.
                EXPECT_EQ(table[i], first[i]) << i;
            }
            // For a number table of 30 entries this covers 22 to 29.
            for (int i = set.last + 1; i < entries; ++i) EXPECT_EQ(table[i], 0.0f) << i;
            // Matching the first copy cannot reveal an error that all copies share, but these
            // fixed values can.
            for (auto& [i, seconds] : set.anchors) EXPECT_FLOAT_EQ(table[i], seconds) << i;
        }
    }
}

TEST_F(VoiceTest, SetAnimationKeepsItsNameAndItsSkeleton) {
    std::string name = "talk";
    auto* step = SetAnimation::create(mascot, name.c_str(), true, 0);
    name.assign(64, 'x');  // the caller's text is gone before the step runs
    std::string seen;
    // Run on the layer, which stays in the scene when the mascot leaves. The callback reads the
    // mascot through a plain pointer, so it relies on the step keeping the skeleton alive.
    layer->runAction(Sequence::create(DelayTime::create(0.5f), step,
                                      CallFunc::create([&] { seen = animationOf(mascot); }), nullptr));
    // The skeleton leaves its scene (nothing else holds it) before the step is reached.
    mascot->removeFromParent();
    seconds(0.6);
    EXPECT_EQ(seen, "talk");
}
