// Bubble number touch: the spoken introduction, the blowing, wrong and right bubbles, the
// celebration with its overlay of objects, next, and the way out through the close control.
#include <eng/Label.h>
#include <eng/ParticleSystem.h>
#include <eng/Physics.h>
#include <eng/Texture.h>

#include <cmath>
#include <map>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/MiniGameFrame.h"
#include "games/TouchLetter.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// Plays the bubble game with simulated taps and drags, steps it frame by frame, and compares the
// scene and the recorded events with the expected timeline. The fixture writes the pictures,
// sounds and particle files before it builds a game from seed 1; startGame can replace that game
// with one from another seed. The asked number and the other draws follow the seed, so tests that
// must see every case loop over seeds. Times are counted in frames, 60 to the second, from the
// start of the game or from a tap, usually with two frames of tolerance.
const char* const kIntroClips[3] = {"", "3_tn_Lets pop out bubble with the number.mp3", "3_tn_touch the number.mp3"};

class BubbleTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        for (int k = 1; k <= 20; ++k) {
            writePicture("touch_number_" + std::to_string(k) + ".png", 100, 100);
            writePicture("number_counting_" + std::to_string(k) + ".png", 40, 50);
            // Longer than the 5 s after which the introduction's number clip must stop, so the
            // stop seen there is the game's doing and not the end of the file.
            writeWav(std::to_string(k) + ".mp3", 6.0);
            writeWav(std::to_string(k) + "_1.mp3", 6.0);
        }
        for (int k = 1; k <= 8; ++k) writePicture("touch_letter_bubble_" + std::to_string(k) + ".png", 100, 100);
        for (int k = 1; k <= 20; ++k) writePicture("count_" + std::to_string(k) + "_1.png", 200, 60);
        writePicture("touch_number_counting_1.png", 600, 400);
        writePicture("btn_next.png", 120, 80);
        writePicture("btn_close.png", 80, 80);
        writePicture("overlay.png", 1024, 768);
        writeWav(kIntroClips[1], 4.0);
        writeWav(kIntroClips[2], 4.0);
        for (int k = 1; k <= 5; ++k) writeWav("negative_" + std::to_string(k) + ".mp3", 6.0);
        writeWav("3_tn_bubble_touch.mp3", 6.0);
        writeWav("all_complete.mp3", 6.0);
        writeParticles("BallonBlast.plist", 0.3f);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        WhichGameMiniGame = 4;  // as the world map's bubble house leaves it
        startGame(1);
    }

    // Replaces the running game and reads its asked number into n. The helpers below rely on both,
    // so a test that gets a new game in another way has to update game and n itself.
    void startGame(uint32_t seed) {
        game = startScene<TouchLetter>(seed);
        ASSERT_NE(game, nullptr);
        n = game->getAskedNumber();
    }
    // The spoken task's length depends on which introduction was drawn, the number's length on n.
    float introSeconds() const { return SundDurationTouchNo[game->getIntroduction()] + TouchLatterSundDurationNO[n]; }
    /// Runs until the bubbles have been blown and take taps.
    void playUntilBubblesTakeTaps() { seconds(introSeconds() + 1.5 + 0.05); }
    /// Index of the number bubble showing `number`, -1 when none does.
    int bubbleOf(int number) const {
        // Only bubbles 0 to 3 carry numbers; 4 to 9 are decoys.
        for (int m = 0; m < 4; ++m)
            if (game->getBubble(m)->getName() == std::to_string(number)) return m;
        return -1;
    }
    int rightBubble() const { return bubbleOf(n); }
    // Takes the first number bubble that is neither the right one nor skip. With four bubbles and
    // at most two ruled out there is one left: right 0 and skip 1 give 2.
    int wrongBubble(int skip = -1) const {
        for (int m = 0; m < 4; ++m)
            if (m != rightBubble() && m != skip) return m;
        return -1;
    }
    void tapBubble(int m) { tapAt(screenCentre(game->getBubble(m))); }
    // Hands the layer only the beginning of a touch and returns its answer, which tells a claimed
    // touch from one that merely had no effect. Touch takes UI coordinates, hence the conversion.
    bool claims(Vec2 screen) {
        Touch t(0, Director::getInstance()->convertToUI(screen));
        return game->onTouchesBegan(&t);
    }
    size_t encouragements() const {
        size_t c = 0;
        // rfind with start 0 matches only at the beginning of the name, so the comparison adds 1
        // for a clip with this prefix and 0 otherwise.
        for (const Played& p : played()) c += p.file.rfind("negative_", 0) == 0;
        return c;
    }
    /// Wins the game; returns the frame of the tap.
    long long win() {
        playUntilBubblesTakeTaps();
        long long at = frameNow();
        tapBubble(rightBubble());
        return at;
    }

    TouchLetter* game = nullptr;
    int n = 0;
};
}  // namespace

