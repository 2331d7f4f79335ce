// The missing-number train: the numbers and the gap, the arrival, the cards rising, dragging
// by one finger with the drop test while it moves, going home, the right drop's
// celebration, next and home, and the drag hint.
#include <eng/ParticleSystem.h>

#include <algorithm>
#include <random>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/MiniGameFrame.h"
#include "games/FindMissingNumber.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
using Game = FindMissingNumber;

class TrainTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeFrontMascot({{"hand_right_22_talk", kTalkLoop}, {"talk", kTalkLoop}});
        for (int k = 1; k <= 20; ++k) writePicture("bg_find_missing_number_" + std::to_string(k) + ".png", 120, 120);
        writePicture("find_missing_number_btn.png", 220, 240);
        writePicture("find_missing_train_wheel_1.png", 66, 66);
        writePicture("find_missing_train_wheel_2.png", 58, 58);
        writePicture("find_missing_train_back_fill.png", 1130, 400);
        writePicture("abc_write_hand.png", 120, 140);
        writePicture("btn_next.png", 112, 112);
        writePicture("btn_home.png", 112, 112);
        writePicture("btn_close.png", 80, 80);
        for (const char* clip : {"8_fmn_train_horn.mp3", "8_fmn_train_moving.mp3", "8_fmn_Choose a number.mp3",
                                 "8_fmn_Find out missing number.mp3", "all_complete.mp3"})
            writeWav(clip, 3.0);
        writeParticles("TrainSmoke.plist", -1.0f);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        WhichGameMiniGame = 7;  // as the world map's train leaves it, with the flags cleared
        GameInFirstTime = false;
        startGame(1);
    }

    void startGame(uint32_t seed) {
        game = startScene<Game>(seed);
        ASSERT_NE(game, nullptr);
    }
    /// Runs until `s` seconds after the scene started.
    void until(double s) { seconds(s - sinceStart()); }
    /// The train has stood and all three cards have risen.
    void playUntilCardsHaveRisen() { until(11.3); }

    /// Screen point of a point of the game layer (the layer is squeezed to 0.85).
    Vec2 screen(Vec2 layerPoint) const { return game->convertToWorldSpace(layerPoint); }
    /// The card showing the missing number, and a wrong one.
    int rightCard() const {
        for (int k = 1; k <= 3; ++k)
            if (game->getCard(k)->getTag() == game->getTargetNo()) return k;
        return 0;
    }
    int wrongCard() const { return rightCard() == 1 ? 2 : 1; }
    /// A finger down on card k's middle.
    Vec2 grab(int k, int finger = 0) {
        Vec2 p = screenCentre(game->getCard(k));
        down(p.x, p.y, finger);
        frames(1);
        return p;
    }
    /// Moves the finger so that the held card's bottom centre goes to `layerPoint`.
    void moveCardTo(Vec2 layerPoint, int finger = 0) {
        Vec2 p = screen(layerPoint);
        move(p.x, p.y, finger);
        frames(1);
    }
    Rect gapBox() const { return game->getGapMarker(game->getGap())->getBoundingBox(); }
    bool praised(long long fromFrame) const {
        for (const Played& p : played())
            if (p.frame >= fromFrame)
                for (int i = 1; i <= 19; ++i)
                    if (p.file == kAppreciationClips[i]) return true;
        return false;
    }
    /// Solves the puzzle by dragging the right card onto the gap; returns the frame of the drop.
    long long solve() {
        playUntilCardsHaveRisen();
        grab(rightCard());
        long long at = frameNow();
        moveCardTo(game->getGapMarker(game->getGap())->getPosition());
        EXPECT_TRUE(game->isSolved());
        return at;
    }

    Game* game = nullptr;
};
}  // namespace

