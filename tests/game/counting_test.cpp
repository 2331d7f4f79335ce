// Number counting and its number picker: the picker's tiles and back button, the counting
// game's introductions, counted and ignored touches with their badges and clips, the win
// with its timings, the overlay's next and home, and leaving in the middle of a count.
#include <eng/ParticleSystem.h>

#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/GameRegistry.h"
#include "core/MiniGameFrame.h"
#include "games/NumberCountingScene.h"
#include "games/SelectNoScene.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
const char* const kIntroClips[3] = {"", "2_nc_Lets count the objects.mp3", "2_nc_touch the object.mp3"};

class CountingTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        // The counting game's mascot also points at the objects while it introduces them.
        writeFrontMascot(
            {{"hand_right_3_talk", 1.0f}, {"hand_right_2_talk", kTalkLoop}, {"talk", kTalkLoop}, {"no", 0.8f}});
        for (int k = 1; k <= 20; ++k) {
            std::string n = std::to_string(k);
            writePicture("select_number_" + n + ".png", 88, 88);
            writePicture("number_counting_" + n + ".png", 60, 60);
            writePicture("count_numbers_letter_" + n + ".png", 20, 20);
            writePicture("count_" + n + "_1.png", 240, 110);
            writePicture("count_" + n + "_2.png", 300, 110);
            writeWav(n + ".mp3", 6.0);
            writeWav(n + "_1.mp3", 6.0);
        }
        for (const char* f : {"btn_back.png", "btn_next.png", "btn_home.png", "btn_close.png"})
            writePicture(f, 100, 100);
        writePicture("overlay.png", 1024, 768);
        writePicture("bg_well_done.png", 500, 400);
        for (const char* clip : {kIntroClips[1], kIntroClips[2], "Count.mp3", "task_complete.mp3", "all_complete.mp3",
                                 "1_nw_Select a number.mp3"})
            writeWav(clip, 6.0);
        for (int k = 1; k <= 5; ++k) writeWav(kCompletionClips[k].file, 6.0);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        WhichGameMiniGame = 2;  // as the world map's counting house leaves it
    }

    /// Builds the counting game for n as the picker does, and runs it.
    void startCounting(int n, uint32_t seed = 1) {
        WhichNo = n;
        game = startScene<NumberCountingScene>(seed);
        ASSERT_NE(game, nullptr);
    }
    /// Seconds after the start at which touches are first taken.
    float unlockSeconds() const {
        int i = game->getIntroduction(), n = game->getNumber();
        return introHeard ? SundDurationObj[n] + 1.14f : SundDurationObj[n] + 1.15f + SundDurationNOCount[i];
    }
    void playUntilTouchesTaken() {
        seconds(unlockSeconds() - sinceStart() + 0.05);
        ASSERT_FALSE(game->isTouchLocked());
    }
    void touchObject(int i) { tapAt(screenCentre(game->getObject(i))); }
    /// Touches object i once touches are taken again after the count before it.
    void countObject(int i) {
        while (game->isTouchLocked()) frames(1);
        touchObject(i);
    }
    /// The counted-number clips ("1.mp3" ...) played from `from` on, in order.
    std::vector<Played> numberClips(long long from = 0) const {
        std::vector<Played> out;
        for (const Played& p : played()) {
            std::string f = p.file;
            bool number = f.size() > 4 && f.find('_') == std::string::npos && std::isdigit((unsigned char)f[0]);
            if (number && p.frame >= from) out.push_back(p);
        }
        return out;
    }
    std::string badgeOf(int i) const {
        for (Node* c : game->getObject(i)->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c)) return s->getTextureName();
        return "";
    }
    /// Counts every object in order; returns the frame in which the last one was touched.
    long long countAll() {
        playUntilTouchesTaken();
        for (int i = 1; i < game->getObjectCount(); ++i) countObject(i);
        while (game->isTouchLocked()) frames(1);
        long long at = frameNow();  // the frame the touch is handled in
        touchObject(game->getObjectCount());
        return at;
    }
    /// Plays a won game until its overlay is in.
    void playUntilOverlay() {
        while (!frame::overlayShown(game->getOverlay())) frames(1);
    }

    NumberCountingScene* game = nullptr;
    bool introHeard = false;  // CallSoundFirstTime as the scene was built
};
}  // namespace

