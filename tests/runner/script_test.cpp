// The scenario runner's command line and script parser: what a script line turns into on
// the frame timeline, and how faults are reported.
#include "Script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Options.h"
#include "Runner.h"

using runner::Options;
using runner::Script;
using runner::ScriptAction;
using runner::ScriptError;
using Kind = ScriptAction::Kind;

namespace {

// Shared by the tests whose script must parse. EXPECT_TRUE is used because an ASSERT macro needs a
// function returning void, so a failed parse is reported with the parser's message and the caller
// still goes on with whatever the Script holds.
Script parseOk(const std::string& text) {
    Script s;
    ScriptError e;
    EXPECT_TRUE(runner::parseScript(text, "t.txt", s, e)) << e.message();
    return s;
}

// The timeline as it plays, written compactly: "frame:kind[finger](x,y)" per action.
std::string timeline(const Script& s) {
    // The cursor is asked for each step in rising order, as a run would do it, so a drag shows up
    // here as the moves it plays and not as its single stored action.
    std::ostringstream out;
    runner::ScriptCursor cursor(s);
    std::vector<ScriptAction> due;
    // The bound includes endPoint because actions may stand on the last step itself: "tap 10 20"
    // ends at 1 and its up is due at 1.
    for (uint64_t step = 0; step <= s.endPoint; ++step) {
        // Emptied before each take, so that an action printed for one step cannot be printed again
        // for the next.
        due.clear();
        cursor.take(step, due);
        for (const ScriptAction& a : due) {
            // Indexed by the enumerator's value, so the order here must match ScriptAction::Kind.
            // A kind added to the enum needs its name at the same place, or the labels shift or
            // the read runs past the array.
            static const char* names[] = {"down", "move", "up", "cancel", "dump", "shot", "bg", "fg", "saved", "drag"};
            out << step << ':' << names[int(a.kind)];
            if (a.isTouch()) out << a.finger << '(' << a.x << ',' << a.y << ')';
            if (a.kind == Kind::Screenshot) out << '(' << a.name << ')';
            if (a.kind == Kind::ImageSaved) out << '(' << (a.saved ? "true" : "false") << ')';
            out << ' ';
        }
    }
    // An action placed after endPoint would never be printed above; this check makes such a
    // leftover fail the test.
    EXPECT_TRUE(cursor.done());
    out << "end " << s.endPoint;
    return out.str();
}

}  // namespace

// Each expected text fixes both the frame and the order within it. A drag of 0.05 s takes 3
// frames: down on 0, a move by one third of the way on each of 1, 2 and 3, and the up on 3 after
// the last move. A tap moves the time on by one frame, so the down of a second tap shares frame 1
// with the up of the first.
TEST(ScriptParser, LaysCommandsOutOnTheFrameTimeline) {
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"tap 10 20", "0:down0(10,20) 1:up0(10,20) end 1"},
        {"wait 0.1\ndown 3 1.5 -2", "6:down3(1.5,-2) end 6"},
        {"hold 5 6 1", "0:down0(5,6) 60:up0(5,6) end 60"},
        {"hold 5 6 0", "0:down0(5,6) 0:up0(5,6) end 0"},
        {"drag 0 0 60 30 0.05", "0:down0(0,0) 1:move0(20,10) 2:move0(40,20) 3:move0(60,30) 3:up0(60,30) end 3"},
        {"drag 1 2 3 4 0", "0:down0(1,2) 0:up0(3,4) end 0"},
        // Touches without a wait between them share a frame, in script order.
        {"down 1 1 1\ndown 2 2 2\nmove 1 3 3\ncancel 2 4 4\nup 1 5 5",
         "0:down1(1,1) 0:down2(2,2) 0:move1(3,3) 0:cancel2(4,4) 0:up1(5,5) end 0"},
        {"frames 3\ndump\nscreenshot a.png\nbackground\nforeground\nimage-saved false\nimage-saved true",
         "3:dump 3:shot(a.png) 3:bg 3:fg 3:saved(false) 3:saved(true) end 3"},
        {"tap 1 1\ntap 2 2", "0:down0(1,1) 1:up0(1,1) 1:down0(2,2) 2:up0(2,2) end 2"},
        {"  # only a comment\n\n\twait 1 # one second\r\ntap 1 2\r\n", "60:down0(1,2) 61:up0(1,2) end 61"},
        {"", "end 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(timeline(parseOk(c.script)), c.expected) << c.script;
}

