// Memory cards: the deal, the memorising, turning pairs with their locks, the spoken first
// card, match and mismatch, the win with its overlay, and the overlay's buttons.
#include <eng/ParticleSystem.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/MiniGameFrame.h"
#include "games/CardMatch.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
const char* const kIntro = "9_mp_Tap the phone, memorize the number and find its pair.mp3";

class CardsTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeFrontMascot({{"hand_right_22_talk", kTalkLoop}, {"no", 0.8f}});
        for (int k = 1; k <= 20; ++k) {
            writePicture("memory_card_" + std::to_string(k) + ".png", 160, 200);
            writeWav(std::to_string(k) + ".mp3", 3.0);
        }
        writePicture("memory_card_back.png", 160, 200);
        writePicture("btn_next.png", 120, 80);
        writePicture("btn_home.png", 120, 80);
        writePicture("btn_close.png", 80, 80);
        writeWav(kIntro, 6.0);
        for (int k = 1; k <= 5; ++k) writeWav("negative_" + std::to_string(k) + ".mp3", 3.0);
        for (const char* clip : {"all_complete.mp3", "particle.mp3", "You did it.mp3", "Good Job.mp3"})
            writeWav(clip, 6.0);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("GameComplete4.plist", 1.0f);
        writeParticles("CoinBlast.plist", 0.3f);
        writeParticles("FullScreen.plist", -1.0f);
        WhichGameMiniGame = 8;  // as the world map's phone leaves it
        startGame(1);
    }

    void startGame(uint32_t seed) {
        game = startScene<CardMatch>(seed);
        ASSERT_NE(game, nullptr);
    }
    /// Runs until the cards have turned face down and take touches (the introduction's
    /// own action on the layer is over by then too).
    void playUntilCardsTakeTouches() { seconds(5.0 + 0.1 - sinceStart()); }
    void tapCard(int i) { tapAt(screenCentre(game->getBack(i))); }
    /// The other card with card i's number.
    int partnerOf(int i) const {
        for (int j = 1; j <= CardMatch::kCards; ++j)
            if (j != i && game->numberOf(j) == game->numberOf(i)) return j;
        return -1;
    }
    /// A card whose number differs from card i's and that can still be turned.
    int strangerTo(int i) const {
        for (int j = 1; j <= CardMatch::kCards; ++j)
            if (game->numberOf(j) != game->numberOf(i) && game->getFace(j)->getOpacity() == 255) return j;
        return -1;
    }
    /// Number clips ("n.mp3") played from `fromFrame` on.
    std::vector<Played> numberClips(long long fromFrame) const {
        std::vector<Played> out;
        for (const Played& p : played()) {
            size_t digits = p.file.find_first_not_of("0123456789");
            if (p.frame >= fromFrame && digits > 0 && digits != std::string::npos && p.file.substr(digits) == ".mp3")
                out.push_back(p);
        }
        return out;
    }
    bool faceUp(int i) const { return game->getFace(i)->isVisible() && !game->getBack(i)->isVisible(); }
    bool faceDown(int i) const { return !game->getFace(i)->isVisible() && game->getBack(i)->isVisible(); }
    /// Taps card i and waits until its number has been said, and a little more, so that the
    /// next card may be turned.
    void turnAndHear(int i) {
        tapCard(i);
        seconds(CardSundDurationNO[game->numberOf(i)] + 0.15);
    }
    /// Finds the pair of card i: taps i, waits for its number, taps its partner and waits for
    /// the pair's lock. Returns the frame of the second tap.
    long long matchPair(int i) {
        turnAndHear(i);
        long long at = frameNow();
        tapCard(partnerOf(i));
        seconds(1.15);
        return at;
    }

    CardMatch* game = nullptr;
};
}  // namespace

TEST_F(CardsTest, EveryDealHasSixDistinctNumbersEachOnTwoCardsFillingAllTwelveSlots) {
    std::set<int> numbersSeen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        startGame(seed);
        std::map<int, int> cardsOfNumber;
        std::set<int> slots;
        for (int i = 1; i <= CardMatch::kCards; ++i) {
            Sprite* face = game->getFace(i);
            Sprite* back = game->getBack(i);
            int n = game->numberOf(i);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 20);
            ++cardsOfNumber[n];
            numbersSeen.insert(n);
            EXPECT_EQ(face->getTextureName(), "memory_card_" + std::to_string(n) + ".png");
            EXPECT_EQ(back->getTextureName(), "memory_card_back.png");
            EXPECT_EQ(back->getTag(), n);
            int slot = game->slotOf(i);
            slots.insert(slot);
            EXPECT_EQ(face->getPosition(), CardMatch::kSlots[slot]);
            EXPECT_EQ(back->getPosition(), CardMatch::kSlots[slot]);
            EXPECT_EQ(face->getLocalZOrder(), 0);
            EXPECT_EQ(back->getLocalZOrder(), 1);
        }
        EXPECT_EQ(cardsOfNumber.size(), 6u);
        for (auto& [n, cards] : cardsOfNumber) EXPECT_EQ(cards, 2) << n;
        EXPECT_EQ(slots.size(), 12u);
    }
    EXPECT_GT(numbersSeen.size(), 15u);  // the deals draw from all of 1..20
}