TEST_F(BubbleTest, IntroductionSpeaksTheTaskAndTheAskedNumberForTheirLengths) {
    std::set<int> intros;
    // Goes on until both introductions have been seen. The bound ends the search if one never
    // comes up, and the last check then fails.
    for (uint32_t seed = 1; intros.size() < 2 && seed < 40; ++seed) {
        startGame(seed);
        int i = game->getIntroduction();
        intros.insert(i);
        SCOPED_TRACE(i);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 20);
        auto music = events("music");
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(music[0].fields["file"], "3_tn_bg.mp3");
        EXPECT_EQ(music[0].fields["loop"], true);

        // Long enough to see the number clip stop: it starts once the task has been spoken and is
        // cut after 5 s, whatever length the table gives for n.
        seconds(introSeconds() + 5.0);
        std::vector<Played> clips = played();
        ASSERT_GE(clips.size(), 3u);
        // The letter clip of n ("A1.mp3" for 1 ... "T1.mp3" for 20) as the scene is built.
        EXPECT_EQ(clips[0].file, std::string(1, char('A' + n - 1)) + "1.mp3");
        EXPECT_EQ(clips[0].frame, t0);
        // The introduction is 1 or 2 and indexes the clip names directly, so entry 0 is only a
        // filler.
        EXPECT_EQ(clips[1].file, kIntroClips[i]);
        EXPECT_NEAR(clips[1].frame - t0, framesOf(0.1), 2);
        EXPECT_NEAR(stopFrame(clips[1].id) - clips[1].frame, framesOf(SundDurationTouchNo[i]), 2);
        EXPECT_EQ(clips[2].file, std::to_string(n) + ".mp3");
        EXPECT_NEAR(clips[2].frame - clips[1].frame, framesOf(SundDurationTouchNo[i]), 2);
        EXPECT_NEAR(stopFrame(clips[2].id) - clips[2].frame, framesOf(5.0), 2);
    }
    EXPECT_EQ(intros, (std::set<int>{1, 2}));
}

TEST_F(BubbleTest, BuildsItsSceneInAGravityFreeWorldWithTheNumberOnTheBanner) {
    auto* scene = dynamic_cast<PhysicsScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    // The layer has to work in the scene's own physics world, not in another one.
    EXPECT_EQ(game->getPhysicsWorld(), scene->getPhysicsWorld());
    EXPECT_EQ(scene->getPhysicsWorld()->getGravity(), Vec2(0, 0));
    // The layer is squeezed sideways, so its coordinates must be converted before they are used as
    // screen positions.
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    EXPECT_EQ(Close6, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getParent(), game);
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 9999);

    Label* label = game->getNumberLabel();
    EXPECT_EQ(label->getString(), std::to_string(n));
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 100);
    EXPECT_EQ(label->getPosition(), Vec2(502, 681.352f));
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    EXPECT_EQ(game->getBanner()->getPosition(), Vec2(512, 707.713f));

    SkeletonAnimation* front = game->getFrontMascot();
    EXPECT_EQ(front->getPosition(), Vec2(130, 80));
    EXPECT_FLOAT_EQ(front->getScale(), 0.45f);
    EXPECT_EQ(animationOf(front), "hand_right_2_talk");
    EXPECT_FALSE(game->getSideMascot()->isVisible());
    EXPECT_EQ(animationOf(game->getSideMascot()), "bubble");
    for (int k = 0; k < 10; ++k) {
        Sprite* b = game->getBubble(k);
        EXPECT_EQ(b->getScale(), 0.0f);  // waiting unseen in the wand
        EXPECT_EQ(b->getLocalZOrder(), 501);
        EXPECT_GE(b->getTag(), 1);
        EXPECT_LE(b->getTag(), 8);
    }
}

