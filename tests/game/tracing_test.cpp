// Number tracing: the scene as it is built, the spoken introduction on both paths, tracing
// along the hint paths of all twenty numbers with the art the pack draws from them, stroke
// changes and praise, the scribble sound, completion and the final praise, next and back
// with their dimming, and touches that must never leave the scene stuck.
#include <eng/Actions.h>
#include <eng/ParticleSystem.h>
#include <eng/Skeleton.h>

#include <map>
#include <set>

#include "Pictures.h"
#include "Png.h"
#include "TracingFixture.h"
#include "core/HitDetectHelper.h"
#include "core/TracingStrokes.h"
#include "games/AbcWriteCapital.h"
#include "games/SelectLetterCapital.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::TracingFixture;

namespace {

constexpr float kStep = 4.0f;  // points a finger moves a frame along a path

class TracingTest : public TracingFixture {
protected:
    /// The outline, guides and pieces of number n, drawn by the pack's generator (kept for
    /// the whole program: drawing them is the slow part).
    void writeArt(int n) {
        static std::map<std::string, std::string> drawn;
        for (const assets::Entry& e : assets::manifest()) {
            const bool mine = e.index == n && (e.family == "capital_%d.png" || e.family == "line_%d_2_%d.png" ||
                                               e.family == "character_%d_2_%d.png");
            if (!mine) continue;
            std::string& png = drawn[e.file];
            if (png.empty()) png = gen::encodePng(gen::drawPicture(e));
            writeFile(e.file, png);
        }
    }

    /// Builds the tracing scene for n; `fromPicker` as when the picker opened it (the full
    /// introduction), else as after next or back (only the number).
    void start(int n, bool fromPicker = true, uint32_t seed = 1) {
        writeArt(n);
        whichCapitalLetter = n;
        CallSoundFirstTime = !fromPicker;
        game = startScene<AbcWriteCapital>(seed);
        ASSERT_NE(game, nullptr);
    }

    const std::vector<Vec2>& path(int s) const { return game->getHintPath(game->getNumber(), s); }

    /// The points a finger passes on its way along `p`, kStep apart, both ends included.
    static std::vector<Vec2> walk(const std::vector<Vec2>& p) {
        std::vector<Vec2> out;
        const float length = tracing::pathLength(p);
        for (float along = 0; along < length; along += kStep) out.push_back(tracing::pointAlong(p, along));
        out.push_back(p.back());
        return out;
    }

    /// A finger goes down on the first point, moves a frame at a time through the others and
    /// (with `lift`) is lifted on the last; `check` runs after every frame.
    void slide(const std::vector<Vec2>& points, bool lift = true, int finger = 0,
               const std::function<void()>& check = {}) {
        down(points[0].x, points[0].y, finger);
        frames(1);
        if (check) check();
        for (size_t i = 1; i < points.size(); ++i) {
            move(points[i].x, points[i].y, finger);
            frames(1);
            if (check) check();
        }
        if (lift) {
            up(points.back().x, points.back().y, finger);
            frames(1);
        }
    }
    void traceStroke(int s, bool lift = true) { slide(walk(path(s)), lift); }
    void traceAll() {
        for (int s = 1; s <= game->getStrokeCount(); ++s) traceStroke(s);
    }

    /// Pieces filled so far, and whether they are exactly 1 .. startIndex - 1.
    int filled() const {
        int c = 0;
        for (int k = 1; k <= game->getPieceCount(); ++k) c += game->getPiece(k)->getOpacity() == 255;
        return c;
    }
    bool filledInOrder() const {
        for (int k = 1; k <= game->getPieceCount(); ++k) {
            uint8_t o = game->getPiece(k)->getOpacity();
            if (o != (k < game->getStartIndex() ? 255 : AbcWriteCapital::kUntraced)) return false;
        }
        return true;
    }
    /// Frame of the first log line `text` from `fromFrame` on (-1 when none).
    long long logFrame(const std::string& text, long long fromFrame = 0) const {
        for (const auto& e : events("log"))
            if ((long long)e.frame >= fromFrame && e.fields["text"] == text) return (long long)e.frame;
        return -1;
    }

    AbcWriteCapital* game = nullptr;
};

}  // namespace

// --- building the scene -------------------------------------------------------------------