TEST(ScriptParser, RoundsTimesUpToWholeFrames) {
    struct Case {
        double seconds;
        uint64_t frames;
    } cases[] = {
        {0, 0},    {1.0 / 60.0, 1}, {0.0167, 2}, {0.01, 1},  {0.1, 6},
        {0.5, 30}, {1, 60},         {1.001, 61}, {2.5, 150}, {0.3, 18},
    };
    for (const auto& c : cases) EXPECT_EQ(runner::framesForSeconds(c.seconds), c.frames) << c.seconds;
    // The same rule through the script: "wait 0.3" is 18 frames, not 19 from 0.3 * 60 in binary.
    EXPECT_EQ(parseOk("wait 0.3\nwait 0.7").endPoint, 60u);
}

// The reasons are matched as parts of the message, so a case may give just the words that matter
// to it.
TEST(ScriptParser, ReportsTheFirstFaultWithFileLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"tap 1", "'tap' takes 2 arguments (tap X Y), got 1"},
        {"tap 1 2 3", "'tap' takes 2 arguments"},
        {"wait", "'wait' takes 1 argument (wait S), got 0"},
        {"dump now", "'dump' takes 0 arguments"},
        {"drag 1 2 3 4", "'drag' takes 5 arguments"},
        {"wait abc", "time 'abc' is not a number"},
        {"wait 1s", "time '1s' is not a number"},
        {"wait nan", "is not a number"},
        {"wait inf", "is not a number"},
        {"wait -1", "time must not be negative"},
        {"hold 1 2 -0.5", "time must not be negative"},
        {"wait 100000", "longer than a day"},
        {"frames 1.5", "'1.5' is not a whole number"},
        {"frames -2", "frame count must not be negative"},
        {"tap x 2", "X 'x' is not a number"},
        {"move 0 1 y", "Y 'y' is not a number"},
        {"tap 1e999 2", "is not a number"},
        {"tap 2e7 2", "X '2e7' is out of range"},
        {"down 10 1 1", "finger id must be a whole number from 0 to 9, got '10'"},
        {"up -1 1 1", "finger id must be"},
        {"cancel 1.0 1 1", "finger id must be"},
        {"screenshot ../evil.png", "must not contain a path separator"},
        {"screenshot ..png", "must not contain '..'"},
        {"screenshot sub/a.png", "must not contain a path separator"},
        {"screenshot sub\\a.png", "must not contain a path separator"},
        {"screenshot /tmp/a.png", "must not contain a path separator"},
        {"screenshot a.jpg", "must be a file name ending in .png"},
        {"screenshot .png", "must be a file name ending in .png"},
        {"image-saved yes", "expected true or false, got 'yes'"},
    };
    for (const auto& c : cases) {
        // The faulty line is the third: line numbers count comments and blank lines.
        std::string text = std::string("# scenario\n\n") + c.line + "\nalso-bad\n";
        Script s;
        ScriptError e;
        ASSERT_FALSE(runner::parseScript(text, "bug.txt", s, e)) << c.line;
        EXPECT_EQ(e.line, 3) << c.line;
        // rfind with start position 0 can match only at the very beginning, which makes this a
        // test for the prefix.
        EXPECT_EQ(e.message().rfind("bug.txt:3: ", 0), 0u) << e.message();
        EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.message();
    }
}