TEST_F(TrainTest, WagonsCountOnFromStartNoWithAMiddleGapAndOneCardFillsIt) {
    std::set<int> starts, gaps;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        int start = game->getStartNo();
        starts.insert(start);
        gaps.insert(game->getGap());
        ASSERT_GE(start, 5);
        ASSERT_LE(start, 15);
        ASSERT_GE(game->getGap(), 1);
        ASSERT_LE(game->getGap(), 3);
        EXPECT_EQ(game->getTargetNo(), start + game->getGap());
        for (int j = 0; j < 5; ++j) {
            Sprite* number = game->getWagonNumber(j);
            EXPECT_EQ(number->getTextureName(), "bg_find_missing_number_" + std::to_string(start + j) + ".png");
            EXPECT_EQ(number->isVisible(), j != game->getGap());
        }
        // The cards: the missing number once, two different smaller numbers beside it.
        std::set<int> shown, distractors;
        for (int k = 1; k <= 3; ++k) {
            Sprite* card = game->getCard(k);
            shown.insert(card->getTag());
            EXPECT_EQ(card->getTextureName(), "bg_find_missing_number_" + std::to_string(card->getTag()) + ".png");
            if (card->getTag() != game->getTargetNo()) {
                EXPECT_LT(card->getTag(), start);
            }
        }
        EXPECT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown.count(game->getTargetNo()), 1u);
        for (int k = 1; k <= 4; ++k)
            if (game->getSlot(k) != game->getTargetNo()) {
                distractors.insert(game->getSlot(k));
                EXPECT_GE(game->getSlot(k), 1);
                EXPECT_LT(game->getSlot(k), start);  // with StartNo 5: from 1..4
            }
        EXPECT_EQ(distractors.size(), 3u);  // four different draws, one overwritten by the missing number
        // The gap marker in use stands over the gap; the two others far away.
        const Vec2 gapAt[4] = {{}, {450, 510}, {607, 510}, {770, 510}};
        for (int g = 1; g <= 3; ++g)
            EXPECT_EQ(game->getGapMarker(g)->getPosition(), g == game->getGap() ? gapAt[g] : Vec2(500000, 500000));
        EXPECT_EQ(count("log", "text", "StartNo :" + std::to_string(start)), 1u);
        EXPECT_EQ(count("log", "text", "targetNo :" + std::to_string(game->getTargetNo())), 1u);
    }
    EXPECT_TRUE(starts.count(5) && starts.count(15));
    EXPECT_EQ(gaps, (std::set<int>{1, 2, 3}));
}

TEST_F(TrainTest, TheTrainRollsInWhistlingAndStopsAtTenSecondsWhenTheCardsRise) {
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "8_fmn_bg.mp3");
    EXPECT_EQ(Close2, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    EXPECT_EQ(game->getMascot()->getPosition(), Vec2(880 + 88, 100));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(game->getCard(k)->getPosition(), Vec2(Game::kCardX[k], -362.811f));

    until(2.5);
    EXPECT_EQ(game->getTrain()->getPositionX(), 512.0f);
    Played horn = firstPlayed("8_fmn_train_horn.mp3");
    EXPECT_NEAR(horn.frame - t0, framesOf(0.1), 2);
    until(2.7);
    EXPECT_LT(game->getTrain()->getPositionX(), 512.0f);
    EXPECT_NEAR(stopFrame(horn.id) - horn.frame, framesOf(2.53), 2);
    float wheelTurn = game->getWheel(5)->getRotation();

    until(9.95);
    EXPECT_FALSE(game->areAnswersOpen());
    std::vector<Played> rolling;
    for (const Played& p : played())
        if (p.file == "8_fmn_train_moving.mp3") rolling.push_back(p);
    ASSERT_EQ(rolling.size(), 8u);  // 8 x 1.02 s from 2.53 s, the last one cut at 10 s
    EXPECT_NEAR(rolling[0].frame - t0, framesOf(2.53), 2);
    EXPECT_NEAR(rolling[7].frame - rolling[0].frame, framesOf(7 * 1.02), 3);
    EXPECT_NE(game->getWheel(5)->getRotation(), wheelTurn);

    until(10.1);
    EXPECT_TRUE(game->areAnswersOpen());
    EXPECT_EQ(game->getTrain()->getPositionX(), Game::kArrivedX);
    for (int w = 0; w < 12; ++w) EXPECT_EQ(game->getWheel(w)->getNumberOfRunningActions(), 0u) << w;
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_22_talk");
    until(10.3);
    Played task = firstPlayed("8_fmn_", (long long)t0 + framesOf(10.0));
    EXPECT_TRUE(task.file == "8_fmn_Choose a number.mp3" || task.file == "8_fmn_Find out missing number.mp3");
    EXPECT_NEAR(task.frame - t0, framesOf(10.1), 2);

    playUntilCardsHaveRisen();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(game->getCard(k)->getPositionY(), Game::kRisenY, 0.01f) << k;
}