// --- the picker -------------------------------------------------------------------------------

TEST_F(CountingTest, PickerPlaysItsMusicAsksForANumberAndShowsTwentyLiveTiles) {
    runScene(SelectNoScene::createScene());
    auto* picker = dynamic_cast<SelectNoScene*>(gameLayer());
    ASSERT_NE(picker, nullptr);
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "2_nc_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);
    EXPECT_FLOAT_EQ(picker->getScaleX(), 0.85f);
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        Sprite* tile = picker->getTile(k);
        EXPECT_EQ(tile->getTextureName(), "select_number_" + std::to_string(k) + ".png");
        EXPECT_EQ(tile->getTag(), k);
        EXPECT_EQ(tile->getOpacity(), 255);
        EXPECT_EQ(tile->getLocalZOrder(), 50);
    }
    // Five columns and four rows, numbered left to right from the top.
    EXPECT_EQ(picker->getTile(1)->getPosition(), Vec2(281.064f, 508.5f));
    EXPECT_EQ(picker->getTile(8)->getPosition(), Vec2(512.0f, 395.5f));
    EXPECT_EQ(picker->getTile(15)->getPosition(), Vec2(742.936f, 282.5f));
    EXPECT_EQ(picker->getTile(16)->getPosition(), Vec2(281.064f, 169.5f));
    EXPECT_EQ(picker->getBackButton()->getPosition(), Vec2(75 - 88, 73));

    seconds(0.2);
    Played ask = firstPlayed("1_nw_Select a number.mp3");
    ASSERT_NE(ask.frame, -1);
    EXPECT_NEAR(ask.frame - music[0].frame, framesOf(0.1), 2);
    seconds(5.5);
    EXPECT_NEAR(stopFrame(ask.id) - ask.frame, framesOf(5.0), 2);
}