TEST_F(BubbleTest, TouchesDuringTheIntroductionAndTheBlowingAreNotClaimed) {
    // Touches the places where the number bubbles will come to rest and then the bubbles where
    // they are now, since during the introduction and the blowing these differ.
    auto tryEverything = [&] {
        for (Vec2 target : TouchLetter::kTargets) {
            Vec2 screen = game->convertToWorldSpace(target);
            EXPECT_FALSE(claims(screen));
            tapAt(screen);
        }
        for (int m = 0; m < 4; ++m) tapBubble(m);
    };
    EXPECT_TRUE(game->isBusy());
    tryEverything();
    // Subtracts the time already spent, including what the taps took, so this lands 0.2 s after
    // the introduction however long they needed.
    seconds(introSeconds() - sinceStart() + 0.2);  // the blowing has begun
    EXPECT_TRUE(game->isBusy());
    EXPECT_TRUE(game->getSideMascot()->isVisible());
    EXPECT_FALSE(game->getFrontMascot()->isVisible());
    tryEverything();
    EXPECT_FALSE(game->isAnswering());
    EXPECT_EQ(encouragements(), 0u);
    // A bubble that reacts to a tap logs its name, so no such line means that none reacted.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(count("log", "text", game->getBubble(m)->getName()), 0u);

    seconds(1.5);
    EXPECT_FALSE(game->isBusy());
    EXPECT_TRUE(game->getFrontMascot()->isVisible());
    EXPECT_FALSE(game->getSideMascot()->isVisible());
    EXPECT_TRUE(claims(Vec2(200, 600)));  // the empty sky, now claimed
}

TEST_F(BubbleTest, BubblesSettleOnTheirPlacesShowingTheAskedNumberOnce) {
    playUntilBubblesTakeTaps();
    std::multiset<int> shown;
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        Sprite* b = game->getBubble(m);
        EXPECT_LE(b->getPosition().distance(TouchLetter::kTargets[m]), 10.01f);  // floating by up to 10
        EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
        // The floating is the one action left; those of the blowing must have ended.
        EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(b->getOpacity(), 255);
        EXPECT_EQ(b->getTextureName(), "touch_number_" + b->getName() + ".png");
        Sprite* shell = game->getShell(m);
        EXPECT_EQ(shell->getParent(), b);
        // The middle of the 100 by 100 number picture, in the bubble's own coordinates.
        EXPECT_EQ(shell->getPosition(), Vec2(50, 50));
        EXPECT_FLOAT_EQ(shell->getScale(), 1.0f);
        EXPECT_EQ(shell->getTextureName(), "touch_letter_bubble_1.png");
        shown.insert(std::stoi(b->getName()));
    }
    // The asked number appears once, and four distinct values among four bubbles mean that the
    // wrong numbers do not repeat either.
    EXPECT_EQ(shown.count(n), 1u);
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 4u);

    // The decoys are empty bubbles that float up and away.
    seconds(2.5);
    for (int k = 4; k < 10; ++k) {
        Sprite* decoy = game->getBubble(k);
        EXPECT_EQ(decoy->getTextureName(), "touch_letter_bubble_1.png");
        // A decoy's own picture is already the bubble, so its shell stays at scale 0.
        EXPECT_EQ(game->getShell(k)->getScale(), 0.0f);
        EXPECT_GE(decoy->getScale(), 0.3f - 1e-4f);
        EXPECT_LE(decoy->getScale(), 0.5f + 1e-4f);
        EXPECT_GT(decoy->getPositionY(), 768 + 100);
        // Out to x 300..800, y 300..500, then up by 600 and right by 50..100 (floating by up to 10).
        EXPECT_GE(decoy->getPositionX(), 300 + 50);
        EXPECT_LE(decoy->getPositionX(), 800 + 100);
        EXPECT_GE(decoy->getPositionY(), 300 + 600 - 10);
        EXPECT_LE(decoy->getPositionY(), 500 + 600);
    }
}