TEST_F(TracingTest, BuildsTheNumberItsGuidesAndPiecesWhereThePhoneLayoutShowsThem) {
    start(12);
    EXPECT_EQ(game->getNumber(), 12);
    EXPECT_EQ(game->getStartIndex(), 1);
    EXPECT_EQ(game->getStrokeIndex(), 1);
    EXPECT_TRUE(game->getCanTrace());

    Sprite* outline = game->getOutline();
    EXPECT_EQ(outline->getTextureName(), "capital_12.png");
    EXPECT_EQ(outline->getPosition(), Vec2(580, 342));
    EXPECT_EQ(outline->getLocalZOrder(), 10);
    ASSERT_EQ(game->getStrokeCount(), 4);
    for (int s = 1; s <= 4; ++s) {
        Sprite* guide = game->getGuide(s);
        EXPECT_EQ(guide->getTextureName(), "line_12_2_" + std::to_string(s) + ".png");
        EXPECT_EQ(guide->getLocalZOrder(), 11);
        EXPECT_EQ(guide->isVisible(), s == 1) << s;
    }
    EXPECT_EQ(game->getGuide(5), nullptr);
    ASSERT_EQ(game->getPieceCount(), 24);
    for (int k = 1; k <= 24; ++k) {
        Sprite* piece = game->getPiece(k);
        EXPECT_EQ(piece->getTextureName(), "character_12_2_" + std::to_string(k) + ".png");
        EXPECT_EQ(piece->getOpacity(), AbcWriteCapital::kUntraced);
        EXPECT_EQ(piece->getLocalZOrder(), 11);
        EXPECT_EQ(piece->getPosition(), Vec2(580, 342));
        EXPECT_FLOAT_EQ(piece->getScaleX(), 0.85f);
    }
    Sprite* empty = game->getCelebrationSprite();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(empty->getOpacity(), 0);
    EXPECT_EQ(empty->getLocalZOrder(), 12);

    // Every picture is squeezed across, but the front background, the hand and the mascot.
    for (Node* child : game->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        const std::string name = s ? s->getTextureName() : child->getTypeName();
        if (name == "123_write_bg_2.png") {
            EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
        } else if (child != game->getHintHand() && child != game->getMascot() && child != game->getNextButton() &&
                   child != game->getBackButton() && name.rfind("123_write_tree_", 0) != 0) {
            EXPECT_FLOAT_EQ(child->getScaleX(), 0.85f) << name;
        }
    }
    EXPECT_EQ(game->getMascot()->getScaleX(), 0.35f);
    EXPECT_EQ(game->getMascot()->getScaleY(), 0.5f);
    EXPECT_EQ(game->getMascot()->getPosition(), Vec2(220, 165));
    EXPECT_EQ(game->getMascot()->getTag(), 2);
    EXPECT_FLOAT_EQ(game->getHintHand()->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(game->getHintHand()->getScaleY(), 0.5f);
    EXPECT_EQ(game->getTouchMarker()->getLocalZOrder(), -1);
    for (Sprite* b : {game->getNextButton(), game->getBackButton()}) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->getLocalZOrder(), 51);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.85f);
        EXPECT_FLOAT_EQ(b->getScaleY(), 1.0f);
    }
    EXPECT_EQ(game->getNextButton()->getPosition(), Vec2(931, 73));
    EXPECT_EQ(game->getBackButton()->getPosition(), Vec2(92, 73));
    EXPECT_EQ(Close8, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);

    // All 70 hint paths are built, whatever number is shown.
    for (int n = 1; n <= 20; ++n)
        for (int s = 1; s <= tracing::strokeCount[n]; ++s) EXPECT_EQ(game->getHintPath(n, s), tracing::hintPath(n, s));
}

TEST_F(TracingTest, TheHintHandRidesTheCurrentStrokeOverAndOver) {
    start(4);
    Sprite* hand = game->getHintHand();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(hand->getPosition(), Vec2(615, 487));
    seconds(1.0);  // halfway: on the straight slant of the 4
    Vec2 mid = hand->getPosition();
    EXPECT_NEAR(mid.x, (615 + 484) / 2.0f, 3);
    EXPECT_NEAR(mid.y, (487 + 307) / 2.0f, 3);
    seconds(1.05);  // at the end it fades out and jumps back
    EXPECT_NEAR(hand->getPositionX(), 484, 1);
    seconds(0.15);
    EXPECT_EQ(hand->getPosition(), Vec2(615, 487));
    seconds(0.1);
    EXPECT_EQ(hand->getOpacity(), 255);
}