TEST_F(CountingTest, PickingATileOpensCountingForItsNumberOnce) {
    for (int k : {1, 7, 20}) {
        SCOPED_TRACE(k);
        runScene(SelectNoScene::createScene());
        auto* picker = dynamic_cast<SelectNoScene*>(gameLayer());
        CallSoundFirstTime = true;
        GameInFirstTime = true;
        clearEvents();
        // A second finger on another tile in the same frame picks nothing more.
        Vec2 p = screenCentre(picker->getTile(k)), other = screenCentre(picker->getTile(k == 20 ? 19 : k + 1));
        down(p.x, p.y, 0);
        down(other.x, other.y, 1);
        frames(1);
        EXPECT_EQ(WhichNo, k);
        EXPECT_EQ(picker->getTile(k)->getOpacity(), 150);
        EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
        EXPECT_EQ(count("textures", "op", "remove_all"), 1u);
        up(p.x, p.y, 0);
        up(other.x, other.y, 1);
        frames(2);
        auto scenes = events("scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].fields["name"], "NumberCountingScene");
        EXPECT_EQ(scenes[0].fields["duration"], 0.5);
        auto* counting = dynamic_cast<NumberCountingScene*>(gameLayer());
        ASSERT_NE(counting, nullptr);
        EXPECT_EQ(counting->getNumber(), k);
        EXPECT_EQ(counting->getObjectCount(), k);
        // The picker cleared the first flag, so the game asks its task again.
        seconds(0.2);
        Played first = played()[1];
        EXPECT_TRUE(first.file == kIntroClips[1] || first.file == kIntroClips[2]) << first.file;
        seconds(0.4);  // the fade is over
    }
}

TEST_F(CountingTest, PickerBackButtonLeavesForTheWorldMapAndEmptySpotsDoNothing) {
    runScene(SelectNoScene::createScene());
    auto* picker = dynamic_cast<SelectNoScene*>(gameLayer());
    clearEvents();
    tap(512, 730);  // above the board
    tap(5, 5);
    EXPECT_TRUE(events("scene").empty());
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(picker->getLastTouch(), picker->convertToNodeSpace(Vec2(5, 5)));

    tapAt(screenCentre(picker->getBackButton()));
    EXPECT_EQ(picker->getBackButton()->getOpacity(), 250);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
}

// --- the counting game's introduction ---------------------------------------------------------

TEST_F(CountingTest, IntroductionsFollowTheFlagsAndLockTouchesUntilTheyAreSaid) {
    struct Case {
        bool callSound, gameIn;  // the flags as the scene is built
        bool fullIntro;          // the task clip is said
        bool mascotLong;         // the mascot talks through the task clip too
    };
    // The picker clears only the first flag: after an earlier game the full introduction
    // plays while the mascot talks for the short one's length.
    for (const Case& c :
         {Case{false, false, true, true}, Case{true, true, false, false}, Case{false, true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.callSound) + std::to_string(c.gameIn));
        CallSoundFirstTime = c.callSound;
        GameInFirstTime = c.gameIn;
        introHeard = c.callSound;
        startCounting(6, 3);
        EXPECT_TRUE(CallSoundFirstTime);
        EXPECT_TRUE(GameInFirstTime);
        int i = game->getIntroduction();
        ASSERT_TRUE(i == 1 || i == 2);
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_3_talk");

        float intro = c.fullIntro ? SundDurationNOCount[i] : 0.0f;
        float talk = (c.mascotLong ? SundDurationNOCount[i] : 0.0f) + SundDurationObj[6] + 1.14f;
        long long unlockedAt = -1, stillAt = -1;
        for (int f = 0; f < framesOf(6.0); ++f) {
            frames(1);
            if (unlockedAt < 0 && !game->isTouchLocked()) unlockedAt = frameNow();
            if (stillAt < 0 && animationOf(game->getMascot()) == "still_1") stillAt = frameNow();
        }
        // Touches stay locked just until the introduction is said; the mascot talks its own time.
        EXPECT_NEAR(unlockedAt - t0, framesOf(unlockSeconds()), 2);
        EXPECT_NEAR(stillAt - t0, framesOf(talk), 2);

        std::vector<Played> clips = played();
        std::vector<std::string> expected = {"Count.mp3", "6_1.mp3"};
        if (c.fullIntro) expected.insert(expected.begin(), kIntroClips[i]);
        ASSERT_EQ(clips.size(), expected.size());
        long long at = t0 + framesOf(0.1);
        for (size_t k = 0; k < clips.size(); ++k) {
            EXPECT_EQ(clips[k].file, expected[k]);
            EXPECT_NEAR(clips[k].frame, at, 2) << k;
            float len = expected[k] == "Count.mp3" ? 1.14f : (k + 1 == clips.size() ? SundDurationObj[6] : intro);
            EXPECT_NEAR(stopFrame(clips[k].id) - clips[k].frame, framesOf(len), 2) << k;
            at = clips[k].frame + framesOf(len);
        }
    }
}

// --- counting ----------------------------------------------------------------------------------

TEST_F(CountingTest, SceneStandsTheNumbersObjectsOnTheBoardByTheLayoutTable) {
    for (int n : {1, 9, 14, 20}) {
        SCOPED_TRACE(n);
        startCounting(n);
        std::vector<Vec2> points = frame::objectLayout(n, frame::Layout::Counting);
        ASSERT_EQ(game->getObjectCount(), n);
        for (int i = 1; i <= n; ++i) {
            Sprite* object = game->getObject(i);
            EXPECT_EQ(object->getPosition(), points[size_t(i - 1)]) << i;
            EXPECT_EQ(object->getTag(), i);
            EXPECT_EQ(object->getAnchorPoint(), Vec2(0.5f, 0.0f));
            EXPECT_EQ(object->getTextureName(), "number_counting_" + std::to_string(n) + ".png");
            EXPECT_EQ(object->getOpacity(), 255);
        }
        EXPECT_EQ(game->getNumberPicture()->getTextureName(), "count_" + std::to_string(n) + "_1.png");
        EXPECT_EQ(game->getNumberPicture()->getPosition(), Vec2(549.101f, 636.772f));
        EXPECT_EQ(game->getMascot()->getPosition(), Vec2(120 - 88, 65));
        EXPECT_FLOAT_EQ(game->getMascot()->getScale(), 0.5f);
        EXPECT_EQ(game->getMascot()->getTag(), 2);
        EXPECT_EQ(Close13, game->getCloseControl());
        EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
        EXPECT_EQ(game->getOverlay()->getPosition(), Vec2(frame::kParkedX, 0));
        EXPECT_EQ(game->getOverlay()->getLocalZOrder(), 101);
        EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    }
}

TEST_F(CountingTest, EachTouchedObjectCountsOnceWithTheRunningCountAndItsClip) {
    startCounting(5);
    // During the introduction nothing counts, and nothing is remembered for later.
    touchObject(2);
    touchObject(4);
    EXPECT_EQ(game->getTapCount(), 0);
    playUntilTouchesTaken();
    EXPECT_EQ(game->getObject(2)->getOpacity(), 255);
    EXPECT_TRUE(numberClips().empty());

    const int order[5] = {4, 1, 5, 2, 3};  // any order: the badges follow the count
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        int k = order[c - 1];
        while (game->isTouchLocked()) frames(1);
        long long at = frameNow();
        touchObject(k);
        EXPECT_EQ(game->getTapCount(), c);
        EXPECT_EQ(game->getObject(k)->getOpacity(), 150);
        EXPECT_EQ(badgeOf(k), "count_numbers_letter_" + std::to_string(c) + ".png");
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
        if (c == 5) break;
        // While the number is said, a touch on another object or on this one counts nothing.
        touchObject(order[c]);
        touchObject(k);
        EXPECT_EQ(game->getTapCount(), c);
        EXPECT_EQ(game->getObject(order[c])->getOpacity(), 255);
        // Touches are taken again 0.1 s after the clip's length, as the clip ends; the
        // mascot talks for the clip's length.
        long long stillAt = -1;
        while (game->isTouchLocked()) {
            frames(1);
            if (stillAt < 0 && animationOf(game->getMascot()) == "still_1") stillAt = frameNow();
        }
        EXPECT_NEAR(frameNow() - at, framesOf(SundDurationNO[c] + 0.1), 2);
        EXPECT_NEAR(stillAt - at, framesOf(SundDurationNO[c]), 2);
        frames(3);
        std::vector<Played> clips = numberClips(at);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].file, std::to_string(c) + ".mp3");
        EXPECT_NEAR(clips[0].frame - at, framesOf(0.1), 2);
        EXPECT_NEAR(stopFrame(clips[0].id) - clips[0].frame, framesOf(SundDurationNO[c]), 2);
        // A counted object touched again counts nothing.
        touchObject(k);
        EXPECT_EQ(game->getTapCount(), c);
    }
}

