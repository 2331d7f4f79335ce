// Number tracing played end to end by the game binary on the generated pack: from the world
// map's tracing house to the picker, tile 7 with its full introduction, 7 done at piece 9,
// next to 8 with only the number said, the close control back to the picker, 1 praised after
// its first stroke and done after its second with back dimmed, 15 praised once and a slide
// past a stroke's end filling nothing, a trip to the background mid-stroke, and 20 whose next
// is dimmed until it is done and then leads to the picker. The script is written here from
// the game's own hint paths and the checks read the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "core/ClipDurations.h"
#include "core/TracingStrokes.h"

using Json = scenario::Json;
using eng::Vec2;

namespace {

using Scenario = scenario::Writer;

bool isPraise(const std::string& file) {
    for (int i = 1; i <= 19; ++i)
        if (file == kAppreciationClips[i]) return true;
    return false;
}

// The frames at which the scenario's steps start, in order; the trace between two marks
// belongs to the first.
struct Marks {
    long picker, seven, eight, backToPicker, one, oneDone, closeToPicker2, fifteen, fifteenSlid, fifteenDone,
        closeToPicker3, twenty, twentyDone, end;
};

class TracingScenarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scenario s;
        Marks& m = marks;
        // Title screen, the world map as soon as it takes touches, the tracing house.
        s.lines(scenario::openFromTitle(scenario::Entrance::TracingHouse, 3.6));
        m.picker = s.frame;
        s.wait(2.5);
        s.tap(Scenario::tile(7));
        m.seven = s.frame;
        s.wait(4.5);
        s.traceAll(7);
        s.wait(2.5);
        s.tap({931, 73});  // next
        m.eight = s.frame;
        s.wait(2);
        s.line("dump");
        s.trace(8, 1, false);
        m.backToPicker = s.frame;
        s.closeAndPick(1);
        m.one = s.frame;
        s.wait(4.5);
        s.trace(1, 1);
        s.wait(1.5);
        s.trace(1, 2);
        m.oneDone = s.frame;
        s.wait(2.5);
        s.tap({92, 73});  // back, dimmed on 1
        s.wait(1);
        m.closeToPicker2 = s.frame;
        s.closeAndPick(15);
        m.fifteen = s.frame;
        s.wait(4.5);
        // The 1, then on past its end in the same touch along the hat of the 5.
        s.trace(15, 1);
        s.trace(15, 2, false);
        for (Vec2 p : tracing::hintPath(15, 3)) {
            s.touch("move", p);
            s.frames(1);
        }
        m.fifteenSlid = s.frame;
        s.touch("up", tracing::hintPath(15, 3).back());
        s.frames(1);
        // A trip to the background in the middle of the hat.
        std::vector<Vec2> hat = tracing::hintPath(15, 3);
        s.touch("down", hat.front());
        s.frames(1);
        s.touch("move", (hat.front() + hat.back()) * 0.5f);
        s.frames(1);
        // As a phone does, the system cancels the finger that is down, then the app goes.
        s.touch("cancel", (hat.front() + hat.back()) * 0.5f);
        s.line("background");
        s.frames(5);
        s.line("foreground");
        s.frames(2);
        for (int st = 3; st <= 5; ++st) s.trace(15, st);
        m.fifteenDone = s.frame;
        s.wait(2.5);
        m.closeToPicker3 = s.frame;
        s.closeAndPick(20);
        m.twenty = s.frame;
        s.wait(4);
        s.line("dump");
        s.tap({931, 73});  // next on 20 before it is done: hidden and dimmed
        s.traceAll(20);
        s.wait(2.5);
        m.twentyDone = s.frame;
        s.line("dump");
        s.tap({931, 73});
        s.wait(1);
        m.end = s.frame;
        run = scenario::play(s.text.str());
    }

    /// The frame of the first log line reading `text` within [from, to), -1 when none.
    static long firstLog(const std::string& text, long from, long to) {
        std::vector<long long> frames = run.logFrames(text, from, to);
        return frames.empty() ? -1 : long(frames[0]);
    }
    // A node of a dump's scene tree by its texture.
    static const Json* sprite(const Json& node, const std::string& texture) {
        return scenario::findNode(node, [&](const Json& n) { return n.value("texture", "") == texture; });
    }

    static inline Marks marks{};
    static inline scenario::Trace run;
};

}  // namespace

TEST_F(TracingScenarioTest, TheTracingHouseOpensThePickerAndTileSevenItsFullIntroduction) {
    ASSERT_FALSE(run.events.empty());
    auto scenes = run.of("scene", marks.picker, marks.seven + 40);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "SelectLetterCapital");
    EXPECT_EQ(scenes[0]["transition"], "fade");
    EXPECT_EQ(scenes[1]["name"], "AbcWriteCapital");
    EXPECT_EQ(scenes[1]["transition"], "none");
    EXPECT_NEAR(scenes[1]["frame"].get<long>() - marks.seven, 30, 2);  // the tile's press first
    std::vector<std::string> said = run.effectFiles(scenes[1]["frame"].get<long>(), marks.seven + 270);
    ASSERT_GE(said.size(), 2u);
    EXPECT_TRUE(said[0] == "1_nw_Lets learn to write numbers.mp3" || said[0] == "1_nw_Lets write numbers.mp3")
        << said[0];
    EXPECT_EQ(said[1], "7.mp3");
    auto music = run.of("music", marks.picker, marks.eight);
    ASSERT_EQ(music.size(), 1u);  // the picker's music plays on through tracing
    EXPECT_EQ(music[0]["file"], "1_nw_bg.mp3");
}