TEST_F(TracingTest, FromThePickerTheTaskIsSpokenThenTheNumber) {
    std::set<int> intros;
    for (uint32_t seed = 1; intros.size() < 2 && seed < 40; ++seed) {
        start(7, true, seed);
        const int i = game->getIntroduction();
        intros.insert(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(CallSoundFirstTime);
        EXPECT_EQ(events("effects_stop_all").size(), 1u);
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_3_talk");
        const float said = sundDurationAbc[i] + AbcWriteSundDurationNO[7];
        seconds(said + 0.2);
        std::vector<Played> clips = played();
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips[0].file, assets::kTracingIntroductions[i]);
        EXPECT_NEAR(clips[0].frame - t0, framesOf(0.1), 2);
        EXPECT_EQ(clips[1].file, "7.mp3");
        EXPECT_NEAR(clips[1].frame - clips[0].frame, framesOf(sundDurationAbc[i]), 2);
        EXPECT_NEAR(stopFrame(clips[1].id) - clips[1].frame, framesOf(AbcWriteSundDurationNO[7]), 2);
        EXPECT_EQ(animationOf(game->getMascot()), "still_1");
    }
    EXPECT_EQ(intros, (std::set<int>{1, 2}));
}

TEST_F(TracingTest, AfterNextOrBackOnlyTheNumberIsSpoken) {
    start(8, false);
    EXPECT_EQ(game->getIntroduction(), 0);
    seconds(AbcWriteSundDurationNO[8] + 0.05);
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_3_talk");
    seconds(0.1);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");
    std::vector<Played> clips = played();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, "8.mp3");
    EXPECT_NEAR(clips[0].frame - t0, framesOf(0.1), 2);
    EXPECT_TRUE(events("effects_stop_all").empty());
}

// --- tracing ----------------------------------------------------------------------------------

TEST_F(TracingTest, EveryNumberIsWrittenByFollowingItsHintPathsStrokeByStroke) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        start(n);
        // Each piece is found along its own stretch of its stroke's path, and nowhere else
        // on that path.
        for (int s = 1; s <= game->getStrokeCount(); ++s) {
            const std::vector<Vec2>& p = path(s);
            const float length = tracing::pathLength(p);
            tracing::PieceRange r = tracing::strokePieces(n, s);
            for (int k = r.first; k <= r.last; ++k) {
                Sprite* piece = game->getPiece(k);
                tracing::Stretch st = tracing::pieceStretch(n, k);
                for (float along = 0; along <= length; along += 2) {
                    if (std::fabs(along - st.begin) < 1.5f || std::fabs(along - st.end) < 1.5f) continue;
                    Vec2 local = piece->convertToNodeSpace(tracing::pointAlong(p, along));
                    bool inside = along > st.begin && along < st.end;
                    ASSERT_EQ(HitDetectHelper::hitTestPixelAt(piece, local), inside)
                        << "piece " << k << " of stroke " << s << " at " << along;
                }
            }
        }
        // A drag along the second stroke first fills nothing.
        traceStroke(2);
        EXPECT_EQ(filled(), 0);
        EXPECT_EQ(game->getStartIndex(), 1);

        // Stroke by stroke the pieces fill strictly in order.
        bool ordered = true;
        for (int s = 1; s <= game->getStrokeCount(); ++s) {
            slide(walk(path(s)), true, 0, [&] { ordered = ordered && filledInOrder(); });
            const int last = tracing::strokePieces(n, s).last;
            EXPECT_EQ(game->getStartIndex(), last + 1) << "after stroke " << s;
        }
        EXPECT_TRUE(ordered);
        EXPECT_EQ(filled(), game->getPieceCount());
        EXPECT_TRUE(game->isLevelDone());
    }
}

TEST_F(TracingTest, SevenIsDoneAtItsNinthPieceInsideItsSecondStroke) {
    start(7);
    traceStroke(1);
    EXPECT_EQ(game->getStartIndex(), 5);
    EXPECT_EQ(game->getStrokeIndex(), 2);
    std::vector<Vec2> slant = walk(path(2));
    long long doneAt = -1;
    slide(slant, true, 0, [&] {
        if (doneAt < 0 && game->isLevelDone()) doneAt = frameNow() - 1;  // the frame just run
    });
    EXPECT_TRUE(game->isLevelDone());
    EXPECT_EQ(game->getStartIndex(), 10);
    EXPECT_EQ(game->getStrokeIndex(), 2);  // the table's end of the slant (13) is never reached
    EXPECT_EQ(logFrame("Level Done"), doneAt);
    EXPECT_EQ(logFrame("startIndex=10"), doneAt);
}