TEST_F(CountingTest, TwoFingersInOneFrameCountBothAndTheirNumbersAreSaidInTurn) {
    startCounting(4);
    playUntilTouchesTaken();
    Vec2 a = screenCentre(game->getObject(3)), b = screenCentre(game->getObject(1));
    long long at = frameNow();
    down(a.x, a.y, 0);
    down(b.x, b.y, 1);
    frames(1);
    up(a.x, a.y, 0);
    up(b.x, b.y, 1);
    EXPECT_EQ(game->getTapCount(), 2);
    EXPECT_EQ(badgeOf(3), "count_numbers_letter_1.png");
    EXPECT_EQ(badgeOf(1), "count_numbers_letter_2.png");

    // The mascot talks until both numbers are said.
    float both = SundDurationNO[1] + SundDurationNO[2];
    seconds(both - 0.1);
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
    touchObject(2);  // still saying the second number
    EXPECT_EQ(game->getTapCount(), 2);
    seconds(0.3);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");
    std::vector<Played> clips = numberClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].file, "1.mp3");
    EXPECT_EQ(clips[1].file, "2.mp3");
    EXPECT_NEAR(clips[0].frame - at, framesOf(0.1), 2);
    EXPECT_NEAR(clips[1].frame - at, framesOf(0.1 + SundDurationNO[1]), 2);
    EXPECT_NEAR(stopFrame(clips[0].id), clips[1].frame, 2);  // the first is heard whole
    EXPECT_NEAR(stopFrame(clips[1].id) - clips[1].frame, framesOf(SundDurationNO[2]), 2);
    EXPECT_FALSE(game->isTouchLocked());
    countObject(2);
    EXPECT_EQ(badgeOf(2), "count_numbers_letter_3.png");
}