TEST_F(BubbleTest, AWrongBubbleSaysNoAndBlocksTapsForTheEncouragement) {
    playUntilBubblesTakeTaps();
    int wrong = wrongBubble();
    long long at = frameNow();
    tapBubble(wrong);
    EXPECT_TRUE(game->isAnswering());
    EXPECT_EQ(count("log", "text", game->getBubble(wrong)->getName()), 1u);
    EXPECT_EQ(animationOf(game->getFrontMascot()), "no");
    frames(6);
    Played clip = firstPlayed("negative_", at);
    ASSERT_NE(clip.frame, -1);
    EXPECT_NEAR(clip.frame - at, framesOf(0.1), 2);
    // The prefix "negative_" has nine characters, so index 9 is the clip's single digit:
    // "negative_3.mp3" gives 3.
    int k = clip.file[9] - '0';
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 5);

    // Until the encouragement is over no bubble reacts, the right one neither.
    seconds(NegetiveSoundDuration[k] - (frameNow() - at) / 60.0 - 0.1);
    tapBubble(wrongBubble(wrong));
    tapBubble(rightBubble());
    EXPECT_EQ(encouragements(), 1u);
    EXPECT_FALSE(game->isDone());
    EXPECT_EQ(firstPlayed("3_tn_bubble_touch.mp3").frame, -1);

    // Carries the time from about 0.1 s before the end of the encouragement to just past it.
    seconds(0.15);
    EXPECT_FALSE(game->isAnswering());
    // The same bubble was ignored a moment ago, so the block depends on time and not on the
    // bubble.
    tapBubble(wrongBubble(wrong));
    EXPECT_TRUE(game->isAnswering());
    // The clip follows its tap by 0.1 s, so it has started by now.
    seconds(0.2);
    EXPECT_EQ(encouragements(), 2u);
    EXPECT_FALSE(game->isDone());
}