TEST_F(TracingTest, PastAStrokesEndTheSameTouchFillsNothingUntilAFingerIsLifted) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "lifted");
        start(4);
        // Stroke 1, then on in the same touch to the bar and along it.
        std::vector<Vec2> points = walk(path(1));
        for (Vec2 p : walk(path(2))) points.push_back(p);
        slide(points, false);
        EXPECT_EQ(game->getStartIndex(), 6);
        EXPECT_FALSE(game->getCanTrace());
        EXPECT_EQ(filled(), 5);
        EXPECT_TRUE(game->getGuide(2)->isVisible());
        EXPECT_FALSE(game->getGuide(3)->isVisible());
        // The hand has moved on to stroke 2.
        EXPECT_LT(tracing::nearestOnPath(path(2), game->getHintHand()->getPosition()).distance, 1.0f);
        if (cancelled)
            cancel(points.back().x, points.back().y);
        else
            up(points.back().x, points.back().y);
        frames(1);
        EXPECT_TRUE(game->getCanTrace());
        traceStroke(2);
        EXPECT_EQ(game->getStartIndex(), 10);
    }
}

TEST_F(TracingTest, ATouchThatStartsOffTheNumberAndSlidesOnFillsAndSkippingAPieceStops) {
    start(1);
    // From beside the flag onto its start.
    slide({Vec2(470, 380), Vec2(490, 390), Vec2(508, 398), Vec2(516, 402)}, false);
    EXPECT_EQ(game->getStartIndex(), 2);
    up(516, 402);
    frames(1);
    // A touch on piece 3 while piece 2 is due fills nothing; from piece 2 on it goes on.
    Vec2 third = tracing::pointAlong(path(1), tracing::pieceStretch(1, 3).begin + 8);
    slide({third}, true);
    EXPECT_EQ(game->getStartIndex(), 2);
    EXPECT_EQ(game->getTouchMarker()->getPosition(), third);
    EXPECT_EQ(game->getLastTouch(), third);
    traceStroke(1);
    EXPECT_EQ(game->getStartIndex(), 5);
}