TEST_F(CardsTest, TheCardsLieFaceUpWhileTheTaskIsSaidThenTurnDown) {
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "9_mp_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);
    EXPECT_TRUE(CallSoundFirstTime);
    EXPECT_EQ(Close1, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    EXPECT_EQ(game->getMascot()->getPosition(), Vec2(44 + 887, 48));
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_22_talk");
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));

    seconds(0.2);
    for (int i = 1; i <= CardMatch::kCards; ++i) EXPECT_TRUE(faceUp(i)) << i;
    Played intro = firstPlayed(kIntro);
    EXPECT_NEAR(intro.frame - t0, framesOf(0.1), 2);

    // Memorising: no card turns, however it is touched.
    for (int i = 1; i <= CardMatch::kCards; ++i) tapCard(i);
    seconds(4.7 - sinceStart());
    EXPECT_TRUE(game->isStartLocked());
    EXPECT_EQ(game->getOpenCount(), 0);
    EXPECT_TRUE(numberClips(t0).empty());
    seconds(0.2);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");  // from 4.78 s

    seconds(4.88 + 0.15 - sinceStart());
    EXPECT_FALSE(game->isStartLocked());
    EXPECT_NEAR(stopFrame(intro.id) - intro.frame, framesOf(4.88), 2);
    for (int i = 1; i <= CardMatch::kCards; ++i) {
        EXPECT_TRUE(faceDown(i)) << i;
        EXPECT_EQ(game->getFace(i)->getOpacity(), 255);
    }
}

TEST_F(CardsTest, TheFirstCardOfAPairSaysItsNumberAndTheSecondNever) {
    playUntilCardsTakeTouches();
    for (bool matching : {false, true}) {
        SCOPED_TRACE(matching);
        int first = 0;
        for (int i = 1; i <= CardMatch::kCards && !first; ++i)
            if (game->getFace(i)->getOpacity() == 255) first = i;
        int n = game->numberOf(first);
        long long at = frameNow();
        tapCard(first);
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_22_talk");
        seconds(0.2);
        EXPECT_TRUE(faceUp(first));
        auto said = numberClips(at);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].file, std::to_string(n) + ".mp3");
        EXPECT_NEAR(said[0].frame - at, framesOf(0.1) + 1, 2);

        // While the number is said no other card turns; once it is over the second does.
        int second = matching ? partnerOf(first) : strangerTo(first);
        seconds(CardSundDurationNO[n] - 0.35);
        tapCard(second);
        EXPECT_EQ(game->getOpenCount(), 1);
        EXPECT_FALSE(faceUp(second));
        seconds(0.3);
        EXPECT_NEAR(stopFrame(said[0].id) - said[0].frame, framesOf(CardSundDurationNO[n]), 2);
        long long secondAt = frameNow();
        tapCard(second);
        EXPECT_EQ(game->getOpenCount(), 0);
        EXPECT_TRUE(game->isPairLocked());
        seconds(1.5);
        EXPECT_TRUE(numberClips(secondAt).empty());
    }
}

