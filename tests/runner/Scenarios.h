// The runner's end-to-end tests play the game binary from launch, as QA does. This is what
// they share: the script lines that walk from the title screen to a game's entrance on the
// world map, one run of the binary with its trace read back, and finding nodes in a dump.
//
//   scenario::Trace r = scenario::play(scenario::openFromTitle(scenario::Entrance::Train) +
//                                      "wait 3\ndump\n");
//   const Json* game = scenario::gameLayer(r.dumpScene(0), "FindMissingNumber");
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Script.h"
#include "core/TracingStrokes.h"

namespace scenario {

using Json = nlohmann::ordered_json;

// --- from the title screen to an entrance ------------------------------------------------

/// The entrances the tests open, in the order they stand on the world map.
enum class Entrance {
    TracingHouse,
    CountingHouse,
    BalloonTree,
    BubbleHouse,
    ObjectHouse,
    FishingPier,
    Train,
    Phone,
    Scooter
};

/// Seconds the world map stands before the first touch, unless a test says otherwise: the
/// map's 0.5 s fade and the mascot's 3 s ride-in (the map answers no touch before) are over,
/// and so is the greeting. The map draws from the game's random source while it stands, so
/// another wait meets other draws in the game it opens: a test that was written around a
/// seed's draws keeps the wait it was written with.
constexpr double kMapSettled = 6;

/// How one entrance is reached: the right arrow held, a pause for the world to be still,
/// then a tap on the entrance where it then stands.
struct Way {
    double hold;   // seconds the right arrow (961, 244) is held; 0: it is in view at the start
    double pause;  // seconds after lifting the arrow before the tap
    float x, y;    // the tap, in window points
};

// The right arrow scrolls the world 6 points a frame, 360 a second, so a hold of
// (x - 512) / 360 s brings a piece at world x (its slot in the world map's table) to the
// middle of the screen, where the squeezed map layer shows it at about 512 as well; the tap
// is a point of the entrance's picture where a dump of the map shows it then. The counting
// house (world x 2541.9), the bubble house (4741.5), the object house (5393.4), the train (7971.1) and the phone
// (9508.3) are held exactly that; the balloon tree (3548.1, 8.43 s) a little shorter and
// tapped right of the middle; the pond (6846.9, 17.60 s) so that its pier stands at the
// tap; the scooter (10898.3) longer than the world's right end lets the arrow scroll
// (about 28.3 s), where it stands right of the middle.
inline Way wayTo(Entrance e) {
    switch (e) {
        case Entrance::TracingHouse:
            return {0, 0, 702, 300};
        case Entrance::CountingHouse:
            return {5.64, 0.3, 512, 280};
        case Entrance::BalloonTree:
            return {8.4, 0.3, 522, 200};
        case Entrance::BubbleHouse:
            return {11.75, 0.3, 511, 310};
        case Entrance::ObjectHouse:
            return {13.56, 0.3, 560, 230};
        case Entrance::FishingPier:
            return {17.5, 0.3, 590, 180};
        case Entrance::Train:
            return {20.72, 0.3, 520, 370};
        case Entrance::Phone:
            return {24.99, 0.3, 509, 320};
        case Entrance::Scooter:
            return {29, 0.5, 750, 153};
    }
    return {};
}

/// Script lines from launch to the tap on `e`: a second of the title screen, its play
/// button (516, 162), `mapSeconds` on the map, the way to the entrance. The entrance says
/// its title and opens its game 1.5 s after the tap (the scooter 2 s) through a 0.5 s fade;
/// what follows the tap is the test's own.
inline std::string openFromTitle(Entrance e, double mapSeconds = kMapSettled) {
    const Way w = wayTo(e);
    std::ostringstream s;
    s << "wait 1\ntap 516 162\nwait " << mapSeconds << "\n";
    if (w.hold > 0) s << "hold 961 244 " << w.hold << "\nwait " << w.pause << "\n";
    s << "tap " << w.x << " " << w.y << "\n";
    return s.str();
}

/// The frames a script's lines take (the point after its last command).
inline long scriptFrames(const std::string& lines) {
    runner::Script script;
    runner::ScriptError error;
    EXPECT_TRUE(runner::parseScript(lines, "lines", script, error)) << error.message();
    return long(script.endPoint);
}

/// The command lines of a script, without comments, blank lines and outer blanks.
inline std::vector<std::string> commandLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        size_t first = line.find_first_not_of(" \t\r"), last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) out.push_back(line.substr(first, last - first + 1));
    }
    return out;
}