// --- the win -------------------------------------------------------------------------------------

TEST_F(CountingTest, TheLastObjectWinsWithPraiseTheNumberSaidAndTheOverlay) {
    for (int n : {1, 3}) {  // with one object the first touch wins
        SCOPED_TRACE(n);
        startCounting(n, 5);
        long long at = countAll();
        EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
        seconds(0.2);
        EXPECT_LT(game->getNumberPicture()->getScale(), 1.0f);  // shrinks over 1.4 s, then grows back

        seconds(3.36 - (frameNow() - at) / 60.0 - 0.05);
        EXPECT_EQ(game->getNumberPicture()->getTextureName(), "count_" + std::to_string(n) + "_1.png");
        seconds(0.1);
        EXPECT_EQ(game->getNumberPicture()->getTextureName(), "count_" + std::to_string(n) + "_2.png");

        float t = SundDurationNO[n] + SundDurationObj[n] + 0.3f;
        seconds(t);
        playUntilOverlay();
        long long overlayAt = frameNow();
        std::string happy = animationOf(game->getMascot());
        size_t queued = game->getMascot()->getQueue(0).size();
        seconds(1.0);

        // Praise at 0.5 s, "task complete" at 1.6 s with the particles.
        std::set<std::string> completion;
        for (int k = 1; k <= 5; ++k) completion.insert(kCompletionClips[k].file);
        std::vector<Played> all = played();
        auto after = [&](const std::string& file) {
            for (const Played& p : all)
                if (p.frame >= at && p.file == file) return p;
            return Played{"", -1, 0};
        };
        int praised = 0;
        for (const Played& p : all)
            if (completion.count(p.file)) {
                ++praised;
                EXPECT_NEAR(p.frame - at, framesOf(0.5), 2);
            }
        EXPECT_EQ(praised, 1);
        EXPECT_NEAR(after("task_complete.mp3").frame - at, framesOf(1.6), 2);
        // The number and its object word 0.4 s after the picture changes.
        std::string number = std::to_string(n) + ".mp3";
        std::vector<Played> said = numberClips(at + framesOf(1.0));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].file, number);
        EXPECT_NEAR(said[0].frame - at, framesOf(3.36 + 0.4), 3);
        EXPECT_NEAR(after(std::to_string(n) + "_1.mp3").frame - said[0].frame, framesOf(SundDurationNO[n]), 2);
        // The happy mascot after T, the overlay 0.5 s later and "all complete" 0.6 s later.
        long long happyAt = at + framesOf(3.36 + t);
        EXPECT_NEAR(overlayAt - happyAt, framesOf(0.5), 3);
        EXPECT_NEAR(after("all_complete.mp3").frame - happyAt, framesOf(0.6), 3);
        EXPECT_EQ(happy.rfind("happy_", 0), 0u);
        EXPECT_EQ(queued, 1u);  // "still_1" after it
    }
}

TEST_F(CountingTest, TheCompletionParticlesStartAt1Point6Seconds) {
    startCounting(2);
    countAll();
    auto particlesOn = [&] { return int(particlesOf<ParticleSystemQuad>(game, "GameComplete2.plist").size()); };
    seconds(1.55);
    EXPECT_EQ(particlesOn(), 0);
    seconds(0.1);
    EXPECT_EQ(particlesOn(), 1);
}