// A script costs memory by its lines, not by the time its drags take; lines and scripts
// are bounded, and what an error message repeats is quoted, escaped and cut short.
TEST(ScriptParser, DragsPlayAsTheyGoAndTheInputIsBounded) {
    // The drag covers 86400 * 60 = 5184000 frames. The tap's down stands on that frame and its up
    // one later, which gives the end point checked below.
    Script day = parseOk("drag 0 0 600 0 86400\ntap 5 5");
    EXPECT_EQ(day.actions.size(), 3u);  // the drag, the tap's down and up
    EXPECT_EQ(day.endPoint, 86400u * 60u + 1u);
    runner::ScriptCursor cursor(day);
    std::vector<ScriptAction> due;
    // The stored drag comes out of the cursor as ordinary touches: a down on step 0, then a move
    // on step 1.
    cursor.take(0, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].kind, Kind::Down);
    due.clear();
    cursor.take(1, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].kind, Kind::Move);
    // After one step the finger has gone one 5184000th of the 600 units.
    EXPECT_FLOAT_EQ(due[0].x, 600.0f / (86400 * 60));
    EXPECT_FALSE(cursor.done());
    std::string eightDays;
    for (int i = 0; i < 8; ++i) eightDays += "drag 0 0 1 1 86400\n";
    // These eight drags last over 41 million frames together, yet add one action each.
    EXPECT_EQ(parseOk(eightDays).actions.size(), 8u);

    struct Case {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"wait 1\ntap 1 " + std::string(5000, '9'), 2, "line is longer than 4096 bytes: 'tap 1 999"},
        {"jump\x1b[2J\x07 1", 1, "unknown command 'jump\\x1b[2J\\x07'"},
        {"tap " + std::string(300, 'x') + " 1", 1,
         "X 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'... (300 bytes) is not a number"},
    };
    for (const auto& c : cases) {
        Script s;
        ScriptError e;
        ASSERT_FALSE(runner::parseScript(c.text, "bad.txt", s, e));
        EXPECT_EQ(e.line, c.line);
        // The control bytes must appear as visible text such as \x1b, so a message cannot act on
        // the terminal that prints it.
        EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.message();
        // Holds even for the case whose line is over 5000 bytes long.
        EXPECT_LT(e.message().size(), 200u);
        // Read as unsigned char because plain char may be signed, and a byte from 0x80 up would
        // then count as negative and fail.
        for (unsigned char ch : e.message()) EXPECT_GE(ch, 0x20) << e.message();
    }
    std::string lines;
    while (lines.size() <= runner::kMaxScriptBytes) lines += "wait 0\n";
    Script s;
    ScriptError e;
    ASSERT_FALSE(runner::parseScript(lines, "big.txt", s, e));
    EXPECT_EQ(e.line, int(runner::kMaxScriptBytes / 7) + 1);
    EXPECT_NE(e.message().find("larger than 4194304 bytes"), std::string::npos) << e.message();
}

// The tap's up stands on frame 1, the end point, so 2 frames are needed.
TEST(ScriptParser, NeedsAFrameForTouchesStandingAtTheEnd) {
    // A touch at the end is delivered by one more frame; a dump there runs without one.
    EXPECT_EQ(parseOk("tap 1 1").framesNeeded(), 2u);
    EXPECT_EQ(parseOk("wait 1\ndown 0 1 1\ndump").framesNeeded(), 61u);
    EXPECT_EQ(parseOk("wait 1\ndump").framesNeeded(), 60u);
    // Here the wait moves the end to 1 + 30 = 31, past the up on frame 1, so no extra frame is
    // added.
    EXPECT_EQ(parseOk("tap 1 1\nwait 0.5").framesNeeded(), 31u);
}