/// The committed scenario tests/runner/`name`, which opens `e` from the title the way
/// openFromTitle() does: it stays a whole script, to be played by hand as well, and one
/// that walks another way (or is missing) fails the test.
inline std::string readScenario(const std::string& name, Entrance e) {
    std::ifstream in(std::string(TILKO_SOURCE_DIR) + "/tests/runner/" + name);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = commandLines(text.str()), way = commandLines(openFromTitle(e));
    EXPECT_TRUE(lines.size() >= way.size() && std::equal(way.begin(), way.end(), lines.begin()))
        << name << " does not open its game the way openFromTitle() does";
    return text.str();
}

// --- writing a script ----------------------------------------------------------------------

/// Writes a scenario and knows the frame each of its commands stands in; knows the tracing
/// game's strokes (from the game's own hint paths), its close control and its picker.
class Writer {
public:
    void wait(double s) {
        text << "wait " << s << "\n";
        frame += long(std::ceil(s * 60 - 1e-6));
    }
    void frames(long n) {
        text << "frames " << n << "\n";
        frame += n;
    }
    void touch(const char* what, eng::Vec2 p, int finger = 0) {
        text << what << " " << finger << " " << p.x << " " << p.y << "\n";
    }
    void tap(eng::Vec2 p) {
        touch("down", p);
        frames(1);
        touch("up", p);
        frames(1);
    }
    void line(const std::string& command) { text << command << "\n"; }
    /// Whole script lines, with the frames they take.
    void lines(const std::string& script) {
        text << script;
        frame += scriptFrames(script);
    }
    /// A finger along stroke s of n, kStep points a frame; lifted at the end unless told not to.
    void trace(int n, int s, bool lift = true) {
        std::vector<eng::Vec2> path = tracing::hintPath(n, s);
        float length = tracing::pathLength(path);
        touch("down", path.front());
        frames(1);
        for (float along = 4; along < length; along += 4) {
            touch("move", tracing::pointAlong(path, along));
            frames(1);
        }
        touch("move", path.back());
        frames(1);
        if (lift) {
            touch("up", path.back());
            frames(1);
        }
    }
    void traceAll(int n) {
        for (int s = 1; s <= tracing::strokeCount[n]; ++s) trace(n, s);
    }
    /// The close button dragged onto its target by `finger` (every game squeezes the control
    /// with everything else, so the button shows at x 962.5 and the target at 61.5), in 31
    /// frames; dropped there unless told not to (then drop() lets go).
    void close(int finger = 1, bool lift = true) {
        touch("down", {962, 693}, finger);
        frames(1);
        for (float x = 930; x >= 60; x -= 30) {
            touch("move", {x, 693}, finger);
            frames(1);
        }
        if (lift) drop(finger);
    }
    /// Lets the close button go on its target.
    void drop(int finger = 1) {
        touch("up", {60, 693}, finger);
        frames(1);
    }
    /// Back to the picker through the close control, and tile k once the picker is in.
    void closeAndPick(int k) {
        close();
        wait(1.5);
        tap(tile(k));
    }
    /// Where picker tile k shows (the picker's layer is squeezed to 0.85 about its middle).
    static eng::Vec2 tile(int k) {
        const float xs[5] = {281.064f, 396.532f, 512, 627.468f, 742.936f};
        const float ys[4] = {508.5f, 395.5f, 282.5f, 169.5f};
        return {512 + 0.85f * (xs[(k - 1) % 5] - 512), ys[(k - 1) / 5]};
    }

    std::ostringstream text;
    long frame = 0;
};

// --- one run of the game binary ------------------------------------------------------------

constexpr long long kEnd = LLONG_MAX;

/// What one run wrote: its exit status, the trace's bytes and its events in order.
struct Trace {
    int status = -1;
    std::string bytes;
    std::vector<Json> events;
    std::string errors;  // what the game wrote to standard error