TEST_F(CountingTest, OverlayButtonsWaitForTheOverlayAndObjectsStopOnceItIsIn) {
    startCounting(3);
    playUntilTouchesTaken();
    clearEvents();
    // Parked off screen the buttons are not there to press.
    // Where next will show: the overlay's space is the game's once it stands at x = 0.
    tapAt(game->convertToWorldSpace(game->getNextButton()->getPosition()));
    EXPECT_TRUE(events("scene").empty());

    countObject(1);
    countObject(2);
    while (game->isTouchLocked()) frames(1);
    touchObject(3);
    playUntilOverlay();
    clearEvents();
    for (int i = 1; i <= 3; ++i) touchObject(i);
    EXPECT_TRUE(numberClips().empty());
    EXPECT_EQ(game->getTapCount(), 3);
}

TEST_F(CountingTest, NextCountsTheFollowingNumberWithTheShortIntroductionAndAfter20ThePicker) {
    CallSoundFirstTime = false;
    startCounting(7);
    countAll();
    playUntilOverlay();
    clearEvents();
    // Two fingers on next and home in one frame: one scene change.
    Vec2 next = screenCentre(game->getNextButton()), home = screenCentre(game->getHomeButton());
    down(next.x, next.y, 0);
    down(home.x, home.y, 1);
    frames(1);
    up(next.x, next.y, 0);
    up(home.x, home.y, 1);
    frames(2);
    EXPECT_EQ(WhichNo, 8);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "NumberCountingScene");
    game = dynamic_cast<NumberCountingScene*>(gameLayer());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getNumber(), 8);
    seconds(1.0);
    EXPECT_EQ(played().front().file, "btn.mp3");
    EXPECT_EQ(played()[1].file, "Count.mp3");  // the task is not asked again

    startCounting(20);
    countAll();
    playUntilOverlay();
    clearEvents();
    tapAt(screenCentre(game->getNextButton()));
    EXPECT_EQ(WhichNo, 21);
    scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "SelectNoScene");
}

TEST_F(CountingTest, HomeAsTheOverlayArrivesSilencesWhatTheSceneStillHadToSay) {
    startCounting(2);
    countAll();
    playUntilOverlay();  // "all_complete.mp3" is due 0.1 s from now
    clearEvents();
    tapAt(screenCentre(game->getHomeButton()));
    EXPECT_FALSE(CallSoundFirstTime);
    EXPECT_FALSE(GameInFirstTime);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_EQ(count("textures", "op", "remove_all"), 1u);
    seconds(1.0);  // through the fade
    EXPECT_EQ(count("effect", "file", "all_complete.mp3"), 0u);
}

TEST_F(CountingTest, TheCloseControlInTheMiddleOfACountGoesToThePickerInSilence) {
    startCounting(3);
    playUntilTouchesTaken();
    touchObject(2);  // "1.mp3" is being said
    CloseClass* close = game->getCloseControl();
    Vec2 from = screenCentre(close->getCloseButton()), to = screenCentre(close->getTarget());
    drag(from, Vec2(to.x + 10, from.y));
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].fields["name"], "SelectNoScene");
    long long left = scenes[1].frame;
    seconds(3.0);
    for (const Played& p : played())
        if (p.frame >= left) {
            EXPECT_EQ(p.file, "1_nw_Select a number.mp3");  // only the picker speaks
        }
}

// After the win the close control is hidden; the table's hook still ends the win's speech and
// timers, so that any way out leaves nothing running into the next scene.
TEST_F(CountingTest, StoppingTheGamesSoundsEndsItsPendingSpeechAndTimers) {
    const GameRow* row = findGame(2);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "SelectNoScene");
    ASSERT_NE(row->stopSounds, nullptr);
    startCounting(3);
    long long at = countAll();
    seconds(0.2);
    row->stopSounds(game);
    EXPECT_EQ(game->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(game->isScheduled("SpeakSoundCall"));
    seconds(8.0);
    for (const Played& p : played()) EXPECT_LT(p.frame, at + framesOf(0.2)) << p.file;
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
}