TEST_F(BubbleTest, TheRightBubblePopsAndTheCelebrationFollowsItsTimeline) {
    long long at = win();
    TouchLetter* g = game;
    int m = rightBubble();
    Sprite* bubble = g->getBubble(m);
    EXPECT_TRUE(g->isDone());
    EXPECT_EQ(bubble->getOpacity(), 254);
    EXPECT_FALSE(g->getShell(m)->isVisible());
    EXPECT_EQ(g->getCloseControl()->getScale(), 0.0f);
    EXPECT_EQ(g->getFrontMascot()->getLocalZOrder(), 999);
    EXPECT_EQ(animationOf(g->getFrontMascot()), "hand_right_2_talk");
    // Praise straight away, after every other sound was stopped.
    Played praise = firstPlayed("", at);
    bool isPraise = false;
    // Entries 1 to 19 are all accepted, because the test does not fix which praise is spoken;
    // entry 0 does not count.
    for (int i = 1; i <= 19; ++i) isPraise |= praise.file == kAppreciationClips[i];
    EXPECT_TRUE(isPraise) << praise.file;
    EXPECT_EQ(praise.frame, at);
    std::set<std::string> effects;
    for (ParticleSystem* p : particlesOf(g)) effects.insert(p->getFile());
    EXPECT_EQ(effects, (std::set<std::string>{"BallonBlast.plist", "GameComplete2.plist"}));
    for (ParticleSystem* p : particlesOf(g)) {
        EXPECT_EQ(p->getLocalZOrder(), p->getFile() == "BallonBlast.plist" ? 20 : 100);
        // The burst starts where the bubble was (it has floated on by a frame since).
        Vec2 at = p->getFile() == "BallonBlast.plist" ? bubble->getPosition() : Vec2(512, 384);
        // Inside this loop at is the expected place and hides the tap's frame of the same name.
        EXPECT_LE(p->getPosition().distance(at), 1.0f);
    }

    // The eight frames of the pop take 0.4 s, so it has finished by now.
    seconds(0.5);
    EXPECT_FALSE(bubble->isVisible());  // popped in 8 frames of 0.05 s
    EXPECT_EQ(bubble->getScale(), 0.0f);
    Played pop = firstPlayed("3_tn_bubble_touch.mp3", at);
    EXPECT_NEAR(pop.frame - at, framesOf(0.1), 2);

    // Brings the time to 1.8 s after the tap, past both the clip at 1.5 s and the change of
    // animation at 1.7 s.
    seconds(1.5 - 0.5 + 0.3);
    Played allDone = firstPlayed("all_complete.mp3", at);
    EXPECT_NEAR(allDone.frame - at, framesOf(1.5), 2);
    EXPECT_EQ(animationOf(g->getFrontMascot()).rfind("happy_", 0), 0u);  // from 1.7 s
    EXPECT_GT(g->getBanner()->getPositionY(), 707.713f + 500);           // flying off the top
    EXPECT_GT(g->getNumberLabel()->getPositionY(), 681.352f + 500);

    // The overlay comes in at 4 s.
    seconds(4.0 - (frameNow() - at) / 60.0 - 0.05);
    EXPECT_FALSE(frame::overlayShown(g->getOverlay()));
    // Steps over the 4 s mark, from 0.05 s before it to 0.05 s after. The waits are worked out
    // from the tap's frame, so small errors do not add up along the timeline.
    seconds(0.1);
    EXPECT_TRUE(frame::overlayShown(g->getOverlay()));
    EXPECT_FALSE(g->getNextButton()->isVisible());

    // The number and its objects are said from 4.86 s; the next button shows when they are.
    const double said = TouchLatterSundDurationNO[n] + TouchLatterBallonSundDurationObj[n];
    seconds(4.86 + 0.2 - (frameNow() - at) / 60.0);
    EXPECT_EQ(animationOf(g->getFrontMascot()), "hand_right_2_talk");
    // Stops 0.05 s before the button is due; the next short wait takes the time just past that
    // moment.
    seconds(4.86 + said - (frameNow() - at) / 60.0 - 0.05);
    EXPECT_FALSE(g->getNextButton()->isVisible());
    Played number = firstPlayed(std::to_string(n) + ".mp3", at);
    Played objects = firstPlayed(std::to_string(n) + "_1.mp3", at);
    EXPECT_NEAR(number.frame - at, framesOf(4.86 + 0.1), 2);
    EXPECT_NEAR(objects.frame - number.frame, framesOf(TouchLatterSundDurationNO[n]), 2);
    seconds(0.1);
    EXPECT_TRUE(g->getNextButton()->isVisible());
    // The speech starts 0.1 s after 4.86 s but the button is timed from 4.86 s itself, so the
    // objects clip is still playing when the button appears. Its stop can be checked only after
    // this wait.
    seconds(0.5);
    EXPECT_NEAR(stopFrame(objects.id) - objects.frame, framesOf(TouchLatterBallonSundDurationObj[n]), 2);

    // Once won, the bubbles are done with.
    for (int other = 0; other < 4; ++other)
        if (other != m) tapBubble(other);
    EXPECT_EQ(encouragements(), 0u);
    // The celebration particles are gone once they have played.
    EXPECT_TRUE(particlesOf(g).empty());
}

TEST_F(BubbleTest, NextReactsOnceTheOverlayIsInAndBuildsANewPuzzle) {
    long long at = win();
    // The button travels with the overlay. Reading its position as a layer position gives the spot
    // it will have on the screen once the overlay is at its place, while the overlay is still
    // parked.
    Vec2 next = game->convertToWorldSpace(game->getNextButton()->getPosition());  // where it comes in
    seconds(3.5);
    tapAt(next);  // the overlay is still away: nothing
    // The one scene event is the start of this game, so the early tap has changed nothing.
    EXPECT_EQ(events("scene").size(), 1u);

    // Late enough that the old puzzle, left running under the fade, would start naming its
    // number (at 4.86 s) over the new introduction.
    seconds(4.5 - (frameNow() - at) / 60.0);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));
    EXPECT_NEAR(screenCentre(game->getNextButton()).x, next.x, 1e-3f);
    EXPECT_FALSE(game->getNextButton()->isVisible());
    TouchLetter* old = game;
    int oldN = n;
    // From here on only the scene change and what follows it are counted.
    clearEvents();
    tapAt(next);  // it reacts before it is shown
    std::vector<std::string> order = sceneChangeSteps();
    ASSERT_GE(order.size(), 5u);
    // The sounds are stopped before the button's click is played, so the stop cannot cut the click
    // off.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"remove_all", "remove_unused", "stop", "btn.mp3"}));
    EXPECT_EQ(order.back(), "TouchLetter");
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0].fields["duration"].get<float>(), 0.5f);

    // The new puzzle was not made by startGame, so the fixture's game and n are brought up to date
    // here.
    game = dynamic_cast<TouchLetter*>(gameLayer());
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game, old);
    EXPECT_TRUE(game->isBusy());
    EXPECT_EQ(Close6, game->getCloseControl());
    n = game->getAskedNumber();
    // The finished puzzle says nothing more over the new introduction.
    seconds(3.0);
    // If both puzzles ask for the same number, its clip rightly plays in the new introduction, so
    // the check makes sense only when they differ. The clip of the counted objects is not part of
    // an introduction and can be checked in either case.
    if (oldN != n) {
        EXPECT_EQ(firstPlayed(std::to_string(oldN) + ".mp3").frame, -1);
    }
    EXPECT_EQ(firstPlayed(std::to_string(oldN) + "_1.mp3").frame, -1);
    EXPECT_NE(firstPlayed("3_tn_").frame, -1);
}

