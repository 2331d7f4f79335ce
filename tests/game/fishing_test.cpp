// Min/max fishing: the number draw of both tasks, the opening voice and its touch lock, the
// rope's aim and the catch, wrong taps, the hook that follows the rope, the fish, and the
// well-done buttons.
#include <eng/ParticleSystem.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/MiniGameFrame.h"
#include "games/FindMaxNumber.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// The opening test tells these three clips apart by full file name, so each must match the name
// the game plays letter for letter.
constexpr const char* kMaxClip = "6_7_tmmn_Find out maximum number.mp3";
constexpr const char* kMinClip = "6_7_tmmn_Find out minimum number.mp3";
constexpr const char* kOpening = "6_7_tmmn_Find out minimum or maximum number.mp3";

// Puts the scene's pictures, clips and particle files in place, then leaves each test to start the
// scene through startGame or startTask. Both replace game, so a pointer to a number, rope or
// button taken from an earlier scene must be fetched again after a new start.
class FishingTest : public MiniGameTest {
protected:
    // The files must exist before the first startScene, because the scene loads them while it is
    // being built. No game runs yet: game stays null until a test starts one.
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        // Numbers run from 1 to 20, and each has its own picture, a hook picture and a letter
        // clip. 'A' + k - 1 makes k = 1 into A1.mp3, k = 5 into E1.mp3 and k = 20 into T1.mp3.
        for (int k = 1; k <= 20; ++k) {
            writePicture("max_min_" + std::to_string(k) + ".png", 110, 100);
            writePicture("Hook_max_min_h_" + std::to_string(k) + ".png", 120, 170);
            writeWav(std::string(1, char('A' + k - 1)) + "1.mp3", 1.0);
        }
        writePicture("touch_max_min_shell_open.png", 220, 150);
        writePicture("touch_max_min_fish_hook_rope.png", 12, 1240);
        writePicture("touch_max_min_fish_hook.png", 40, 60);
        writePicture("touch_max_min_boat.png", 320, 150);
        // Four kinds with nine pictures each, 36 files. The kind comes first in the name, so the
        // fish test can recognise a kind by its prefix whichever of the nine pictures is showing.
        for (int k = 1; k <= 9; ++k)
            for (int kind = 1; kind <= 4; ++kind)
                writePicture("touch_max_min_fish_" + std::to_string(kind) + "_" + std::to_string(k) + ".png", 100, 60);
        for (const char* f : {"btn_next.png", "btn_home.png"}) writePicture(f, 112, 112);
        writePicture("bg_well_done.png", 600, 440);
        writePicture("touch_max_min_find_minimum.png", 200, 80);
        writePicture("touch_max_min_find_maximum.png", 200, 80);
        writePicture("btn_close.png", 80, 80);
        // These clips last 6 s, longer than the 1.99 to 3.05 s the tests expect to hear of them. A
        // stop after 2.33 s is therefore a cut made by the game and not the natural end of the
        // file.
        for (const char* clip : {kMaxClip, kMinClip, kOpening, "6_7_tmmn_hook_catch_up.mp3", "all_complete.mp3"})
            writeWav(clip, 6.0);
        for (int k = 1; k <= 5; ++k) writeWav("negative_" + std::to_string(k) + ".mp3", 6.0);
        // The table is read from index 1 to 19, the same range in which the catch test looks up
        // the praise it heard.
        for (int k = 1; k <= 19; ++k) writeWav(kAppreciationClips[k], 1.0);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        writeParticles("Bubbles.plist", -1.0f);
        WhichGameMiniGame = 6;
    }

    // CallSoundFirstTime is a global that outlives a scene, so it is set before every start. With
    // false the scene plays the opening clip ahead of the task clip, which moves every later time
    // by 3.05 s.
    void startGame(uint32_t seed, bool heardBefore = true) {
        CallSoundFirstTime = heardBefore;
        game = startScene<FindMaxNumber>(seed);
        ASSERT_NE(game, nullptr);
    }
    /// A game of the given task, the introduction already heard.
    void startTask(int task, bool heardBefore = true) {
        // The task is drawn at random, so seeds 1 to 49 are tried in turn until the wanted one
        // comes up. Each try starts a whole new scene, and game is left pointing at the last.
        for (uint32_t seed = 1; seed < 50; ++seed) {
            startGame(seed, heardBefore);
            if (game->getTask() == task) return;
        }
        FAIL() << "no seed gives task " << task;
    }
    // How long the numbers stay locked when the opening has been heard before; the task clip is
    // cut after the same time.
    double taskSeconds() const { return game->getTask() == FindMaxNumber::kMaximum ? 2.33 : 1.99; }
    // Runs on to 0.15 s after the task clip's length, counted from the scene's start: 2.48 s for
    // the maximum, 2.14 s for the minimum. Time already spent is subtracted. It is enough only for
    // a game started with heardBefore true, since the opening clip would hold the lock for longer.
    void pastOpening() { seconds(taskSeconds() + 0.1 - sinceStart() + 0.05); }
    // Slots count from 1, which leaves 0 free to mean that no shown number is the target.
    int rightSlot() const {
        for (int i = 1; i <= 3; ++i)
            if (game->getSlotNumber(i) == game->getTarget()) return i;
        return 0;
    }
    // Gives the lowest wrong slot other than skip. With the target in slot 2, wrongSlot() is 1 and
    // wrongSlot(1) is 3, so passing its own result back reaches the second wrong number.
    int wrongSlot(int skip = 0) const {
        for (int i = 1; i <= 3; ++i)
            if (i != rightSlot() && i != skip) return i;
        return 0;
    }
    void tapSlot(int i) { tapAt(screenCentre(game->getNumber(i))); }
    size_t playedCount(const std::string& prefix) const {
        size_t c = 0;
        // rfind with start 0 can match only at the beginning of the name, which makes it a prefix
        // test; the bool then adds 0 or 1.
        for (const Played& p : played()) c += p.file.rfind(prefix, 0) == 0;
        return c;
    }
    /// Where the rope's lower end is on screen.
    Vec2 ropeEnd() const {
        // The point is the middle of the rope's bottom edge in its own space. Converting it
        // through the rope takes in its present rotation and vertical scale, so the result stays
        // right while the rope is swung and stretched.
        Sprite* rope = game->getRope();
        return rope->convertToWorldSpace(Vec2(rope->getContentSize().width / 2, 0));
    }

    FindMaxNumber* game = nullptr;
};
}  // namespace