TEST_F(TracingScenarioTest, SevenIsDoneAtPieceNineAndNextOpensEightSayingOnlyTheNumber) {
    std::vector<std::string> l = run.logTexts(marks.seven, marks.eight);
    long done = firstLog("Level Done", marks.seven, marks.eight);
    ASSERT_GE(done, 0);
    EXPECT_EQ(firstLog("startIndex=10", marks.seven, marks.eight), done);
    EXPECT_EQ(std::count(l.begin(), l.end(), "Level Done"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "startIndex=11"), 0);
    // Next: a fresh scene for 8 that says only its number.
    auto scenes = run.of("scene", marks.eight, marks.backToPicker);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "AbcWriteCapital");
    std::vector<std::string> said = run.effectFiles(marks.eight, marks.eight + 120);
    EXPECT_EQ(std::count(said.begin(), said.end(), "8.mp3"), 1);
    for (const std::string& f : said) EXPECT_EQ(f.rfind("1_nw_Lets", 0), std::string::npos) << f;
    auto dumps = run.of("dump", marks.eight, marks.backToPicker);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["globals"]["whichCapitalLetter"], 8);
    EXPECT_EQ(dumps[0]["globals"]["CallSoundFirstTime"], true);
}

TEST_F(TracingScenarioTest, TheCloseControlReturnsToThePicker) {
    for (auto [from, to] : {std::pair{marks.backToPicker, marks.one},
                            {marks.closeToPicker2, marks.fifteen},
                            {marks.closeToPicker3, marks.twenty}}) {
        auto scenes = run.of("scene", from, to);
        ASSERT_EQ(scenes.size(), 1u) << from;
        EXPECT_EQ(scenes[0]["name"], "SelectLetterCapital");
        EXPECT_EQ(scenes[0]["transition"], "fade");
    }
    // Leaving 8 in the middle of a stroke stops its scribble with every other sound.
    EXPECT_FALSE(run.of("effects_stop_all", marks.backToPicker, marks.backToPicker + 40).empty());
}

TEST_F(TracingScenarioTest, OneIsPraisedAfterItsFirstStrokeAndDoneAfterItsSecondWithBackDimmed) {
    long strokeOne = firstLog("startIndex=5", marks.one, marks.oneDone);
    long done = firstLog("Level Done", marks.one, marks.closeToPicker2);
    ASSERT_GE(strokeOne, 0);
    ASSERT_GT(done, strokeOne);
    std::vector<Json> praise;
    for (const Json& e : run.of("effect", marks.one, marks.closeToPicker2))
        if (isPraise(e["file"])) praise.push_back(e);
    ASSERT_EQ(praise.size(), 1u);
    EXPECT_NEAR(praise[0]["frame"].get<long>() - strokeOne, 6, 2);
    // Back on 1 takes no press: no button sound and no new scene.
    EXPECT_TRUE(run.of("scene", marks.oneDone, marks.closeToPicker2).empty());
    std::vector<std::string> after = run.effectFiles(marks.oneDone + 150, marks.closeToPicker2);
    EXPECT_EQ(std::count(after.begin(), after.end(), "btn.mp3"), 0);
}

TEST_F(TracingScenarioTest, FifteenIsPraisedOnceAndSlidingPastAStrokesEndFillsNothing) {
    std::vector<std::string> l = run.logTexts(marks.fifteen, marks.fifteenSlid);
    // The 1 is done (pieces 1 to 9); the slide on along the hat filled nothing more.
    EXPECT_EQ(std::count(l.begin(), l.end(), "startIndex=10"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "startIndex=11"), 0);
    int praises = 0;
    for (const std::string& f : run.effectFiles(marks.fifteen, marks.closeToPicker3)) praises += isPraise(f);
    EXPECT_EQ(praises, 1);
    // After the trip to the background the hat, neck and belly were traced to the end.
    EXPECT_GE(firstLog("Level Done", marks.fifteenSlid, marks.closeToPicker3), 0);
    EXPECT_GE(firstLog("startIndex=25", marks.fifteenSlid, marks.closeToPicker3), 0);
}

TEST_F(TracingScenarioTest, NextOnTwentyIsDimmedUntilItIsDoneAndThenLeadsToThePicker) {
    auto dumps = run.of("dump", marks.twenty, marks.end);
    ASSERT_EQ(dumps.size(), 2u);
    const Json* before = sprite(dumps[0]["scene"], "btn_next.png");
    const Json* after = sprite(dumps[1]["scene"], "btn_next.png");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ((*before)["opacity"], 150);
    EXPECT_EQ((*before)["visible"], false);
    EXPECT_EQ((*after)["opacity"], 255);
    EXPECT_EQ((*after)["visible"], true);
    // The early tap did nothing; next after 20 opens the picker at once.
    for (const Json& e : run.of("scene", marks.twenty + 40, marks.twentyDone)) ADD_FAILURE() << e.dump();
    auto scenes = run.of("scene", marks.twentyDone, marks.end);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "SelectLetterCapital");
    EXPECT_EQ(scenes[0]["transition"], "none");
}