TEST_F(BubbleTest, TheOverlayShowsEveryNumberAsThatManyObjectsSqueezedLikeTheGame) {
    std::set<int> checked;
    // Builds layers without running them as scenes, which is enough for checking the layout, until
    // each of the 20 numbers has come up. The seed limit keeps the loop finite, and the final
    // count fails if a number is missing.
    for (uint32_t seed = 1; checked.size() < 20 && seed < 400; ++seed) {
        seedAll(seed);
        TouchLetter* layer = TouchLetter::create();
        ASSERT_NE(layer, nullptr);
        int asked = layer->getAskedNumber();
        // insert reports whether the number is new; one that was checked before is skipped.
        if (!checked.insert(asked).second) continue;
        SCOPED_TRACE(asked);
        Layer* overlay = layer->getOverlay();
        EXPECT_EQ(overlay->getParent(), layer);
        EXPECT_EQ(overlay->getLocalZOrder(), 555);
        EXPECT_EQ(overlay->getPosition(), Vec2(frame::kParkedX, 0));
        EXPECT_EQ(layer->getNextButton()->getPosition(), Vec2(960 + 88, 65));
        EXPECT_FALSE(layer->getNextButton()->isVisible());
        Sprite* count = findSprite(overlay, "count_" + std::to_string(asked) + "_1.png");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getPosition(), Vec2(549.101f, 636.772f));
        Sprite* board = findSprite(overlay, "touch_number_counting_1.png");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getPosition(), Vec2(512 + 15, 384 - 20));

        auto points = frame::objectLayout(asked, frame::Layout::Balloon);
        const auto& objects = layer->getObjects();
        ASSERT_EQ(objects.size(), size_t(asked));
        // Tags count from 1 while both vectors count from 0, hence j - 1.
        for (int j = 1; j <= asked; ++j) {
            Sprite* o = objects[j - 1];
            EXPECT_EQ(o->getParent(), overlay);
            EXPECT_EQ(o->getTag(), j);
            EXPECT_EQ(o->getTextureName(), "number_counting_" + std::to_string(asked) + ".png");
            // Anchored at the foot, so an object keeps its foot in place when its height pulses.
            EXPECT_EQ(o->getAnchorPoint(), Vec2(0.5f, 0.0f));
            EXPECT_EQ(o->getLocalZOrder(), 9999);
            // Only x is drawn toward the middle of the screen at 512, by the factor 0.85: a layout
            // point at x 312 lands at 512 - 0.85 * 200 = 342, and y stays as it is.
            EXPECT_NEAR(o->getPositionX(), 512 + 0.85f * (points[j - 1].x - 512), 1e-3f);
            EXPECT_NEAR(o->getPositionY(), points[j - 1].y, 1e-3f);
            EXPECT_EQ(o->getNumberOfRunningActions(), 1u);
        }
    }
    EXPECT_EQ(checked.size(), 20u);
}