TEST_F(FishingTest, TheMaximumIsTheLargestShownAndTheMinimumTheSmallest) {
    bool sawFive = false;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // Reseeding before each draw gives both tasks the same random state, so a failure can be
        // repeated from the seed and task in the trace alone.
        for (int task : {FindMaxNumber::kMaximum, FindMaxNumber::kMinimum}) {
            seedAll(seed);
            FindMaxNumber::Puzzle p = FindMaxNumber::drawPuzzle(task);
            SCOPED_TRACE(testing::Message() << "seed " << seed << " task " << task);
            // Only the first three slots are shown to the player. The checks on largest and
            // smallest must leave out what lies behind them, which may hold a smaller number than
            // any on screen.
            std::vector<int> shown(p.slots.begin(), p.slots.begin() + 3);
            EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 3u);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), p.drawn), 1);
            EXPECT_GE(p.drawn, 5);
            EXPECT_LE(p.drawn, 20);
            EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), p.drawn);
            for (int n : p.slots) EXPECT_GE(n, 1);
            // In both tasks drawn is the largest number shown; only the target differs. If 7, 12
            // and 3 are shown, drawn is 12, and the target is 12 for the maximum but 3 for the
            // minimum.
            if (task == FindMaxNumber::kMaximum) {
                EXPECT_EQ(p.target, p.drawn);
            } else {
                EXPECT_EQ(p.target, *std::min_element(shown.begin(), shown.end()));
                EXPECT_NE(p.target, p.drawn);
            }
            if (p.drawn == 5) {
                // The four drawn below 5 are exactly 1 to 4; one of them gave its slot to 5.
                sawFive = true;
                std::set<int> all(p.slots.begin(), p.slots.end());
                all.erase(5);
                EXPECT_EQ(all.size(), 3u);
                for (int n : all) EXPECT_LE(n, 4);
            }
        }
    }
    // Without this the branch for 5 could go unvisited and its checks would pass without having
    // run.
    EXPECT_TRUE(sawFive);
}