TEST_F(TracingTest, OneDigitNumbersArePraisedAfterEveryStrokeButTheLastTwoDigitOnesOnce) {
    struct Case {
        int n;
        std::vector<int> praisedAfter;  // strokes
    };
    const Case cases[] = {{1, {1}}, {4, {1, 2}}, {8, {1, 2, 3}}, {12, {2}}, {15, {2}}, {18, {2}}, {20, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        start(c.n, false);
        seconds(1.4);  // the number has been said and the mascot is still
        std::vector<int> praised;
        for (int s = 1; s <= game->getStrokeCount(); ++s) {
            const long long from = frameNow();
            traceStroke(s);
            seconds(0.2);
            std::vector<Played> p = praises(from);
            if (p.empty()) continue;
            praised.push_back(s);
            EXPECT_EQ(p.size(), 1u);
            // 0.1 s after the stroke's last piece, with the mascot talking for a second.
            const long long last =
                logFrame("startIndex=" + std::to_string(tracing::strokePieces(c.n, s).last + 1), from);
            EXPECT_NEAR(p[0].frame - last, framesOf(0.1), 2);
            EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
            seconds(1.0);
            EXPECT_EQ(animationOf(game->getMascot()), "still_1");
        }
        EXPECT_EQ(praised, c.praisedAfter);
        EXPECT_TRUE(game->isLevelDone());
    }
}

TEST_F(TracingTest, TheScribbleSoundPlaysInBurstsWhileTheFingerFindsPieces) {
    start(2, false);
    seconds(1.2);  // the number has been said
    clearEvents();
    traceStroke(1);
    std::vector<Played> scribbles;
    for (const Played& p : played()) {
        if (p.file == "write.mp3") scribbles.push_back(p);
    }
    // Stroke 1 of the 2 takes well over a second: several bursts, one at a time.
    ASSERT_GE(scribbles.size(), 2u);
    for (size_t i = 0; i < scribbles.size(); ++i) {
        long long stop = stopFrame(scribbles[i].id);
        if (stop < 0) continue;  // cut by the stroke praise's stop of every sound
        EXPECT_NEAR(stop - scribbles[i].frame, framesOf(0.57), 1);
        if (i + 1 < scribbles.size()) {
            EXPECT_GE(scribbles[i + 1].frame, stop);
        }
    }
    seconds(0.6);
    EXPECT_FALSE(game->isWriteSoundPlaying());
}

// --- completion ---------------------------------------------------------------------------------

TEST_F(TracingTest, ACompletedNumberCelebratesAndTheNextLiftPraises) {
    std::set<int> variants;
    for (uint32_t seed = 1; variants.size() < 3 && seed < 40; ++seed) {
        start(3, false, seed);
        seconds(1.0);
        traceStroke(1);
        std::vector<Vec2> bowl = walk(path(2));
        slide(bowl, false);  // still down: the final praise waits for the lift
        ASSERT_TRUE(game->isLevelDone());
        const long long done = logFrame("Level Done");
        variants.insert(game->getCelebration());
        EXPECT_TRUE(game->isFinalPraisePending());
        EXPECT_GE(game->getOutline()->getNumberOfRunningActions(), 1u);
        EXPECT_GE(game->getCelebrationSprite()->getNumberOfRunningActions(), 1u);
        for (int s = 1; s <= 2; ++s) EXPECT_GE(game->getGuide(s)->getNumberOfRunningActions(), 1u);
        for (int k = 1; k <= 15; ++k) EXPECT_GE(game->getPiece(k)->getNumberOfRunningActions(), 1u);
        EXPECT_FALSE(game->getNextButton()->isVisible());

        up(bowl.back().x, bowl.back().y);
        frames(1);
        const long long lift = frameNow() - 1;
        EXPECT_FALSE(game->isFinalPraisePending());
        EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
        seconds(1.6);
        EXPECT_EQ(animationOf(game->getMascot()).rfind("happy_", 0), 0u) << animationOf(game->getMascot());
        seconds(1.1);
        EXPECT_TRUE(game->getNextButton()->isVisible());
        EXPECT_TRUE(game->getBackButton()->isVisible());
        Played write = firstPlayed("1_nw_write.mp3", done);
        EXPECT_NEAR(write.frame - done, framesOf(0.3), 2);
        EXPECT_NEAR(stopFrame(write.id) - write.frame, framesOf(0.78), 2);
        EXPECT_NEAR(firstPlayed("all_complete.mp3", done).frame - done, framesOf(2.5), 2);
        // The final praise: one of the five completion clips 0.3 s after the lift, and the
        // happy animation 1.5 s after it.
        Played praise{"", -1, 0};
        for (const Played& p : played()) {
            for (int k = 1; k <= 5; ++k)
                if (p.frame >= lift && p.file == kCompletionClips[k].file) praise = p;
        }
        EXPECT_NEAR(praise.frame - lift, framesOf(0.3), 2);
        // Particles: the full-screen rain and the completion burst.
        EXPECT_GE(particlesOf<ParticleSystemQuad>(game).size(), 1u);
        // Later lifts praise no more.
        tap(300, 600);
        seconds(0.5);
        int finals = 0;
        for (const Played& p : played())
            for (int k = 1; k <= 5; ++k) finals += p.file == kCompletionClips[k].file;
        EXPECT_EQ(finals, 1);
    }
    EXPECT_EQ(variants, (std::set<int>{1, 2, 3}));
}

// --- next and back --------------------------------------------------------------------------------

TEST_F(TracingTest, NextOpensTheFollowingNumberSayingOnlyItAndBackStaysDimmedOnOne) {
    start(1);
    traceAll();
    seconds(2.1);
    Sprite* back = game->getBackButton();
    Sprite* next = game->getNextButton();
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->getOpacity(), 150);
    EXPECT_EQ(next->getOpacity(), 255);
    tapAt(screenCentre(back));
    seconds(1.0);
    EXPECT_EQ(gameLayer(), game);  // back on 1 does nothing
    EXPECT_EQ(whichCapitalLetter, 1);

    clearEvents();
    tapAt(screenCentre(next));
    EXPECT_EQ(next->getOpacity(), 250);
    EXPECT_EQ(back->getOpacity(), 150);  // the dimmed back button does not light up meanwhile
    EXPECT_EQ(whichCapitalLetter, 2);
    tapAt(screenCentre(next));  // a second press before the change does nothing
    EXPECT_EQ(whichCapitalLetter, 2);
    seconds(0.6);
    auto* second = dynamic_cast<AbcWriteCapital*>(gameLayer());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, game);
    EXPECT_EQ(second->getNumber(), 2);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["transition"], "none");
    seconds(1.5);
    std::vector<std::string> files = effectFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), "2.mp3"), 1);
    for (const char* intro : {assets::kTracingIntroductions[1], assets::kTracingIntroductions[2]})
        EXPECT_EQ(std::count(files.begin(), files.end(), intro), 0);
    EXPECT_EQ(std::count(files.begin(), files.end(), "btn.mp3"), 1);
}