TEST_F(CardsTest, AMismatchTurnsBothBackAfterOneSecondAndTouchesResumeAtOnePointOne) {
    playUntilCardsTakeTouches();
    int a = 1, b = strangerTo(1);
    turnAndHear(a);
    long long at = frameNow();
    tapCard(b);
    EXPECT_EQ(animationOf(game->getMascot()), "no");
    EXPECT_EQ(game->getFace(a)->getOpacity(), 255);
    EXPECT_EQ(game->getFace(b)->getOpacity(), 255);
    seconds(0.2);
    Played encouragement = firstPlayed("negative_", at);
    ASSERT_NE(encouragement.frame, -1);
    EXPECT_NEAR(encouragement.frame - at, framesOf(0.1) + 1, 2);
    EXPECT_TRUE(faceUp(a) && faceUp(b));

    // Locked: a third card does not turn.
    int c = 1;
    while (c == a || c == b) ++c;
    tapCard(c);
    EXPECT_FALSE(faceUp(c));

    seconds(1.0 - (frameNow() - at) / 60.0 - 0.05);
    EXPECT_TRUE(faceUp(a) && faceUp(b));
    seconds(0.1);  // turning back, which takes 0.1 s
    EXPECT_TRUE(game->getBack(a)->isVisible() && game->getBack(b)->isVisible());
    EXPECT_TRUE(game->isPairLocked());

    seconds(1.1 - (frameNow() - at) / 60.0 + 0.05);
    EXPECT_TRUE(faceDown(a) && faceDown(b));
    EXPECT_FALSE(game->isPairLocked());
    tapCard(a);  // the encouragement may still be heard: it does not hold touches up
    EXPECT_EQ(game->getOpenCount(), 1);
    EXPECT_EQ(game->getFace(a)->getOpacity(), 254);
}

TEST_F(CardsTest, AMatchStaysOpenWithCoinsAndPraiseAndItsBacksLeaveForGood) {
    playUntilCardsTakeTouches();
    int a = 3, b = partnerOf(3);
    turnAndHear(a);
    long long at = frameNow();
    tapCard(b);
    EXPECT_EQ(game->getMatchCount(), 1);
    std::vector<std::string> coins;
    for (const Played& p : played())
        if (p.frame >= at) coins.push_back(p.file);
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_NE(std::find(kAppreciationClips + 1, kAppreciationClips + 20, coins[0]), kAppreciationClips + 20)
        << coins[0];
    EXPECT_EQ(coins[1], "particle.mp3");
    EXPECT_EQ(coins[2], "particle.mp3");
    std::multiset<std::string> effects;
    for (ParticleSystem* p : particlesOf(game)) {
        effects.insert(p->getFile());
        EXPECT_EQ(p->getLocalZOrder(), 999);
    }
    EXPECT_EQ(effects, (std::multiset<std::string>{"GameComplete4.plist", "CoinBlast.plist", "CoinBlast.plist"}));

    seconds(1.2);
    EXPECT_FALSE(game->isPairLocked());
    for (int i : {a, b}) {
        EXPECT_TRUE(game->getFace(i)->isVisible());
        EXPECT_FLOAT_EQ(game->getFace(i)->getScale(), 1.0f);
        EXPECT_EQ(game->getBack(i)->getPosition(), Vec2(50000, 9999));
        EXPECT_EQ(game->getFace(i)->getOpacity(), 254);
    }
    // A matched card neither turns nor counts again, and a later mismatch leaves it open.
    tapCard(a);
    EXPECT_EQ(game->getOpenCount(), 0);
    int c = strangerTo(a);
    turnAndHear(c);
    tapCard(strangerTo(c));
    seconds(1.3);
    EXPECT_TRUE(faceDown(c));
    EXPECT_TRUE(game->getFace(a)->isVisible() && game->getFace(b)->isVisible());
    EXPECT_EQ(game->getMatchCount(), 1);
}

TEST_F(CardsTest, RepeatedAndSimultaneousTouchesAreEachTakenOnce) {
    playUntilCardsTakeTouches();
    // The same card twice: the second touch does nothing, the pair stays half open.
    turnAndHear(5);
    tapCard(5);
    EXPECT_EQ(game->getOpenCount(), 1);
    EXPECT_FALSE(game->isPairLocked());
    EXPECT_EQ(numberClips(0).size(), 1u);

    // Two fingers on two cards in one frame: only the first of them turns.
    int x = partnerOf(5), y = strangerTo(5);
    Vec2 px = screenCentre(game->getBack(x)), py = screenCentre(game->getBack(y));
    down(px.x, px.y, 0);
    down(py.x, py.y, 1);
    frames(1);
    up(px.x, px.y, 0);
    up(py.x, py.y, 1);
    frames(1);
    EXPECT_EQ(game->getMatchCount(), 1);
    EXPECT_EQ(game->getFace(y)->getOpacity(), 255);
    seconds(1.2);
    // A fresh pair with two fingers at once: the first says its number, the other is ignored.
    int a = strangerTo(5), b = partnerOf(a);
    Vec2 pa = screenCentre(game->getBack(a)), pb = screenCentre(game->getBack(b));
    down(pa.x, pa.y, 0);
    down(pb.x, pb.y, 1);
    frames(1);
    EXPECT_EQ(game->getOpenCount(), 1);
    EXPECT_EQ(game->getMatchCount(), 1);
}