TEST_F(FishingTest, BuildsThePuzzleWithItsShellsNumbersAndLetterClip) {
    std::set<int> tasks;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        startGame(seed);
        tasks.insert(game->getTask());
        SCOPED_TRACE(seed);
        for (int i = 1; i <= 3; ++i) {
            Sprite* number = game->getNumber(i);
            // The tag carries the number itself, not the slot, and the picture is named after the
            // same number, so slot, tag and picture have to agree.
            EXPECT_EQ(number->getTag(), game->getSlotNumber(i));
            EXPECT_EQ(number->getTextureName(), "max_min_" + std::to_string(game->getSlotNumber(i)) + ".png");
            EXPECT_EQ(number->getPosition(), Vec2(FindMaxNumber::slotX(i), 190.136f));
            // With this anchor a number's position is the middle of its top edge, which is the
            // point the rope's end has to meet in the catch test.
            EXPECT_EQ(number->getAnchorPoint(), Vec2(0.5f, 1.0f));
            EXPECT_EQ(game->getShell(i)->getPosition(), Vec2(FindMaxNumber::slotX(i), 137.136f));
        }
        EXPECT_NE(rightSlot(), 0);
        // The letter of the number to catch: "E1.mp3" for 5.
        Played letter = firstPlayed(std::string(1, char(64 + game->getTarget())) + "1.mp3");
        // The letter clip starts in the scene's first frame, ahead of the voice, which waits 0.1
        // s.
        EXPECT_EQ(letter.frame, t0);
        // The sign on the boat, kept as the game has it: the minimum picture for the maximum task.
        EXPECT_EQ(game->getTaskSign()->getParent(), game->getBoat());
        EXPECT_EQ(game->getTaskSign()->getTextureName(), game->getTask() == FindMaxNumber::kMaximum
                                                             ? "touch_max_min_find_minimum.png"
                                                             : "touch_max_min_find_maximum.png");
    }
    // Eight seeds are enough to have met both tasks, so the sign and letter checks above have
    // covered each.
    EXPECT_EQ(tasks.size(), 2u);
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    EXPECT_EQ(Close3, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
    EXPECT_EQ(game->getOverlay()->getPosition(), Vec2(frame::kParkedX, 0));
    EXPECT_EQ(events("music").back().fields["file"], "6_7_tmmn_bg.mp3");
}

TEST_F(FishingTest, TheOpeningVoiceLocksTheNumbersForItsLength) {
    struct Case {
        int task;
        bool heardBefore;
        const char* firstClip;
        double locked;  // seconds until the numbers take taps
    };
    // When the opening comes first, its 3.05 s add to the task clip's time: 3.05 + 2.33 = 5.38 for
    // the maximum and 3.05 + 1.99 = 5.04 for the minimum.
    const Case cases[] = {{FindMaxNumber::kMaximum, true, kMaxClip, 2.33},
                          {FindMaxNumber::kMinimum, true, kMinClip, 1.99},
                          {FindMaxNumber::kMaximum, false, kOpening, 5.38},
                          {FindMaxNumber::kMinimum, false, kOpening, 5.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " heard " << c.heardBefore);
        startTask(c.task, c.heardBefore);
        // Starting the game leaves the flag true whichever value it had, so the next game skips
        // the opening.
        EXPECT_TRUE(CallSoundFirstTime);
        const char* task = c.task == FindMaxNumber::kMaximum ? kMaxClip : kMinClip;
        // The right number, tapped while the voice still speaks: nothing.
        seconds(c.locked - 0.2);
        EXPECT_TRUE(game->isTouchLocked());
        tapSlot(rightSlot());
        EXPECT_EQ(game->getCaughtSlot(), 0);
        // The lock is checked 0.2 s before its end and again about 0.1 s after it, which pins the
        // moment down without depending on a single frame.
        seconds(0.3);
        EXPECT_FALSE(game->isTouchLocked());

        Played first = firstPlayed(c.firstClip);
        // Times are compared in frames, with two frames of slack for rounding and for the order in
        // which sounds and actions run within a frame.
        EXPECT_NEAR(first.frame - t0, framesOf(0.1), 2);
        Played taskClip = firstPlayed(task);
        ASSERT_NE(taskClip.frame, -1);
        if (!c.heardBefore) {
            EXPECT_NEAR(stopFrame(first.id) - first.frame, framesOf(3.05), 2);
            EXPECT_NEAR(taskClip.frame - t0, framesOf(3.05), 2);  // starts as the opening ends
        }
        // Lets the task clip reach its cut in all four cases, so that a stop frame exists to be
        // measured and the mascot has gone back to its still.
        seconds(2.5);
        EXPECT_NEAR(stopFrame(taskClip.id) - taskClip.frame, framesOf(c.task == FindMaxNumber::kMaximum ? 2.33 : 1.99),
                    2);
        EXPECT_EQ(animationOf(game->getMascot()), "still_1");
    }
}