TEST_F(TrainTest, CardsCannotBePickedBeforeTheTrainStands) {
    until(9.5);
    // Where the cards will stand, and where they wait below the screen.
    for (int k = 1; k <= 3; ++k) {
        for (float y : {Game::kRisenY + 60, -362.811f + 60}) {
            Vec2 p = screen(Vec2(Game::kCardX[k], y));
            down(p.x, p.y);
            frames(1);
            move(p.x, p.y + 100);
            frames(1);
            EXPECT_FALSE(game->isDragging());
            up(p.x, p.y + 100);
            frames(1);
        }
        EXPECT_EQ(game->getCard(k)->getPositionX(), Game::kCardX[k]);
    }
}

TEST_F(TrainTest, AWrongCardFollowsTheFingerOverTheGapAndGoesHomeOnRelease) {
    playUntilCardsHaveRisen();
    int k = wrongCard();
    grab(k);
    EXPECT_TRUE(game->isDragging());
    EXPECT_EQ(game->getCard(k)->getLocalZOrder(), 10);
    Vec2 over = game->getGapMarker(game->getGap())->getPosition();
    moveCardTo(over);
    EXPECT_LE(game->getCard(k)->getPosition().distance(over), 0.01f);  // its bottom centre is under the finger
    EXPECT_FALSE(game->isSolved());
    Vec2 p = screen(over);
    up(p.x, p.y);
    frames(1);
    EXPECT_FALSE(game->isDragging());
    EXPECT_EQ(game->getCard(k)->getPosition(), Vec2(Game::kCardX[k], Game::kHomeY));
    EXPECT_EQ(game->getCard(k)->getLocalZOrder(), 1);
    EXPECT_FALSE(praised(0));
    EXPECT_TRUE(game->getWagonNumber(game->getGap()) && !game->getWagonNumber(game->getGap())->isVisible());
}

TEST_F(TrainTest, OnlyTheGrabbingFingerMovesOrDropsTheCardAndACancelIsALift) {
    playUntilCardsHaveRisen();
    int k = wrongCard(), other = 6 - k - rightCard();
    grab(k, 0);
    Vec2 held = game->getCard(k)->getPosition();
    // A second finger on another card takes nothing; its moves and its lift do nothing.
    grab(other, 1);
    moveCardTo(Vec2(500, 400), 1);
    EXPECT_EQ(game->getCard(k)->getPosition(), held);
    EXPECT_EQ(game->getCard(other)->getPositionY(), Game::kRisenY);
    Vec2 lift = screen(Vec2(500, 400));
    up(lift.x, lift.y, 1);
    frames(1);
    EXPECT_TRUE(game->isDragging());
    EXPECT_EQ(game->getCard(k)->getLocalZOrder(), 10);

    // The holding finger goes on and is then cancelled, outside the window: home.
    moveCardTo(Vec2(600, 300), 0);
    EXPECT_LE(game->getCard(k)->getPosition().distance(Vec2(600, 300)), 0.01f);
    cancel(-20, 900, 0);
    frames(1);
    EXPECT_FALSE(game->isDragging());
    EXPECT_EQ(game->getCard(k)->getPosition(), Vec2(Game::kCardX[k], Game::kHomeY));

    // Lifted outside the window: home as well.
    grab(k, 2);
    moveCardTo(Vec2(300, 600), 2);
    up(1100, -50, 2);
    frames(1);
    EXPECT_EQ(game->getCard(k)->getPosition(), Vec2(Game::kCardX[k], Game::kHomeY));
}

