// Leaving a screen, played by the game binary as QA replays a bug report: number tracing left
// through the close control right after next, right after a stroke's praise is due and right
// after a finished number's last lift; the parents' button held again while the corner is on
// its way. Each run's trace shows the next screen and nothing more of the one that was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "core/ClipDurations.h"

using Json = scenario::Json;
using eng::Vec2;
using scenario::Writer;

namespace {

bool isPraise(const std::string& file) {
    for (int i = 1; i <= 19; ++i)
        if (file == kAppreciationClips[i]) return true;
    return false;
}

/// Everything the tracing game says on its own once a number is traced: the stroke and final
/// praise, the happy animation's sounds, the numbers' names.
bool isTracingVoice(const std::string& file) {
    return isPraise(file) || file == "happy_6.mp3" || file == "happy_7.mp3" || scenario::isNumberClip(file);
}

/// From the title to tracing number n (picker tile n) with its introduction over.
Writer toTracing(int n) {
    Writer s;
    s.lines(scenario::openFromTitle(scenario::Entrance::TracingHouse, 3.6));
    s.wait(2.5);
    s.tap(Writer::tile(n));
    s.wait(4.5);
    return s;
}

/// The scenes that started from frame `from` on.
std::vector<std::string> scenesFrom(const scenario::Trace& r, long from) {
    std::vector<std::string> out;
    for (const Json& e : r.of("scene", from)) out.push_back(e["name"]);
    return out;
}

}  // namespace

// On number 3, next and then the close control within next's 0.6 s: the picker, and never the
// tracing scene for 4 that next had on its way. One finger after the other, and two fingers
// (the close button held on its target while next is tapped, dropped 10 to 34 frames later).
TEST(LeaveScenario, TracingNextThenTheCloseControlEndsInThePicker) {
    for (int drop : {-1, 10, 16, 22, 28, 34}) {
        SCOPED_TRACE(drop);
        Writer s = toTracing(3);
        s.traceAll(3);
        s.wait(2.5);  // next shows 2 s after the number is done
        long next;
        if (drop < 0) {
            next = s.frame;
            s.tap({931, 73});
            s.close();  // 32 frames: dropped before next's redirect is due
        } else {
            s.close(1, false);
            next = s.frame;
            s.tap({931, 73});
            s.frames(drop - 2);
            s.drop(1);
        }
        s.wait(2);
        scenario::Trace r = scenario::play(s.text.str());
        EXPECT_EQ(scenesFrom(r, next), std::vector<std::string>{"SelectLetterCapital"});
        EXPECT_TRUE(r.effects(scenario::named("4.mp3"), next).empty());
    }
}

// The close control dropped 2 frames after stroke 1 of number 1 ends, 4 frames before its
// praise is due (the stroke's praise comes 0.1 s after its last piece): the picker says its
// own introduction and no praise follows.
TEST(LeaveScenario, TracingStrokePraiseStaysWithTheLeftScreen) {
    // Stroke 1 traced with the close button held on its target; `dropAt` >= 0 lets it go in
    // that frame of the stroke's moves.
    auto script = [](long dropAt, long* dropped) {
        Writer s = toTracing(1);
        s.close(1, false);
        std::vector<Vec2> path = tracing::hintPath(1, 1);
        const float length = tracing::pathLength(path);
        s.touch("down", path.front());
        s.frames(1);
        for (float along = 4;; along += 4) {
            s.touch("move", along < length ? tracing::pointAlong(path, along) : path.back());
            if (s.frame == dropAt) *dropped = s.frame, s.touch("up", {60, 693}, 1);
            s.frames(1);
            if (along >= length) break;
        }
        s.frames(10);
        if (dropAt >= s.frame) *dropped = s.frame, s.drop(1);
        s.touch("up", path.back());
        s.wait(3);
        return s.text.str();
    };
    long unused = 0;
    scenario::Trace stay = scenario::play(script(1L << 30, &unused));
    auto praise = stay.effects(isPraise);
    ASSERT_EQ(praise.size(), 1u) << "without the leave the stroke is praised";
    long dropped = -1;
    scenario::Trace r = scenario::play(script(long(praise[0]["frame"]) - 4, &dropped));
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(scenesFrom(r, dropped), std::vector<std::string>{"SelectLetterCapital"});
    EXPECT_TRUE(r.effects(isPraise, dropped).empty());
}