TEST_F(BubbleTest, ObjectsOnTheOverlayPulse) {
    // Puts the overlay in place by hand, so the pulse can be watched without winning the game
    // first.
    game->getOverlay()->setPosition(0, 0);
    Sprite* first = game->getObjects().front();
    // One pulse takes 1.4 s: the height shrinks to 0.95 in the first half and returns to 1 in the
    // second, while the width stays the same.
    seconds(0.7);
    EXPECT_NEAR(first->getScaleX(), 1.0f, 1e-4f);
    EXPECT_NEAR(first->getScaleY(), 0.95f, 0.005f);
    seconds(0.7);
    EXPECT_NEAR(first->getScaleY(), 1.0f, 0.005f);
}

TEST(BubbleNumbers, TheThreeWrongNumbersDifferAndNeverEqualTheAskedOne) {
    std::map<int, int> place;  // where n went
    std::set<int> wrongSeen;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        seedAll(seed);
        for (int n = 1; n <= 20; ++n) {
            std::array<int, 4> numbers = TouchLetter::chooseBubbleNumbers(n);
            std::set<int> distinct(numbers.begin(), numbers.end());
            ASSERT_EQ(distinct.size(), 4u) << "seed " << seed << " n " << n;
            ASSERT_EQ(std::count(numbers.begin(), numbers.end(), n), 1) << "seed " << seed << " n " << n;
            for (int m = 0; m < 4; ++m) {
                ASSERT_GE(numbers[m], 1);
                ASSERT_LE(numbers[m], 20);
                if (numbers[m] == n)
                    ++place[m];
                else
                    wrongSeen.insert(numbers[m]);
            }
        }
    }
    // A place gets an entry only when n landed there, so four entries mean that each place was
    // used.
    EXPECT_EQ(place.size(), 4u);
    // 400 seeds times 20 numbers make 8000 draws over four places. The limit lies a fifth below
    // the even share, so it catches a lopsided choice but not ordinary scatter.
    for (auto& [m, times] : place) EXPECT_GT(times, 1600) << m;  // 2000 expected each
    EXPECT_EQ(wrongSeen.size(), 20u);
}

TEST_F(BubbleTest, TheScenesBubblesCarryTheNumbersTheyShow) {
    // Starts at 2 because SetUp has already used seed 1.
    for (uint32_t seed = 2; seed < 30; ++seed) {
        startGame(seed);
        std::multiset<int> names;
        for (int m = 0; m < 4; ++m) {
            Sprite* b = game->getBubble(m);
            // Taps are logged and looked up by the bubble's name while the player sees the
            // picture, so the two must agree.
            EXPECT_EQ(b->getTextureName(), "touch_number_" + b->getName() + ".png");
            names.insert(std::stoi(b->getName()));
        }
        EXPECT_EQ(names.count(n), 1u) << seed;
        EXPECT_EQ(std::set<int>(names.begin(), names.end()).size(), 4u) << seed;
    }
}

TEST_F(BubbleTest, TheCloseControlLeavesForTheWorldMapAndAShortDragSnapsBack) {
    playUntilBubblesTakeTaps();
    CloseClass* close = game->getCloseControl();
    Vec2 home = screenCentre(close->getCloseButton());
    // Ends short of the target, so the button has to return and no scene may change.
    drag(home, Vec2(500, home.y));
    EXPECT_EQ(close->getCloseButton()->getPosition(), Vec2(954 + 88, 693));
    EXPECT_EQ(events("scene").size(), 1u);
    // The game goes on.
    tapBubble(wrongBubble());
    EXPECT_TRUE(game->isAnswering());

    clearEvents();
    // Set to true so that the check below proves that leaving clears it.
    CallSoundFirstTime = true;
    Vec2 target = screenCentre(close->getTarget());
    // The button is back at home, so the second drag can start there again. It moves only sideways
    // and ends 10 past the target's middle.
    drag(home, Vec2(target.x + 10, home.y));
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_FALSE(CallSoundFirstTime);
    // The game left behind must have no actions running that could still trigger sounds or steps.
    EXPECT_EQ(game->getNumberOfRunningActions(), 0u);
}