    /// Events of kind `ev` in the frames [from, to).
    std::vector<Json> of(const std::string& ev, long long from = 0, long long to = kEnd) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e["ev"] == ev && e["frame"] >= from && e["frame"] < to) out.push_back(e);
        return out;
    }
    /// Effects from frame `from` on whose file `match` accepts.
    std::vector<Json> effects(const std::function<bool(const std::string&)>& match, long long from = 0) const {
        std::vector<Json> out;
        for (const Json& e : of("effect", from))
            if (match(e["file"].get<std::string>())) out.push_back(e);
        return out;
    }
    /// Files of the effects in the frames [from, to).
    std::vector<std::string> effectFiles(long long from = 0, long long to = kEnd) const {
        return texts("effect", "file", from, to);
    }
    /// Texts of the log lines in the frames [from, to).
    std::vector<std::string> logTexts(long long from = 0, long long to = kEnd) const {
        return texts("log", "text", from, to);
    }
    /// The text field `field` of the events of kind `ev` in the frames [from, to).
    std::vector<std::string> texts(const std::string& ev, const std::string& field, long long from,
                                   long long to) const {
        std::vector<std::string> out;
        for (const Json& e : of(ev, from, to)) out.push_back(e[field]);
        return out;
    }
    /// Frames of the log lines that read `text`, in the frames [from, to).
    std::vector<long long> logFrames(const std::string& text, long long from = 0, long long to = kEnd) const {
        std::vector<long long> out;
        for (const Json& e : of("log", from, to))
            if (e["text"] == text) out.push_back(e["frame"]);
        return out;
    }
    /// The name of the last scene that started ("" before any).
    std::string lastScene() const {
        std::string name;
        for (const Json& e : events)
            if (e["ev"] == "scene") name = e["name"];
        return name;
    }
    /// The scene tree of dump `i` (throws when there are fewer dumps).
    const Json& dumpScene(size_t i) const {
        size_t k = 0;
        for (const Json& e : events)
            if (e["ev"] == "dump" && k++ == i) return e["scene"];
        throw std::out_of_range("the trace has no dump " + std::to_string(i));
    }
};

/// Matches for Trace::effects(): a clip by its file name, or by how its name starts.
inline std::function<bool(const std::string&)> named(std::string file) {
    return [file](const std::string& f) { return f == file; };
}
inline std::function<bool(const std::string&)> startingWith(std::string prefix) {
    return [prefix](const std::string& f) { return f.rfind(prefix, 0) == 0; };
}

/// Whether a clip says a number alone: "7.mp3", "20.mp3".
inline bool isNumberClip(const std::string& file) {
    size_t digits = file.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos && file.substr(digits) == ".mp3";
}

/// The frames of trace events, in their order.
inline std::vector<long long> framesOf(const std::vector<Json>& events) {
    std::vector<long long> out;
    for (const Json& e : events) out.push_back(e["frame"]);
    return out;
}

/// Plays `script` headless with `seed` on the generated pack (or the pack in `assets`), in a
/// folder of its own (the script, the trace, the screenshots), removed afterwards; the game's
/// process gets `environment` too (VAR=value ...). A run that does not end with status 0
/// fails the test, with what the game said.
inline Trace play(const std::string& script, unsigned seed = 7, const std::string& assets = "",
                  const std::string& environment = "") {
    namespace fs = std::filesystem;
    Trace r;
    char folder[] = "/tmp/tilko-scenario-XXXXXX";
    if (!::mkdtemp(folder)) {
        ADD_FAILURE() << "no folder for the run";
        return r;
    }
    const fs::path dir = folder, file = dir / "scenario.txt", trace = dir / "trace.jsonl", err = dir / "stderr.txt";
    std::ofstream(file) << script;
    const std::string command = environment + " SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + TILKO_BINARY +
                                "' --headless --seed " + std::to_string(seed) +
                                (assets.empty() ? std::string() : " --assets '" + assets + "'") + " --script '" +
                                file.string() + "' --trace '" + trace.string() + "' --screenshots '" +
                                (dir / "shots").string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        r.bytes += line + "\n";
        r.events.push_back(Json::parse(line));
    }
    std::ifstream e(err);
    r.errors.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << "the run with seed " << seed << " failed: " << r.errors;
    return r;
}

/// Plays the committed scenario tests/runner/`name` (see readScenario()).
inline Trace playFile(const std::string& name, Entrance e, unsigned seed = 7) {
    return play(readScenario(name, e), seed);
}

// --- reading a dump ------------------------------------------------------------------------

/// The first node of a dumped tree, depth first from the node itself, that `match` accepts.
inline const Json* findNode(const Json& node, const std::function<bool(const Json&)>& match) {
    if (match(node)) return &node;
    for (const Json& c : node["children"])
        if (const Json* found = findNode(c, match)) return found;
    return nullptr;
}

/// Every node of a dumped tree, depth first, that `match` accepts.
inline std::vector<const Json*> findNodes(const Json& node, const std::function<bool(const Json&)>& match) {
    std::vector<const Json*> out;
    std::function<void(const Json&)> walk = [&](const Json& n) {
        if (match(n)) out.push_back(&n);
        for (const Json& c : n["children"]) walk(c);
    };
    walk(node);
    return out;
}

/// Whether a node shows a picture whose file name starts with `prefix`.
inline bool hasTexture(const Json& node, const std::string& prefix) {
    return node.contains("texture") && node["texture"].get<std::string>().rfind(prefix, 0) == 0;
}

/// The game's layer of class `cls` in a dumped scene tree.
inline const Json* gameLayer(const Json& scene, const std::string& cls) {
    return findNode(scene, [&](const Json& n) { return n.value("class", "") == cls; });
}

}  // namespace scenario