TEST_F(FishingTest, TheRightNumberIsHookedAndPulledUpAndTheOverlayFollows) {
    for (int task : {FindMaxNumber::kMaximum, FindMaxNumber::kMinimum}) {
        SCOPED_TRACE(task);
        startTask(task);
        pastOpening();
        int slot = rightSlot();
        Sprite* number = game->getNumber(slot);
        // Every later time in this test counts from the frame of the touch.
        long long at = frameNow();
        // The finger is put down and held instead of tapped, so the state one frame after the
        // touch can be checked before the release.
        down(screenCentre(number).x, screenCentre(number).y);
        frames(1);
        EXPECT_EQ(game->getCaughtSlot(), slot);
        EXPECT_EQ(number->getOpacity(), 253);
        EXPECT_TRUE(game->isTouchLocked());
        EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
        // The rope's end, with the hook, lies on the number's top at once.
        EXPECT_LE(ropeEnd().distance(game->convertToWorldSpace(number->getPosition())), 1.0f);
        EXPECT_LE(game->convertToWorldSpace(game->getHook()->getPosition()).distance(ropeEnd()), 12.0f);
        EXPECT_NEAR(game->getHook()->getRotation(), game->getRope()->getRotation(), 1e-3f);
        up(screenCentre(number).x, screenCentre(number).y);

        frames(2);  // 0.02 s on: the hook carries the number up
        EXPECT_FALSE(number->isVisible());
        EXPECT_EQ(game->getHook()->getTextureName(), "Hook_max_min_h_" + std::to_string(game->getTarget()) + ".png");
        // By now the rope hangs straight and is pulled up to a vertical scale of 0.05. That lies
        // below the 0.1 at which the hook changes to its pulled-up place.
        seconds(0.75);
        EXPECT_NEAR(game->getRope()->getRotation(), 0.0f, 1e-3f);
        EXPECT_NEAR(game->getRope()->getScaleY(), 0.05f, 1e-4f);

        // Other numbers do not answer any more.
        tapSlot(wrongSlot());
        EXPECT_EQ(playedCount("negative_"), 0u);
        // Waits only for what is left until 1.75 s after the touch. If 50 frames have gone by,
        // that is 1.7 - 0.833 + 0.05 = 0.917 s. The earlier steps can thus change in length,
        // within that limit, without moving this check.
        seconds(1.7 - (frameNow() - at) / 60.0 + 0.05);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(game->getShell(i)->getPosition(), Vec2(500000, 500000));
            // The caught number is left out because it was hidden when the hook took it over; the
            // others are cleared away by moving them far off screen.
            if (i != slot) {
                EXPECT_EQ(game->getNumber(i)->getPosition(), Vec2(500000, 500000));
            }
        }
        EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
        seconds(2.0 - (frameNow() - at) / 60.0 + 0.05);
        EXPECT_TRUE(frame::overlayShown(game->getOverlay()));

        EXPECT_NEAR(firstPlayed("6_7_tmmn_hook_catch_up.mp3", at).frame - at, framesOf(0.1), 2);
        EXPECT_NEAR(firstPlayed("all_complete.mp3", at).frame - at, framesOf(1.5), 2);
        Played praise = firstPlayed("", at);
        EXPECT_EQ(praise.frame, at);
        // The praise is drawn at random, so any entry from 1 to 19 will do. A result of
        // kAppreciationClips + 20 is the end of the search and means the clip is not in the table.
        EXPECT_NE(std::find_if(kAppreciationClips + 1, kAppreciationClips + 20,
                               [&](const char* c) { return praise.file == c; }),
                  kAppreciationClips + 20)
            << praise.file;
        EXPECT_EQ(count("log", "text", "IS TRUE"), 1u);
    }
}