// A null script and an empty optional mean that neither was given, and the length is then 600
// frames. With both given the longer one counts: 120 frames of script against 60 or 180 from the
// seconds.
TEST(RunLength, FollowsScriptAndSeconds) {
    Script s = parseOk("wait 2");
    EXPECT_EQ(runner::headlessFrames(nullptr, std::nullopt), 600u);
    EXPECT_EQ(runner::headlessFrames(nullptr, 0.5), 30u);
    EXPECT_EQ(runner::headlessFrames(&s, std::nullopt), 120u);
    EXPECT_EQ(runner::headlessFrames(&s, 1.0), 120u);  // shorter than the script: the script wins
    EXPECT_EQ(runner::headlessFrames(&s, 3.0), 180u);
}

TEST(TourScript, ParsesAndTakesTheTitleScreenshot) {
    std::ifstream in(std::string(TILKO_SOURCE_DIR) + "/scripts/tour.txt");
    ASSERT_TRUE(in) << "scripts/tour.txt is missing";
    std::stringstream text;
    text << in.rdbuf();
    Script s = parseOk(text.str());
    bool title = false;
    // Gathers over all actions, so the screenshot may stand anywhere in the tour.
    for (const auto& a : s.actions) title |= a.action.kind == Kind::Screenshot && a.action.name == "title.png";
    EXPECT_TRUE(title);
}

namespace {
// The list holds the options alone, without a program name in front. Taking it by value lets the
// tests pass a braced list.
bool parseArgs(std::vector<std::string> args, Options& o, std::string& error) {
    return runner::parseOptions(args, o, error);
}
}  // namespace

// Values are given both as a separate argument and after "=", as with --trace. A lone "-" must be
// taken as the value of --script, and the seed is the largest that fits 32 bits; one more is
// refused in the next test.
TEST(CommandLine, ReadsEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(
        parseArgs({"--headless", "--assets", "/a", "--window", "800x600", "--seed", "4294967295", "--script", "-",
                   "--trace=out.jsonl", "--seconds", "2.5", "--screenshots", "shots", "--publisher", "Tilko Kids"},
                  o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.trace, "out.jsonl");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.screenshots, "shots");
    EXPECT_EQ(o.publisher, "Tilko Kids");

    // A fresh object shows the defaults. Seed and seconds must be unset rather than zero, so that
    // a missing option can be told from a given 0.
    Options d;
    ASSERT_TRUE(parseArgs({}, d, error));
    EXPECT_FALSE(d.headless);
    EXPECT_EQ(d.windowWidth, 1024);
    EXPECT_EQ(d.windowHeight, 768);
    EXPECT_FALSE(d.seed);
    EXPECT_FALSE(d.seconds);
    EXPECT_EQ(d.screenshots, ".");
    EXPECT_TRUE(d.script.empty());
    EXPECT_TRUE(d.trace.empty());
}

// Each message must name the option and, where a value is at fault, quote it. An empty value is
// refused in both spellings, as a separate "" and after "=".
TEST(CommandLine, RefusesBadOptionsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--seed"}, "--seed needs"},
        {{"--seed", "-1"}, "--seed: '-1'"},
        {{"--seed", "4294967296"}, "--seed: '4294967296'"},
        {{"--seed", "12abc"}, "--seed: '12abc'"},
        {{"--window", "1024"}, "--window: '1024'"},
        {{"--window", "0x768"}, "--window: '0x768'"},
        {{"--window", "-5x7"}, "--window: '-5x7'"},
        {{"--window", "99999x768"}, "--window: '99999x768'"},
        {{"--seconds", "-1"}, "--seconds: '-1'"},
        {{"--seconds", "soon"}, "--seconds: 'soon'"},
        {{"--seconds", "inf"}, "--seconds: 'inf'"},
        {{"--script", ""}, "--script: ''"},
        {{"--publisher="}, "--publisher: ''"},
        {{"--headless=1"}, "--headless takes no value"},
    };
    for (const auto& c : cases) {
        Options o;
        std::string error;
        // EXPECT rather than ASSERT, so one option wrongly accepted does not keep the remaining
        // cases from running.
        EXPECT_FALSE(parseArgs(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
