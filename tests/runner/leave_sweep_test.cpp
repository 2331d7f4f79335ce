// Leaving is final, on every screen and by every way out: a scenario is played twice in this
// process, once as the game plays it and once with every screen that asks for the next scene
// ended right there (its exit and cleanup, as when a scene is over). The two traces must be
// the same bytes: after a leave only the fade and the next scene's own events follow, nothing
// of the screen that was left.
//
// The scenarios take each way out at many moments: the close control of each of the nine
// games every few frames from the game's start (with a tap somewhere in the game before it,
// so that moments after a right or a wrong answer come up), the pickers' back button and
// tiles, the world map's entrance, and number tracing's next, back and close control right
// after a stroke's praise, after the last lift and after next; then the committed scripts
// (the tour and the scenario scripts), which leave through the games' own buttons.
#include <eng/Director.h>
#include <eng/Layer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "Scenarios.h"
#include "TestSupport.h"
#include "core/GameState.h"

namespace fs = std::filesystem;
using eng::Vec2;
using scenario::Entrance;
using scenario::Writer;

namespace {

/// Plays `script` headless with `seed` on the generated pack in this process and returns the
/// trace's bytes; with `endAtRequest` every scene that asks for the next one ends at once.
std::string playHere(const std::string& script, unsigned seed, bool endAtRequest) {
    char folder[] = "/tmp/tilko-leave-XXXXXX";
    if (!::mkdtemp(folder)) {
        ADD_FAILURE() << "no folder for the run";
        return "";
    }
    const fs::path dir = folder;
    std::ofstream(dir / "scenario.txt") << script;
    runner::Options o;
    o.headless = true;
    o.seed = seed;
    o.script = (dir / "scenario.txt").string();
    o.trace = (dir / "trace.jsonl").string();
    o.screenshots = dir.string();
    resetGameState();
    if (endAtRequest)
        eng::Director::getInstance()->setSceneRequestObserver([](eng::Scene* outgoing, eng::Scene*) {
            if (outgoing->isRunning()) {
                outgoing->onExitTransitionDidStart();
                outgoing->onExit();
            }
            outgoing->cleanup();
        });
    EXPECT_EQ(runner::run(o), 0);
    std::string trace = testing_support::readFile(dir / "trace.jsonl");
    fs::remove_all(dir);
    return trace;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Sweep {
    std::string name;
    std::string script;
    int leaves;  // how many ways out the scenario takes (at least)
};

void PrintTo(const Sweep& s, std::ostream* os) { *os << s.name; }

/// A point of the game area for moment i (spread over the screen, never on the close control).
Vec2 somewhere(int i) {
    const unsigned h = unsigned(i) * 2654435761u;
    return {float(120 + h % 760), float(90 + (h >> 10) % 520)};
}

// --- the scenarios -----------------------------------------------------------------------

/// Seconds from the tap on an entrance to its game running (the title, the fade).
double opening(Entrance e) { return e == Entrance::Scooter ? 2.6 : 2.1; }

/// The close control of the game behind `e`, taken `moments` times: at 0, 7, 14 ... frames
/// after the game's start, each time after a tap in the game half-way there; the game is
/// opened again from the map (or from its picker's tile 3) after each leave.
Sweep closeSweep(const char* name, Entrance e, int moments) {
    const bool picker = e == Entrance::TracingHouse || e == Entrance::CountingHouse;
    Writer s;
    s.lines(scenario::openFromTitle(e));
    const Vec2 entrance{scenario::wayTo(e).x, scenario::wayTo(e).y};
    s.wait(opening(e));
    if (picker) s.wait(1.0), s.tap(Writer::tile(3)), s.wait(0.6);
    for (int i = 0; i < moments; ++i) {
        const long frames = 7L * i;
        s.frames(frames / 2);
        s.tap(somewhere(i));
        s.frames(frames - frames / 2);
        s.close();
        if (picker) {
            s.wait(1.5);
            s.tap(Writer::tile(3));
            s.wait(0.6);
        } else {
            s.wait(4.0);  // the map's fade and its mascot's ride-in
            s.tap(entrance);
            s.wait(opening(e));
        }
    }
    return {name, s.text.str(), moments};
}

/// Number tracing played: 1 and 7 traced with the close control dropped 0 to 12 frames after
/// a stroke's end (its praise comes 6 frames after), after the last lift (the final praise and
/// the happy animation come within 2 s) and after next (its redirect comes 0.6 s after),
/// with next and back together, and next, then back.
Sweep tracingSweep() {
    Writer s;
    s.lines(scenario::openFromTitle(Entrance::TracingHouse, 3.6));
    s.wait(2.5);
    int leaves = 0;
    auto pick = [&](int k) {
        s.tap(Writer::tile(k));
        s.wait(4.5);  // the full introduction
    };
    // After a stroke's end: the close button waits on its target, dropped d frames after.
    for (int d = 0; d <= 12; d += 2) {
        pick(1);
        s.close(1, false);
        s.trace(1, 1, false);
        s.frames(d);
        s.drop(1);
        s.touch("up", tracing::hintPath(1, 1).back());
        s.wait(1.5);
        ++leaves;
    }
    // After the last lift of a finished number.
    for (int d = 0; d <= 150; d += 15) {
        pick(1);
        s.traceAll(1);
        s.frames(d);
        s.close();
        s.wait(1.5);
        ++leaves;
    }
    // Next, and the close control dropped d frames after it (two fingers).
    for (int d = 0; d <= 40; d += 4) {
        pick(7);
        s.traceAll(7);
        s.wait(2.5);  // next and back show 2 s after the number is done
        s.close(1, false);
        s.tap({931, 73});
        s.frames(d);
        s.drop(1);
        s.wait(1.5);
        ++leaves;
    }
    // Next and back in one frame, then next and back 10 frames apart.
    for (int apart : {0, 10}) {
        pick(7);
        s.traceAll(7);
        s.wait(2.5);
        s.touch("down", {931, 73}, 0);
        s.frames(apart);
        s.touch("down", {92, 73}, 2);
        s.frames(1);
        s.touch("up", {931, 73}, 0);
        s.touch("up", {92, 73}, 2);
        s.wait(1.5);
        s.close();  // from the number next or back opened, to the picker
        s.wait(1.5);
        leaves += 2;
    }
    return {"tracing_played", s.text.str(), leaves};
}

/// A picker's ways out: back alone at many moments of its introduction, a tile and back
/// d frames apart, two tiles in one frame. The tracing picker opens its game 0.5 s after the
/// tap, the counting picker at once.
Sweep pickerSweep(const char* name, Entrance e, Vec2 back) {
    Writer s;
    s.lines(scenario::openFromTitle(e));
    const Vec2 entrance{scenario::wayTo(e).x, scenario::wayTo(e).y};
    s.wait(opening(e));
    int leaves = 0;
    auto again = [&] {
        s.wait(4.0);
        s.tap(entrance);
        s.wait(opening(e));
    };
    for (int i = 0; i < 12; ++i) {  // back, 0 to 4.4 s into the picker
        s.frames(24L * i);
        s.tap(back);
        again();
        ++leaves;
    }
    for (int d = 0; d <= 36; d += 6) {  // a tile, then back d frames later
        s.wait(0.6);
        s.touch("down", Writer::tile(1 + d / 6), 0);
        s.frames(d);
        s.touch("down", back, 2);
        s.frames(1);
        s.touch("up", Writer::tile(1 + d / 6), 0);
        s.touch("up", back, 2);
        s.wait(1.5);
        s.close();  // from the game (if the tile won) back to the picker, else nothing
        s.wait(1.5);
        s.tap(back);  // and from the picker to the map
        again();
        ++leaves;
    }
    // Two tiles in one frame.
    s.wait(0.6);
    s.touch("down", Writer::tile(4), 0);
    s.touch("down", Writer::tile(9), 2);
    s.frames(1);
    s.touch("up", Writer::tile(4), 0);
    s.touch("up", Writer::tile(9), 2);
    s.wait(2.0);
    return {name, s.text.str(), leaves + 1};
}

/// The world map's tracing house tapped at many moments of the map (from the end of the
/// mascot's ride-in, before which the map takes no touch, on), and the picker's back button
/// to come back.
Sweep mapSweep() {
    Writer s;
    s.lines("wait 1\ntap 516 162\n");
    for (int i = 0; i < 16; ++i) {
        s.wait(3.5);
        s.frames(11L * i);
        s.tap({702, 300});
        s.wait(2.6);
        s.tap({68, 64});  // the picker's back button
    }
    return {"world_map_entrance", s.text.str(), 32};
}

Sweep fromFile(const char* name, const std::string& file) {
    return {name, testing_support::readFile(fs::path(TILKO_SOURCE_DIR) / file), 2};
}

std::vector<Sweep> sweeps() {
    return {
        closeSweep("close_tracing", Entrance::TracingHouse, 40),
        closeSweep("close_counting", Entrance::CountingHouse, 40),
        closeSweep("close_balloons", Entrance::BalloonTree, 40),
        closeSweep("close_bubbles", Entrance::BubbleHouse, 40),
        closeSweep("close_objects", Entrance::ObjectHouse, 40),
        closeSweep("close_fishing", Entrance::FishingPier, 40),
        closeSweep("close_train", Entrance::Train, 40),
        closeSweep("close_cards", Entrance::Phone, 40),
        closeSweep("close_scooter", Entrance::Scooter, 40),
        tracingSweep(),
        pickerSweep("tracing_picker", Entrance::TracingHouse, {68.2f, 64.4f}),
        pickerSweep("counting_picker", Entrance::CountingHouse, {65.8f, 73}),
        mapSweep(),
        fromFile("tour", "scripts/tour.txt"),
        fromFile("object_puzzles", "tests/runner/object_puzzles.txt"),
        fromFile("scooter_ride", "tests/runner/scooter_ride.txt"),
        fromFile("scooter_ride_leave", "tests/runner/scooter_ride_leave.txt"),
    };
}

class LeaveSweep : public ::testing::TestWithParam<Sweep> {};

}  // namespace

TEST_P(LeaveSweep, NothingOfALeftScreenFollowsItsLeave) {
    const Sweep& sweep = GetParam();
    const std::string played = playHere(sweep.script, 7, false);
    const std::string ended = playHere(sweep.script, 7, true);
    const std::vector<std::string> a = linesOf(played), b = linesOf(ended);
    size_t scenes = 0;
    for (const std::string& line : a) scenes += line.find("\"ev\":\"scene\"") != std::string::npos;
    EXPECT_GT(scenes, size_t(sweep.leaves)) << "the scenario left fewer screens than it means to";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i < a.size() || i < b.size())
        ADD_FAILURE() << sweep.name << ": line " << i + 1 << " differs from a run whose left screens end at once\n"
                      << "  played:              " << (i < a.size() ? a[i].substr(0, 300) : "(end)") << "\n"
                      << "  left screens ended:  " << (i < b.size() ? b[i].substr(0, 300) : "(end)");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, LeaveSweep, ::testing::ValuesIn(sweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return info.param.name; });