TEST_F(TrainTest, TheRightCardCountsAsSoonAsACornerTouchesTheGapBeforeRelease) {
    // The card's box is 120 x 120 from its bottom centre; the marker's 110 x 120 about the gap.
    struct Case {
        const char* name;
        float dx, dy;  // bottom centre of the card relative to the gap box's lower-left corner
        bool counts;
    };
    const Case cases[] = {
        {"lower-left corner half a point into the upper-right corner", 110 + 59.5f, 119.5f, true},
        {"upper-right corner half a point into the lower-left corner", -59.5f, -119.5f, true},
        {"upper-left corner half a point into the lower-right corner", 110 + 59.5f, -119.5f, true},
        {"a point to the right of the box", 110 + 61, 0, false},
        {"a point below the box", 55, -121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(3);
        playUntilCardsHaveRisen();
        int k = rightCard();
        grab(k);
        Rect box = gapBox();
        moveCardTo(Vec2(box.getMinX() + c.dx, box.getMinY() + c.dy));
        EXPECT_EQ(game->isSolved(), c.counts);
        EXPECT_EQ(game->getCard(k)->isVisible(), !c.counts);
        EXPECT_EQ(game->getWagonNumber(game->getGap())->isVisible(), c.counts);
        EXPECT_EQ(praised(0), c.counts);
        // The lift after a right drop leaves the card where it went; a miss goes home.
        Vec2 p = screenCentre(game->getCard(k));
        up(p.x, p.y);
        frames(1);
        EXPECT_EQ(game->getCard(k)->getPositionY() == Game::kHomeY, !c.counts);
    }
}

TEST_F(TrainTest, TheRightDropCompletesTheRowAndTheTrainLeavesBeforeTheOverlay) {
    long long at = solve();
    EXPECT_FALSE(game->areAnswersOpen());
    EXPECT_FALSE(game->isDragging());
    EXPECT_FALSE(game->getGapMarker(game->getGap())->isVisible());
    EXPECT_TRUE(praised(at));
    EXPECT_EQ(animationOf(game->getMascot()), "talk");
    EXPECT_FALSE(particlesOf(game, "GameComplete2.plist").empty());  // the stars

    // Once solved nothing more is picked up, not even the cards that are still there.
    int k = wrongCard();
    grab(k, 1);
    EXPECT_FALSE(game->isDragging());

    // The completed number jumps up by 20 and back (each jump 0.5 s high 20).
    Sprite* number = game->getWagonNumber(game->getGap());
    const float restY = 487.771f;
    float highest = 0;
    for (int f = 0; f < framesOf(1.1); ++f) {
        frames(1);
        highest = std::max(highest, number->getPositionY());
    }
    EXPECT_GT(highest, restY + 20);
    EXPECT_NEAR(number->getPositionY(), restY, 0.01f);
    for (int c = 1; c <= 3; ++c) {  // down by 500
        if (c == rightCard()) continue;
        EXPECT_NEAR(game->getCard(c)->getPositionY(), Game::kRisenY - 500, 0.01f);
    }
    EXPECT_NEAR(firstPlayed("8_fmn_train_horn.mp3", at).frame - at, framesOf(0.1), 2);
    EXPECT_EQ(game->getTrain()->getPositionX(), Game::kArrivedX);

    seconds(1.5 - (frameNow() - at) / 60.0 + 0.1);
    EXPECT_EQ(animationOf(game->getMascot()).rfind("happy_", 0), 0u);
    seconds(2.53 - (frameNow() - at) / 60.0 + 0.2);
    EXPECT_LT(game->getTrain()->getPositionX(), Game::kArrivedX);
    EXPECT_EQ(game->getWheel(0)->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(firstPlayed("8_fmn_train_moving.mp3", at).frame - at, framesOf(2.53), 2);

    seconds(9.0 - (frameNow() - at) / 60.0 + 0.1);
    EXPECT_NEAR(firstPlayed("all_complete.mp3", at).frame - at, framesOf(9.0), 2);
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
    EXPECT_GT(game->getCloseControl()->getScale(), 0.0f);
    seconds(10.0 - (frameNow() - at) / 60.0 + 0.05);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));
    EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
    // The train has left by (-2048, 0) over 15 s from 2.53 s; at 10 s it is half way.
    EXPECT_NEAR(game->getTrain()->getPositionX(), Game::kArrivedX - 2048 * (10.0 - 2.53) / 15.0, 15.0);
}