TEST_F(TracingTest, NextOnTwentyWaitsForItThenPulsesAndLeadsToThePicker) {
    start(20, false);
    frames(2);
    EXPECT_EQ(game->getNextButton()->getOpacity(), 150);
    EXPECT_EQ(game->getBackButton()->getOpacity(), 255);
    EXPECT_FALSE(game->isLastNumberDone());
    traceAll();
    EXPECT_TRUE(game->isLastNumberDone());
    seconds(2.1);
    Sprite* next = game->getNextButton();
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_GE(next->getNumberOfRunningActions(), 1u);  // the pulse
    float low = 2, high = 0;
    for (int f = 0; f < 40; ++f) {
        frames(1);
        low = std::min(low, next->getScaleY()), high = std::max(high, next->getScaleY());
    }
    EXPECT_NEAR(high, 1.1f, 0.02f);
    EXPECT_NEAR(low, 1.0f, 0.02f);
    clearEvents();
    tapAt(screenCentre(next));
    seconds(0.65);
    EXPECT_EQ(whichCapitalLetter, 20);
    EXPECT_NE(dynamic_cast<SelectLetterCapital*>(gameLayer()), nullptr);
    EXPECT_EQ(count("textures", "op", "remove_all"), 1u);
}

TEST_F(TracingTest, BackOnTwentyAfterItIsDoneOpensNineteen) {
    start(20, false);
    traceAll();
    seconds(2.1);
    tapAt(screenCentre(game->getBackButton()));
    tapAt(screenCentre(game->getNextButton()));  // once one is pressed, neither takes a press
    seconds(0.65);
    auto* nineteen = dynamic_cast<AbcWriteCapital*>(gameLayer());
    ASSERT_NE(nineteen, nullptr);
    EXPECT_EQ(nineteen->getNumber(), 19);
}

// --- touches that must not leave the scene stuck ---------------------------------------------------

TEST_F(TracingTest, ASecondFingerNeitherBreaksNorBlocksTheTracing) {
    start(5);
    std::vector<Vec2> hat = walk(path(1));
    // Finger 0 traces half the hat; finger 1 rests on the grass and is lifted; finger 0 goes on.
    std::vector<Vec2> half(hat.begin(), hat.begin() + long(hat.size() / 2));
    slide(half, false, 0);
    const int before = game->getStartIndex();
    EXPECT_GT(before, 1);
    down(300, 150, 1);
    frames(1);
    up(300, 150, 1);
    frames(1);
    std::vector<Vec2> rest(hat.begin() + long(hat.size() / 2), hat.end());
    for (Vec2 p : rest) {
        move(p.x, p.y, 0);
        frames(1);
    }
    up(hat.back().x, hat.back().y, 0);
    frames(1);
    EXPECT_EQ(game->getStartIndex(), 5);
    EXPECT_TRUE(filledInOrder());
    traceStroke(2);
    traceStroke(3);
    EXPECT_TRUE(game->isLevelDone());
}

TEST_F(TracingTest, LeavingThroughTheCloseControlMidStrokeStopsTheScribbleAndReturnsToThePicker) {
    start(6, false);
    seconds(1.2);
    std::vector<Vec2> hook = walk(path(1));
    slide(std::vector<Vec2>(hook.begin(), hook.begin() + 10), false, 0);
    ASSERT_TRUE(game->isWriteSoundPlaying());
    const uint32_t scribble = game->getWriteSoundId();
    clearEvents();
    // The close layer is squeezed with the scene: its button shows at 962.5 and its target at 61.5.
    down(962, 693, 1);
    frames(1);
    for (float x = 940; x >= 60; x -= 40) {
        move(x, 693, 1);
        frames(1);
    }
    up(60, 693, 1);
    frames(1);
    EXPECT_GE(events("effects_stop_all").size(), 1u);
    seconds(0.6);
    EXPECT_EQ(stopFrame(scribble), -1);  // stopped with every sound, not on its own later
    EXPECT_NE(dynamic_cast<SelectLetterCapital*>(gameLayer()), nullptr);
    EXPECT_EQ(Close8, nullptr);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "SelectLetterCapital");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    // The finger still down on the old scene's number does no harm.
    up(hook[9].x, hook[9].y, 0);
    frames(2);
}