TEST_F(CardsTest, SixMatchesWinWithTheClosingClipAndTheOverlayAtTwoAndAHalfSeconds) {
    playUntilCardsTakeTouches();
    long long last = 0;
    std::set<int> done;
    for (int i = 1; i <= CardMatch::kCards; ++i) {
        if (done.count(game->numberOf(i))) continue;
        done.insert(game->numberOf(i));
        if (done.size() < 6) {
            matchPair(i);
            EXPECT_TRUE(game->getCloseControl()->getScale() > 0);
            continue;
        }
        turnAndHear(i);
        last = frameNow();
        tapCard(partnerOf(i));
    }
    EXPECT_EQ(game->getMatchCount(), 6);
    EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_22_talk");
    // The coins were played, then every effect stopped for the closing clip.
    auto stops = events("effects_stop_all");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().frame, (uint64_t)last);
    bool particles = false;
    for (ParticleSystem* p : particlesOf(game, "GameComplete2.plist")) particles |= p->getLocalZOrder() == 20;
    EXPECT_TRUE(particles);

    seconds(0.3);
    std::vector<Played> closing;
    for (const Played& p : played())
        if (p.frame > last)
            for (int m = 1; m <= 5; ++m)
                if (p.file == kCompletionClips[m].file) closing.push_back(p);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_NEAR(closing[0].frame - last, framesOf(0.1) + 1, 2);

    seconds(2.2 - (frameNow() - last) / 60.0 + 0.1);
    EXPECT_NEAR(firstPlayed("all_complete.mp3", last).frame - last, framesOf(2.2) + 1, 2);
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
    seconds(2.5 - (frameNow() - last) / 60.0 + 0.05);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));
    EXPECT_EQ(animationOf(game->getMascot()).rfind("happy_", 0), 0u);
}

TEST_F(CardsTest, OverlayButtonsReactOnlyOnceItIsInAndOnlyOnce) {
    playUntilCardsTakeTouches();
    Vec2 next = screenCentre(game->getNextButton()), home = screenCentre(game->getHomeButton());
    // Parked off-screen: taps where the buttons will be do nothing.
    game->getOverlay()->setPosition(11111, 0);
    clearEvents();
    tapAt(game->convertToWorldSpace(Vec2(412, 329.441f)));
    EXPECT_TRUE(events("scene").empty());

    game->getOverlay()->setPosition(0, 0);
    next = screenCentre(game->getNextButton());
    clearEvents();
    tapAt(next);
    tapAt(next);  // pressed: the second tap is ignored
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "CardMatch");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0].fields["duration"].get<float>(), 0.5f);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    EXPECT_EQ(count("textures", "op", "remove_all"), 1u);

    t0 = frameNow();
    seconds(0.6);
    game = dynamic_cast<CardMatch*>(gameLayer());
    ASSERT_NE(game, nullptr);
    playUntilCardsTakeTouches();
    game->getOverlay()->setPosition(0, 0);
    home = screenCentre(game->getHomeButton());
    CallSoundFirstTime = true;
    clearEvents();
    tapAt(home);
    EXPECT_FALSE(CallSoundFirstTime);
    scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
}

TEST_F(CardsTest, RandomTouchesOfSeveralFingersNeverMatchAPairTwiceOrLeaveTheGameStuck) {
    playUntilCardsTakeTouches();
    std::mt19937 pick(5);
    auto anyCard = [&] { return screenCentre(game->getBack(1 + int(pick() % 12))); };
    Fingers fingers(3);
    for (int step = 0; step < 60 * 60 / 8; ++step) {  // a minute, something every 8 frames
        int finger = int(pick() % 3);
        Vec2 p = anyCard() + Vec2(float(int(pick() % 60)) - 30, float(int(pick() % 60)) - 30);
        fingerStep(fingers, pick() % 4, finger, p);
        frames(8);
        ASSERT_LE(game->getMatchCount(), 6);
        ASSERT_LE(game->getOpenCount(), 1);
        if (game->getMatchCount() == 6) break;
    }
    releaseFingers(fingers, kFingerLift);
    seconds(2.0);

    // Every pair counted once: the matched cards are exactly those whose backs went away.
    int away = 0;
    for (int i = 1; i <= CardMatch::kCards; ++i) away += game->getBack(i)->getPosition() == Vec2(50000, 9999);
    EXPECT_EQ(away, 2 * game->getMatchCount());
    // And what is left can be finished.
    for (int i = 1; i <= CardMatch::kCards; ++i)
        if (game->getFace(i)->getOpacity() == 255) matchPair(i);
    EXPECT_EQ(game->getMatchCount(), 6);
    seconds(2.6);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));
}