TEST_F(TrainTest, NextStartsANewPuzzleAfterSixTenthsWithoutAFadeAndHomeFadesToTheMap) {
    solve();
    seconds(10.1);
    Vec2 next = screenCentre(game->getNextButton());
    clearEvents();
    long long at = frameNow();
    tapAt(next);
    tapAt(next);  // pressed: ignored
    EXPECT_EQ(game->getNextButton()->getOpacity(), 250);
    seconds(0.2);
    tapAt(screenCentre(game->getHomeButton()));  // the new puzzle is on its way: ignored
    EXPECT_EQ(game->getHomeButton()->getOpacity(), 255);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    seconds(0.2);
    EXPECT_TRUE(events("scene").empty());
    seconds(0.2);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "FindMissingNumber");
    EXPECT_EQ(scenes[0].fields["transition"], "none");
    EXPECT_NEAR((long long)scenes[0].frame - at, framesOf(0.6) + 1, 2);

    // The new puzzle shows no drag hint: the flag is still set.
    game = dynamic_cast<Game*>(gameLayer());
    ASSERT_NE(game, nullptr);
    t0 = frameNow();
    EXPECT_TRUE(GameInFirstTime);
    EXPECT_EQ(game->getHand(), nullptr);

    solve();
    seconds(10.1);
    clearEvents();
    CallSoundFirstTime = true;
    tapAt(screenCentre(game->getHomeButton()));
    EXPECT_FALSE(GameInFirstTime);
    EXPECT_FALSE(CallSoundFirstTime);
    scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0].fields["duration"].get<float>(), 0.5f);
}

TEST_F(TrainTest, TheDragHintLoopsFromTheRightCardToTheGapUntilACardIsPicked) {
    EXPECT_TRUE(GameInFirstTime);  // set by the hint
    Sprite* hand = game->getHand();
    ASSERT_NE(hand, nullptr);
    until(11.0);
    EXPECT_FALSE(hand->isVisible());
    until(11.1);
    EXPECT_TRUE(hand->isVisible());
    Vec2 start(game->getCard(rightCard())->getPositionX(), Game::kRisenY);
    Vec2 end = game->getGapMarker(game->getGap())->getPosition();
    EXPECT_LE(hand->getPosition().distance(start), start.distance(end) * 0.05f + 1);
    until(11.03 + 2.0 - 0.05);
    EXPECT_LE(hand->getPosition().distance(end), start.distance(end) * 0.05f + 1);
    until(11.03 + 2.2 + 0.05);  // faded out, back at the start, fading in
    EXPECT_LE(hand->getPosition().distance(start), start.distance(end) * 0.05f + 1);

    grab(wrongCard());
    EXPECT_FALSE(hand->isVisible());
}

TEST_F(TrainTest, ACardPickedBeforeTheHintStartsKeepsTheHintAway) {
    Sprite* hand = game->getHand();
    ASSERT_NE(hand, nullptr);
    until(10.9);  // card 1 has risen, the hint is not yet due
    Vec2 p = grab(1);
    until(11.5);
    EXPECT_FALSE(hand->isVisible());
    up(p.x, p.y);
    until(14.0);
    EXPECT_FALSE(hand->isVisible());
}

TEST_F(TrainTest, RandomTouchesOfSeveralFingersLeaveNoCardHalfWayAndThePuzzleSolvable) {
    // Fingers go down on the cards and anywhere else, drag, lift and are cancelled, but keep
    // away from the gap, so that the puzzle is still open at the end.
    playUntilCardsHaveRisen();
    std::mt19937 pick(11);
    Rect gap = gapBox();
    auto anywhere = [&] {
        for (;;) {
            Vec2 layer(float(100 + int(pick() % 700)), float(int(pick() % 800) - 20));
            Rect around(gap.getMinX() - 130, gap.getMinY() - 130, gap.size.width + 260, gap.size.height + 260);
            if (!around.containsPoint(layer)) return layer;
        }
    };
    Fingers fingers(3);
    for (int step = 0; step < 2000; ++step) {
        int finger = int(pick() % 3);
        Vec2 p = pick() % 2 ? screenCentre(game->getCard(1 + int(pick() % 3))) : screen(anywhere());
        fingerStep(fingers, pick() % 4, finger, p);
        frames(1);
    }
    releaseFingers(fingers, kFingerCancel);
    frames(1);
    ASSERT_FALSE(game->isSolved());
    EXPECT_FALSE(game->isDragging());
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        Sprite* card = game->getCard(k);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->getPositionX(), Game::kCardX[k]);
        EXPECT_TRUE(card->getPositionY() == Game::kHomeY || card->getPositionY() == Game::kRisenY);
        EXPECT_EQ(card->getLocalZOrder(), 1);
    }
    grab(rightCard(), 2);
    moveCardTo(game->getGapMarker(game->getGap())->getPosition(), 2);
    EXPECT_TRUE(game->isSolved());
}