TEST_F(BubbleTest, CloudsKeepComingEveryFiveSeconds) {
    // Clouds are found by their tag among the layer's direct children.
    auto clouds = [&] {
        std::vector<Node*> out;
        for (Node* c : game->getChildren())
            if (c->getTag() == frame::kCloudTag) out.push_back(c);
        return out;
    };
    ASSERT_EQ(clouds().size(), 1u);
    float y = clouds()[0]->getPositionY();
    // The height is one of three fixed values stored unchanged, so comparing the floats exactly
    // works.
    EXPECT_TRUE(y == 617.701f || y == 435.78f || y == 746.199f);
    seconds(5.05);
    EXPECT_EQ(clouds().size(), 2u);
    // At about 15 s there are four clouds: the one present from the start and those of 5, 10 and
    // 15 s.
    seconds(10);
    EXPECT_EQ(clouds().size(), 4u);
}

TEST_F(BubbleTest, TreesStandOnTheirFootAndSwayEachAtItsOwnPace) {
    const struct {
        const char* file;
        Vec2 at;
        float first;  // the first swing, in degrees
        int fixed;    // seconds of each swing, 0 when drawn from 6..8 for the tree
    } trees[] = {{"touch_number_tree_1.png", {12.291f, 273.348f}, -5.0f, 8},
                 {"touch_number_tree_3.png", {986.358f, 235.75f}, -5.0f, 0},
                 {"touch_number_tree_4.png", {407.293f, 283.144f}, 5.0f, 0}};
    // The pictures have to exist and the cache has to be emptied before startGame builds the scene
    // that looks for them.
    for (auto& t : trees) writePicture(t.file, 60, 200);
    TextureCache::getInstance()->removeAllTextures();  // the scene of SetUp found no tree pictures
    std::set<int> drawnPaces;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        startGame(seed);
        Sprite* sprites[3];
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(trees[k].file);
            sprites[k] = findSprite(game, trees[k].file);
            ASSERT_NE(sprites[k], nullptr);
            EXPECT_EQ(sprites[k]->getParent(), game);
            EXPECT_EQ(sprites[k]->getPosition(), trees[k].at);
            EXPECT_EQ(sprites[k]->getAnchorPoint(), Vec2(0.5f, 0.0f));
            EXPECT_EQ(sprites[k]->getLocalZOrder(), 50);
            EXPECT_FLOAT_EQ(sprites[k]->getScale(), 1.0f);
        }
        // Frames (from the start) at which each tree is fully out and back upright again.
        long long out[3] = {-1, -1, -1}, back[3] = {-1, -1, -1};
        float outAngle[3] = {};
        // Two swings of at most 8 s take 16 s; one more second leaves room for the last tree to
        // come upright.
        for (int f = 0; f < 17 * 60; ++f) {
            frames(1);
            for (int k = 0; k < 3; ++k) {
                float r = sprites[k]->getRotation();
                // Notes the first frame at full swing and, only after that, the first one upright
                // again. Without this order the upright position at the start would already count
                // as the return.
                if (out[k] < 0 && std::abs(r) >= 5.0f - 1e-3f) {
                    out[k] = frameNow() - t0;
                    outAngle[k] = r;
                } else if (out[k] >= 0 && back[k] < 0 && std::abs(r) <= 1e-3f) {
                    back[k] = frameNow() - t0;
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(trees[k].file);
            ASSERT_GE(out[k], 0);
            ASSERT_GE(back[k], 0);
            EXPECT_FLOAT_EQ(outAngle[k], trees[k].first);
            // Rounds each swing to whole seconds and then requires the frames to match: 421 frames
            // give 7 s and are 1 off 420, while 438 also give 7 s but are 18 off and fail.
            int t1 = int(std::lround(out[k] / 60.0)), t2 = int(std::lround((back[k] - out[k]) / 60.0));
            EXPECT_NEAR(out[k], t1 * 60, 2);
            EXPECT_NEAR(back[k] - out[k], t2 * 60, 2);
            if (trees[k].fixed) {
                EXPECT_EQ(t1, trees[k].fixed);
                EXPECT_EQ(t2, trees[k].fixed);
            } else {
                EXPECT_GE(t1, 6);
                EXPECT_LE(t1, 8);
                EXPECT_GE(t2, 6);
                EXPECT_LE(t2, 8);
                drawnPaces.insert(t1);
                drawnPaces.insert(t2);
            }
        }
    }
    // Three seeds with two drawn trees and two swings each give twelve paces; a fixed pace would
    // leave a single value in the set.
    EXPECT_GE(drawnPaces.size(), 2u);  // the paces are drawn, not fixed
}