TEST_F(FishingTest, TheHookFollowsTheRopesEndEveryFrameAndSitsAboveItWhenPulledUp) {
    startGame(3);
    Sprite* rope = game->getRope();
    // At 60 frames a second, 90 frames cover the 1.5 s of the bob.
    for (int f = 0; f < 90; ++f) {  // the rope bobs by 5 over 1.5 s
        frames(1);
        // The hook is placed before the frame's actions move the rope: it trails by that frame's bob.
        Vec2 end = rope->convertToWorldSpace(game->getInnerHook()->getPosition());
        // The bob moves the rope by about 5 / 90 = 0.056 in one frame, which is the most the hook
        // may lag; 0.01 is added for rounding.
        ASSERT_LE(game->convertToWorldSpace(game->getHook()->getPosition()).distance(end), 5.0f / 90 + 0.01f) << f;
    }
    // Pulled up (vertical scale below 0.1): (-2, 10) further in the rope's own space.
    rope->stopAllActions();  // held still, so the hook does not trail
    rope->setScaleY(0.05f);
    frames(1);
    Vec2 hook = game->convertToWorldSpace(game->getHook()->getPosition());
    Vec2 pulled = rope->convertToWorldSpace(game->getInnerHook()->getPosition() + Vec2(-2, 10));
    EXPECT_LE(hook.distance(pulled), 0.01f);
    // Makes sure the shift can be seen at all. At a scale of 0.05 the 10 upwards shrinks to 0.5,
    // so most of this distance has to come from the 2 sideways.
    EXPECT_GT(hook.distance(rope->convertToWorldSpace(game->getInnerHook()->getPosition())), 1.0f);
    rope->setScaleY(0.1f);  // not below 0.1: at the end again
    frames(1);
    hook = game->convertToWorldSpace(game->getHook()->getPosition());
    EXPECT_LE(hook.distance(rope->convertToWorldSpace(game->getInnerHook()->getPosition())), 0.01f);
    EXPECT_FLOAT_EQ(game->getInnerHook()->getScale(), 0.45f);
}

TEST_F(FishingTest, AWrongNumberSaysNoOnceUntilItsEncouragementIsOver) {
    startTask(FindMaxNumber::kMaximum);
    // During the opening voice a wrong number is locked too.
    tapSlot(wrongSlot());
    EXPECT_EQ(count("log", "text", "IS FALSE"), 0u);
    pastOpening();
    long long at = frameNow();
    tapSlot(wrongSlot());
    EXPECT_EQ(animationOf(game->getMascot()), "no");
    // The one queued entry is the still that follows the "no"; a second reaction must not add to
    // it.
    EXPECT_EQ(game->getMascot()->getQueue(0).size(), 1u);
    // Taps the other wrong number four times within the encouragement's 2.11 s. The block
    // therefore holds for wrong numbers together and not only for the one tapped first.
    for (int k = 0; k < 4; ++k) {
        tapSlot(wrongSlot(wrongSlot()));
        frames(5);
    }
    Played clip = firstPlayed("negative_", at);
    EXPECT_NEAR(clip.frame - at, framesOf(0.1), 2);
    EXPECT_EQ(playedCount("negative_"), 1u);
    EXPECT_EQ(count("log", "text", "IS FALSE"), 1u);
    // The clip starts 0.1 s after the tap and runs 2.11 s, so this waits until 2.26 s after the
    // tap, just past the end of the block.
    seconds(0.1 + 2.11 - (frameNow() - at) / 60.0 + 0.05);
    EXPECT_NEAR(stopFrame(clip.id) - clip.frame, framesOf(2.11), 2);
    tapSlot(wrongSlot());
    // Eight frames take in the 0.1 s, or 6 frames, before the new clip starts.
    frames(8);
    EXPECT_EQ(playedCount("negative_"), 2u);
    EXPECT_EQ(game->getCaughtSlot(), 0);
}

TEST_F(FishingTest, TwoFingersOnTwoNumbersCatchOnceAndSayNoEncouragementOverIt) {
    startTask(FindMaxNumber::kMinimum);
    pastOpening();
    // Both points are read before any touch, because a catch hides the number and later moves the
    // others away.
    Vec2 wrong = screenCentre(game->getNumber(wrongSlot())), right = screenCentre(game->getNumber(rightSlot()));
    // The wrong number goes first, with no frame in between, so its encouragement is still waiting
    // out its 0.1 s when the catch happens. The catch has to drop it. The third finger shows that
    // a second touch on the right number does not catch again.
    down(wrong.x, wrong.y, 0);
    down(right.x, right.y, 1);
    down(right.x, right.y, 2);
    frames(1);
    EXPECT_EQ(game->getCaughtSlot(), rightSlot());
    EXPECT_EQ(count("log", "text", "IS TRUE"), 1u);
    up(wrong.x, wrong.y, 0);
    cancel(right.x, right.y, 1);
    up(right.x, right.y, 2);
    // Well past the 0.1 s after which either clip would have started.
    seconds(1.0);
    EXPECT_EQ(playedCount("negative_"), 0u);
    EXPECT_EQ(playedCount("6_7_tmmn_hook_catch_up.mp3"), 1u);
}