// The close control dropped about 1 s after the last lift of a finished 1, before its happy
// animation (1.5 s after the lift) says "happy_6.mp3" or "happy_7.mp3": over several seeds
// nothing of the tracing game is said over the picker.
TEST(LeaveScenario, TracingHappySoundStaysWithTheLeftScreen) {
    int happyWithoutLeave = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Writer s = toTracing(1);
        s.traceAll(1);
        const long lifted = s.frame;
        s.frames(60 - 32);
        s.close();
        const long left = s.frame - 1;
        s.wait(3);
        scenario::Trace r = scenario::play(s.text.str(), seed);
        EXPECT_EQ(scenesFrom(r, lifted), std::vector<std::string>{"SelectLetterCapital"});
        for (const Json& e : r.effects(isTracingVoice, left)) ADD_FAILURE() << e.dump();
        Writer stay = toTracing(1);
        stay.traceAll(1);
        stay.wait(3);
        scenario::Trace kept = scenario::play(stay.text.str(), seed);
        happyWithoutLeave += int(kept.effects(scenario::startingWith("happy_"), lifted).size());
    }
    EXPECT_GT(happyWithoutLeave, 0) << "no seed reached a happy sound: the case shows nothing";
}

// The parents' gate answered, then the parents' button held again 0.2 to 0.45 s later, while
// the corner is on its way: 3 s later there is one corner and no gate, and one tap on its
// home button leaves the title screen free again.
TEST(LeaveScenario, ParentsButtonHeldWhileTheCornerComesOpensNoSecondGate) {
    // The gate's keypad on screen: the title screen squeezes it to 0.85 about the middle.
    auto key = [](int k) {
        const float x[13] = {0, 346, 456, 566, 346, 456, 566, 346, 456, 566, 677.783f, 677.783f, 677.783f};
        const float y[13] = {0, 218, 218, 218, 318, 318, 318, 418, 418, 418, 318, 418, 218};
        return Vec2(512 + 0.85f * (x[k] - 512), y[k]);
    };
    const Vec2 parents(512 + 0.85f * (52.784f - 88 - 512), 740);
    const std::string hold = "down 0 " + std::to_string(parents.x) + " 740\nwait 3.05\nup 0 " +
                             std::to_string(parents.x) + " 740\nwait 0.2\n";
    scenario::Trace probe = scenario::play("wait 1\n" + hold);
    int answer = -1;
    for (const std::string& text : probe.logTexts())
        if (text.rfind("CorrctAns = ", 0) == 0) answer = std::atoi(text.c_str() + 12);
    ASSERT_GT(answer, 0) << "the gate did not open";
    for (double again : {0.2, 0.3, 0.45}) {
        SCOPED_TRACE(again);
        Writer s;
        s.lines("wait 1\n" + hold);
        for (char c : std::to_string(answer)) s.tap(key(c == '0' ? 10 : c - '0'));
        s.tap(key(12));  // enter: right
        s.wait(again - 1.0 / 60);
        s.lines(hold);
        s.wait(3);
        s.line("dump");
        s.tap({512, 141.044f});  // the corner's home button
        s.wait(1);
        s.line("dump");
        scenario::Trace r = scenario::play(s.text.str());
        for (size_t d = 0; d < 2; ++d) {
            const Json& scene = r.dumpScene(d);
            auto gates = scenario::findNodes(scene, [](const Json& n) { return n.value("class", "") == "PopUpScene"; });
            auto corners =
                scenario::findNodes(scene, [](const Json& n) { return n.value("class", "") == "SoundSetting"; });
            EXPECT_EQ(gates.size(), 0u) << d;
            EXPECT_EQ(corners.size(), d == 0 ? 1u : 0u) << d;
        }
        EXPECT_EQ(r.of("dump")[1]["globals"]["isParentScene"], false);
    }
}

// Object counting's first puzzle solved as tests/runner/object_puzzles.txt solves it, then
// next and home pressed by two fingers in one frame once the overlay is in: one press sound,
// one scene change (next, whose finger came first).
TEST(LeaveScenario, ObjectCountingNextAndHomeInOneFrameChangeTheSceneOnce) {
    const std::string puzzles = scenario::readScenario("object_puzzles.txt", scenario::Entrance::ObjectHouse);
    const size_t solved = puzzles.find("wait 3.3\n");
    ASSERT_NE(solved, std::string::npos);
    const std::string script =
        puzzles.substr(0, solved) + "wait 3.3\ndump\n" +
        "down 0 430.4 340\ndown 1 598.7 340\nframes 1\nup 0 430.4 340\nup 1 598.7 340\nwait 1.5\n";
    scenario::Trace r = scenario::play(script);
    const long pressed = r.of("dump").back()["frame"];
    EXPECT_EQ(r.effects(scenario::named("btn.mp3"), pressed).size(), 1u);
    EXPECT_EQ(scenesFrom(r, pressed), std::vector<std::string>{"ObjectCountingScene"});
}