TEST_F(FishingTest, FishOfEachKindSwimAcrossAndLeave) {
    struct Case {
        int kind;
        float startX, endX, seconds;
        // Heights count down from the top of the 768-point screen. For kind 1, 450 to 550 means a
        // y between 218 and 318.
        int yFrom, yTo;
    };
    const Case cases[] = {{1, 2048, -50, 20, 450, 550},
                          {2, 1024, -50, 18, 400, 500},
                          {3, -150, 5000, 50, 450, 600},
                          {4, 1536, -50, 20, 400, 550}};
    startGame(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The call returns no fish, so the children are noted beforehand and the new one is found
        // by comparison.
        std::set<Node*> before(game->getChildren().begin(), game->getChildren().end());
        switch (c.kind) {
            case 1:
                game->FishOneCall(0);
                break;
            case 2:
                game->FishTwoCall(0);
                break;
            case 3:
                game->FishThreeCall(0);
                break;
            default:
                game->FishFourCall(0);
        }
        Sprite* fish = nullptr;
        for (Node* n : game->getChildren())
            if (!before.count(n)) fish = dynamic_cast<Sprite*>(n);
        ASSERT_NE(fish, nullptr);
        const std::string prefix = "touch_max_min_fish_" + std::to_string(c.kind) + "_";
        EXPECT_EQ(fish->getTextureName(), prefix + "1.png");
        EXPECT_EQ(fish->getPositionX(), c.startX);
        float y = fish->getPositionY();
        EXPECT_GE(y, 768 - c.yTo);
        EXPECT_LE(y, 768 - c.yFrom);
        // The scene drops the fish when its swim ends. Holding a reference keeps it alive for the
        // parent check, and the release below gives it back.
        fish->retain();
        seconds(c.seconds / 2);
        // The swim has constant speed, so half the time means half the way: kind 1 is then near
        // (2048 - 50) / 2 = 999, give or take 1% of the 2098 it covers.
        EXPECT_NEAR(fish->getPositionX(), (c.startX + c.endX) / 2, std::abs(c.endX - c.startX) * 0.01f);
        EXPECT_EQ(fish->getTextureName().rfind(prefix, 0), 0u);
        EXPECT_NEAR(fish->getPositionY(), y, 5.01f);
        seconds(c.seconds / 2 + 0.1);
        EXPECT_EQ(fish->getParent(), nullptr);
        fish->release();
    }
}

TEST_F(FishingTest, TheWellDoneButtonsAnswerOnlyOnceTheOverlayIsIn) {
    for (bool home : {false, true}) {
        SCOPED_TRACE(home);
        startTask(FindMaxNumber::kMaximum);
        pastOpening();
        tapSlot(rightSlot());
        Sprite* button = home ? game->getButtons().home : game->getButtons().next;
        // The overlay is still parked, so the button's real screen place is far away. Its position
        // is read as if in the game layer instead, which is right once the overlay stands at (0,
        // 0).
        Vec2 at = game->convertToWorldSpace(button->getPosition());  // where it stands once in
        seconds(1.0);
        tapAt(at);  // the overlay is still away
        // The only scene event so far is the start of this game.
        EXPECT_EQ(events("scene").size(), 1u);
        seconds(1.2);
        ASSERT_TRUE(frame::overlayShown(game->getOverlay()));
        clearEvents();
        tapAt(at);
        EXPECT_EQ(button->getOpacity(), 253);
        auto scenes = events("scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].fields["transition"], "fade");
        EXPECT_EQ(scenes[0].fields["name"], home ? "DemoLavelScreen" : "FindMaxNumber");
        EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
        EXPECT_EQ(events("textures").size(), 2u);
        // Home clears the flag so that the opening is heard again on the next visit; next leaves
        // it set.
        EXPECT_EQ(CallSoundFirstTime, !home);
        tapAt(at);  // pressed already
        EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
        seconds(1.0);
    }
}
