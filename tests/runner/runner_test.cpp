// The scenario runner: the script player against a real director, and the game binary
// run as a subprocess the way QA runs it (exit status, trace lines, dump, screenshots).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ScriptPlayer.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using Json = nlohmann::ordered_json;

// --- the script player in this process ------------------------------------------------

namespace {

// One touch as the probe's listener got it. `frame` is the director's running total, not a script
// frame, so a test must subtract the total it read before playing to get a number it can compare.
struct Received {
    std::string phase;
    int id;
    eng::Vec2 gl;
    uint64_t frame;
};

// A layer that claims every touch and records what arrives, in GL points.
class TouchProbe : public eng::Layer {
public:
    ENG_CREATE_FUNC(TouchProbe)
    bool init() override {
        if (!eng::Layer::init()) return false;
        auto* l = eng::EventListenerTouchOneByOne::create();
        // `record` returns nothing, so the comma expression supplies the `true` that claims the
        // touch.
        l->onTouchBegan = [this](eng::Touch* t) { return record("began", t), true; };
        l->onTouchMoved = [this](eng::Touch* t) { record("moved", t); };
        l->onTouchEnded = [this](eng::Touch* t) { record("ended", t); };
        l->onTouchCancelled = [this](eng::Touch* t) { record("cancelled", t); };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
        return true;
    }
    // Runs inside the listener callback, so position and frame are those of the moment of
    // delivery. This lets a test tell a touch sent before a frame from one sent after it.
    void record(const char* phase, eng::Touch* t) {
        got.push_back({phase, t->getId(), t->getLocation(), eng::Director::getInstance()->getTotalFrames()});
    }
    std::vector<Received> got;
};

// Plays scripts against the engine in this process, with no subprocess. A test parses a text,
// builds a player from it and drives it with `play`, or calls `runActionsAt` itself when it needs
// to see a step fail.
class ScriptPlayerTest : public testing_support::EngineTest {
protected:
    // A parse error marks the test as failed but does not stop it, and whatever was parsed is
    // still returned. The name play.txt is the one that later error messages carry, as the failed
    // screenshot test checks.
    runner::Script parse(const std::string& text) {
        runner::Script s;
        runner::ScriptError e;
        EXPECT_TRUE(runner::parseScript(text, "play.txt", s, e)) << e.message();
        return s;
    }
    // The runner's headless loop: the actions of a point, then its frame.
    void play(runner::ScriptPlayer& player) {
        std::string error;
        // The loop visits one more point than it runs frames: with 2 frames needed, actions run at
        // steps 0, 1 and 2 and the break comes before a third frame. Without that last visit,
        // commands after the final wait would never run. A failed ASSERT leaves only this helper,
        // not the test that called it.
        uint64_t end = player.script().framesNeeded();
        for (uint64_t step = 0;; ++step) {
            ASSERT_TRUE(player.runActionsAt(step, error)) << error;
            if (step >= end) break;
            frames(1);
        }
    }
};

}  // namespace

TEST_F(ScriptPlayerTest, DeliversTouchesInWindowPointsThroughTheDevicePath) {
    // A 512 x 384 window over the 1024 x 768 design: window point (256, 192) is the
    // middle of the screen, design point (512, 384).
    eng::Director::getInstance()->getOpenGLView()->setFrameSize(eng::Size(512, 384));
    eng::Scene* scene = eng::Scene::create();
    auto* probe = TouchProbe::create();
    scene->addChild(probe);
    runScene(scene);

    runner::ScriptPlayer player(parse("down 0 256 192\n"
                                      "move 0 128 96\n"
                                      "down 1 0 384\n"
                                      "frames 1\n"
                                      "up 0 512 0\n"
                                      "cancel 1 10 10\n"),
                                {});
    uint64_t start = eng::Director::getInstance()->getTotalFrames();
    play(player);

    struct Want {
        const char* phase;
        int id;
        float x, y;
        uint64_t frame;
    } want[] = {
        {"began", 0, 512, 384, 0}, {"moved", 0, 256, 192, 0},   {"began", 1, 0, 768, 0},
        {"ended", 0, 1024, 0, 1},  {"cancelled", 1, 20, 20, 1},
    };
    ASSERT_EQ(probe->got.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const Received& r = probe->got[i];
        EXPECT_EQ(r.phase, want[i].phase) << i;
        EXPECT_EQ(r.id, want[i].id) << i;
        EXPECT_NEAR(r.gl.x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(r.gl.y, want[i].y, 1e-3) << i;
        EXPECT_EQ(r.frame - start, want[i].frame) << i;
    }
}

TEST_F(ScriptPlayerTest, RunsCommandsOfAPointInOrderBeforeItsFrame) {
    runScene(eng::Scene::create());
    uint64_t start = eng::Director::getInstance()->getTotalFrames();
    std::vector<std::string> calls;
    // Stamps each hook call with the frames run since the start, so a single list of strings
    // checks both the order of the calls and their timing.
    auto note = [&](const std::string& what) {
        calls.push_back(what + "@" + std::to_string(eng::Director::getInstance()->getTotalFrames() - start));
    };
    runner::ScriptPlayer::Hooks hooks;
    hooks.background = [&] { note("background"); };
    hooks.foreground = [&] { note("foreground"); };
    hooks.imageSaved = [&](bool saved) { note(saved ? "saved" : "not-saved"); };
    hooks.screenshot = [&](const std::string& name, std::string&) { return note(name), true; };
    // `frames 2` puts the next four commands at frame 2, and they take no frames themselves. At 60
    // frames a second `wait 0.05` is 3 frames, so the two image-saved commands land at frame 5. No
    // dump hook is set, so the dump goes to the default one and is missing from `calls`.
    runner::ScriptPlayer player(parse("frames 2\nscreenshot a.png\nbackground\ndump\nforeground\n"
                                      "wait 0.05\nimage-saved false\nimage-saved true\n"),
                                hooks);
    play(player);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(calls, (std::vector<std::string>{"a.png@2", "background@2", "foreground@2", "not-saved@5", "saved@5"}));
    // The default dump hook writes a dump event stamped with the frame it stands at.
    auto dumps = events("dump");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].frame - start, 2u);
    EXPECT_EQ(dumps[0].fields["scene"]["type"], "Scene");
}

TEST_F(ScriptPlayerTest, AFailedScreenshotNamesTheScriptLine) {
    runner::ScriptPlayer::Hooks hooks;
    // The comma expression fills in the error and then returns false, which is how a hook reports
    // failure to the player.
    hooks.screenshot = [](const std::string&, std::string& error) { return error = "disk full", false; };
    runner::ScriptPlayer player(parse("# shots\nwait 0.1\nscreenshot title.png\n"), hooks);
    std::string error;
    for (uint64_t step = 0; step < 6; ++step) ASSERT_TRUE(player.runActionsAt(step, error)) << error;
    EXPECT_FALSE(player.runActionsAt(6, error));
    EXPECT_EQ(error, "play.txt:3: screenshot title.png: disk full");
}

// --- the game binary as a subprocess --------------------------------------------------

namespace {

// How one run of the game ended and what it printed. `status` is the exit code, or 128 plus the
// signal number if a signal ended the process; -1 means it was never filled in.
struct Outcome {
    int status = -1;
    std::string out, err;
    // Use this only when the trace went to standard output. Every line must be JSON: `Json::parse`
    // throws on anything else, so a stray message among the trace lines fails the test.
    std::vector<Json> lines() const {
        std::vector<Json> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) v.push_back(Json::parse(line));
        return v;
    }
};

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the counter does
        // so for the tests within one process.
        static std::atomic<int> counter{0};
        _dir = fs::temp_directory_path() /
               ("tilko-runner-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so a folder left by a run that died before TearDown could have
        // the same name. Old files in it would upset the checks that no trace or screenshot was
        // written.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path file(const std::string& name, const std::string& text) {
        fs::path p = _dir / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode writes the bytes as given, and an existing file
        // of that name is replaced.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    using Env = std::vector<std::pair<std::string, const char*>>;  // null value: unset

    // Starts the game binary with `args`, `input` on its standard input, in the test's
    // folder; `env` is set (or unset) on top of the dummy SDL drivers.
    pid_t spawn(const std::vector<std::string>& args, const std::string& input = "", const Env& env = {}) {
        fs::path in = file("stdin.txt", input), out = _dir / "stdout.txt", err = _dir / "stderr.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            int fi = ::open(in.c_str(), O_RDONLY), fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fi, 0);
            ::dup2(fo, 1);
            ::dup2(fe, 2);
            if (::chdir(_dir.c_str()) != 0) ::_exit(126);
            if (_fileSizeLimit) {
                // A full disk: writes past the limit fail with EFBIG (the signal that would
                // stop the process instead is ignored, and stays so across exec).
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*_fileSizeLimit, *_fileSizeLimit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            }
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            for (const auto& [name, value] : env) value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
            std::vector<char*> argv{const_cast<char*>(TILKO_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TILKO_BINARY, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits for the game to end (unless `status` already holds how it ended).
    Outcome finish(pid_t pid, std::optional<int> ended = std::nullopt) {
        int status = 0;
        // A process can be reaped only once. If the caller's own `waitpid` already took the
        // status, a second call here would fail and leave 0, which would read as a normal exit.
        if (ended)
            status = *ended;
        else
            ::waitpid(pid, &status, 0);
        Outcome r;
        // A game ended by SIGTERM, signal 15, gives 143, so a crash or a kill is not mistaken for
        // one of the game's own exit codes such as 0 or 2.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = readFile(_dir / "stdout.txt");
        r.err = readFile(_dir / "stderr.txt");
        return r;
    }

    Outcome run(const std::vector<std::string>& args, const std::string& input = "", const Env& env = {}) {
        return finish(spawn(args, input, env));
    }

    // A headless run of `script` with the trace on standard output.
    Outcome play(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless",
                                      "--script",
                                      file("scenario.txt", script).string(),
                                      "--trace",
                                      "-",
                                      "--screenshots",
                                      (_dir / "shots").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    fs::path _dir;
    std::optional<rlim_t> _fileSizeLimit;  // bytes any file of the game may hold
};

// Width and height of a PNG file from its header (0 x 0 when it is not a PNG).
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
    std::string b = readFile(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Every node of a dump carries the common fields, and its children are nodes too.
void expectNodeShape(const Json& node, const std::string& path) {
    // A missing key ends the check of this node and its subtree only; the caller goes on with the
    // siblings. The later lines index these keys on a const node, so they rely on this loop having
    // passed.
    for (const char* key : {"type", "name", "tag", "z", "pos", "anchor", "size", "scale", "rotation", "opacity",
                            "visible", "actions", "children", "bbox"})
        ASSERT_TRUE(node.contains(key)) << path << " lacks " << key;
    EXPECT_TRUE(node["type"].is_string()) << path;
    // `class` is optional in a dump, unlike the keys above, so its type is checked only where it
    // is present.
    if (node.contains("class")) {
        EXPECT_TRUE(node["class"].is_string()) << path;
    }
    EXPECT_EQ(node["pos"].size(), 2u) << path;
    EXPECT_EQ(node["scale"].size(), 2u) << path;
    EXPECT_EQ(node["bbox"].size(), 4u) << path;
    EXPECT_TRUE(node["visible"].is_boolean()) << path;
    EXPECT_TRUE(node["actions"].is_number_integer()) << path;
    int opacity = node["opacity"];
    EXPECT_TRUE(opacity >= 0 && opacity <= 255) << path;
    for (size_t i = 0; i < node["children"].size(); ++i)
        expectNodeShape(node["children"][i], path + "/" + std::to_string(i));
}

// The dump stands at frame 30. The tap goes down at that point and takes one frame, so the
// screenshot is stamped 31. Changing these lines means changing the frame numbers in the test that
// plays them.
const char* kScenario =
    "# a short visit to the first screen\n"
    "frames 30\n"
    "dump\n"
    "tap 512 384\n"
    "screenshot shot.png\n"
    "drag 300 300 400 300 0.2\n"
    "wait 1\n";

}  // namespace

TEST_F(BinaryTest, PlaysAScriptAndWritesTheTrace) {
    Outcome r = play(kScenario, {"--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines = r.lines();
    ASSERT_FALSE(lines.empty());

    int firstScene = -1, dumpAt = -1, shotAt = -1;
    uint64_t lastFrame = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& e = lines[i];
        auto it = e.begin();
        ASSERT_GE(e.size(), 3u);
        EXPECT_EQ(it.key(), "t");
        EXPECT_EQ((++it).key(), "frame");
        EXPECT_EQ((++it).key(), "ev");
        uint64_t frame = e["frame"];
        EXPECT_GE(frame, lastFrame) << "events out of order at line " << i;
        lastFrame = frame;
        EXPECT_NEAR(e["t"].get<double>(), frame / 60.0, 1e-3);
        if (e["ev"] == "scene" && firstScene < 0) firstScene = int(i);
        if (e["ev"] == "dump") dumpAt = int(i);
        if (e["ev"] == "screenshot") shotAt = int(i);
    }
    // The game's first scene starts in the first frame, before anything the script does.
    ASSERT_GE(firstScene, 0) << r.out;
    EXPECT_EQ(lines[firstScene]["frame"], 0);
    EXPECT_TRUE(lines[firstScene]["name"].is_string());
    EXPECT_EQ(lines[firstScene]["transition"], "none");
    for (int i = 0; i < firstScene; ++i) EXPECT_EQ(lines[i]["frame"], 0) << lines[i].dump();

    ASSERT_GT(dumpAt, firstScene);
    const Json& dump = lines[dumpAt];
    EXPECT_EQ(dump["frame"], 30);
    EXPECT_TRUE(dump["globals"].is_object());
    EXPECT_TRUE(dump["globals"].contains("worldLastPos"));
    ASSERT_TRUE(dump["scene"].is_object());
    EXPECT_EQ(dump["scene"]["type"], "Scene");
    expectNodeShape(dump["scene"], "scene");
    // The dump line as written: time with three decimals, frame, kind, then its fields.
    std::string dumpLine;
    std::istringstream in(r.out);
    for (int i = 0; i <= dumpAt; ++i) std::getline(in, dumpLine);
    EXPECT_EQ(dumpLine.rfind(R"({"t":0.500,"frame":30,"ev":"dump","globals":{)", 0), 0u) << dumpLine.substr(0, 80);

    ASSERT_GT(shotAt, dumpAt);
    EXPECT_EQ(lines[shotAt]["file"], "shot.png");
    EXPECT_EQ(lines[shotAt]["frame"], 31);  // after the tap's frame of down
    EXPECT_EQ(pngSize(_dir / "shots" / "shot.png"), std::make_pair(1024u, 768u));

    // The seed the command line gave is not repeated on standard error.
    EXPECT_EQ(r.err.find("seed"), std::string::npos) << r.err;
}

// A screenshot that cannot be written whole is a failure: said with the reason, the run
// stops with status 1, no cut picture (nor a temporary one) is left and the trace does not
// record it. The title screen's picture is about 100 KB; its trace fits under the limit.
TEST_F(BinaryTest, AScreenshotIntoAFullDiskFailsWithTheReasonAndLeavesNoFile) {
    _fileSizeLimit = 32 * 1024;
    Outcome r = play("wait 0.5\nscreenshot big.png\nwait 0.5\n", {"--seed", "7"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(
        r.err.find("scenario.txt:2: screenshot big.png: cannot write (" + std::string(std::strerror(EFBIG)) + ")"),
        std::string::npos)
        << r.err;
    std::vector<std::string> left;
    for (const auto& f : fs::directory_iterator(_dir / "shots")) left.push_back(f.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    for (const Json& e : r.lines()) EXPECT_NE(e["ev"], "screenshot") << e.dump();
}

TEST_F(BinaryTest, SameSeedGivesTheSameBytes) {
    // Touches, then the scene sampled every few frames for a while, so that anything
    // random the game does to its nodes shows in the trace.
    std::string script = "tap 400 300\nwait 1.5\nhold 100 700 0.5\ndrag 100 100 900 600 0.5\n";
    // Forty samples six frames apart cover 240 frames, or 4 seconds of play.
    for (int i = 0; i < 40; ++i) script += "frames 6\ndump\n";
    Outcome a = play(script, {"--seed", "42"});
    Outcome b = play(script, {"--seed", "42"});
    Outcome c = play(script, {"--seed", "43"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(c.status, 0) << c.err;  // another seed may tell another story, but runs as well
    EXPECT_FALSE(a.out.empty());
    // Only equal seeds are compared. The run with 43 just has to succeed, since two seeds may
    // happen to lead to the same trace.
    EXPECT_EQ(a.out, b.out);
}

TEST_F(BinaryTest, WindowSizeScalesScreenshotsAndBoxes) {
    // The window is half the 1024 x 768 design in both directions. The expected box of 512 x 384
    // shows that `bbox` in a dump is in window points, not design points.
    Outcome r = play("frames 1\ndump\nscreenshot small.png\n", {"--window", "512x384", "--seed", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json dump;
    for (const Json& e : r.lines())
        if (e["ev"] == "dump") dump = e;
    ASSERT_TRUE(dump.is_object()) << r.out;
    // The scene covers the design area, which the window shows at half size.
    EXPECT_EQ(dump["scene"]["bbox"], Json::parse("[0,0,512,384]"));
    EXPECT_EQ(pngSize(_dir / "shots" / "small.png"), std::make_pair(512u, 384u));
}

TEST_F(BinaryTest, BackgroundStopsTheGameClockUntilForeground) {
    Outcome r = play("frames 10\nbackground\nwait 0.5\nforeground\nframes 5\ndump\n", {"--seed", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json dump;
    for (const Json& e : r.lines())
        if (e["ev"] == "dump") dump = e;
    ASSERT_TRUE(dump.is_object()) << r.out;
    EXPECT_EQ(dump["frame"], 15);

    // Both trips are in the trace, in the frame they happened in: no frame ran between them.
    std::vector<std::pair<std::string, int>> trips;
    for (const Json& e : r.lines())
        if (e["ev"] == "background" || e["ev"] == "foreground") {
            trips.emplace_back(e["ev"], e["frame"]);
            EXPECT_EQ(e.size(), 3u) << e.dump();
        }
    EXPECT_EQ(trips, (std::vector<std::pair<std::string, int>>{{"background", 10}, {"foreground", 10}}));
}

// Standard error is for a person at a terminal: the tour's debug lines stay in the trace
// and reach the terminal only with --verbose, then every one of them, in order.
TEST_F(BinaryTest, TheTerminalGetsEveryLogLineOnlyWithVerbose) {
    const std::string tour = std::string(TILKO_SOURCE_DIR) + "/scripts/tour.txt";
    auto tourRun = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "7",
                                      "--script",
                                      tour,
                                      "--trace",
                                      (_dir / "tour.jsonl").string(),
                                      "--screenshots",
                                      (_dir / "shots").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome r = run(args);
        r.out = readFile(_dir / "tour.jsonl");
        return r;
    };
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) v.push_back(line);
        return v;
    };

    Outcome quiet = tourRun({});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    std::vector<std::string> logged;
    for (const Json& e : quiet.lines())
        if (e["ev"] == "log") logged.push_back(e["text"]);
    ASSERT_GT(logged.size(), 100u) << "the tour logs its games' lines in the trace";
    std::vector<std::string> said = linesOf(quiet.err);
    ASSERT_EQ(said.size(), 1u) << quiet.err;
    EXPECT_EQ(said[0], "tilkoland: wrote the trace to " + (_dir / "tour.jsonl").string() + " and 27 screenshots to " +
                           (_dir / "shots").string());

    Outcome verbose = tourRun({"--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out) << "--verbose changed the trace";
    said = linesOf(verbose.err);
    size_t at = 0;
    for (const std::string& line : said)
        if (at < logged.size() && line == logged[at]) ++at;
    EXPECT_EQ(at, logged.size()) << "missing on standard error: " << (at < logged.size() ? logged[at] : "");
    EXPECT_EQ(said.size(), logged.size() + 2) << "the seed and the files besides the log lines";
}

// A fault the game works around (here a pack without the title screen's pictures) is a
// warning: it reaches the terminal without --verbose, once a file.
TEST_F(BinaryTest, WarningsReachTheTerminalWithoutVerbose) {
    fs::create_directories(_dir / "empty-pack");
    Outcome r = play("frames 5\n", {"--seed", "1", "--assets", (_dir / "empty-pack").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t warnings = 0;
    for (const Json& e : r.lines())
        if (e["ev"] == "log") {
            const std::string text = e["text"];
            const bool shown = r.err.find(text + "\n") != std::string::npos;
            if (text.rfind("picture ", 0) == 0) {
                EXPECT_TRUE(shown) << text;
                ++warnings;
            }
        }
    EXPECT_GT(warnings, 0u) << r.out;
}

TEST_F(BinaryTest, ReadsTheScriptFromStandardInput) {
    Outcome ok = run({"--headless", "--script", "-", "--trace", "-", "--seed", "3"}, "frames 2\ndump\n");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find(R"("frame":2,"ev":"dump")"), std::string::npos);

    // A script from standard input is called <stdin> in messages, and the line number is that of
    // the faulty command, not of the first line.
    Outcome bad = run({"--headless", "--script", "-"}, "wait 1\nwait soon\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("<stdin>:2: ", 0), 0u) << bad.err;
}

TEST_F(BinaryTest, ScriptErrorsStopEverythingWithOneMessage) {
    struct Case {
        const char* script;
        int line;
        const char* reason;
    } cases[] = {
        {"frames 10\nscreenshot a.png\ntap 1\n", 3, "'tap' takes 2 arguments"},
        {"screenshot ../escape.png\n", 1, "path separator"},
        {"# fine\ndown 12 1 1\n", 2, "finger id"},
    };
    for (const auto& c : cases) {
        fs::path script = file("bad.txt", c.script);
        fs::path trace = _dir / "trace.jsonl";
        Outcome r = run({"--headless", "--script", script.string(), "--trace", trace.string(), "--screenshots",
                         (_dir / "shots").string()});
        EXPECT_EQ(r.status, 2) << c.script;
        std::string head = script.string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(trace)) << "the game ran for " << c.script;
        EXPECT_FALSE(fs::exists(_dir / "shots")) << c.script;
        EXPECT_FALSE(fs::exists(_dir.parent_path() / "escape.png"));
    }
}

// Inputs that once cost the machine its memory or hung the run: each ends at once with
// exit status 2 and one message, and runs nothing.
TEST_F(BinaryTest, ScriptsThatAreNotFilesOrNeverEndAreRefused) {
    fs::create_directories(_dir / "folder");
    const std::string big(size_t(5) << 20, '#');  // a comment longer than a script may be
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* reason;
    } cases[] = {
        {{"--script", "/dev/zero"}, "", "is not a regular file or a pipe"},
        {{"--script", (_dir / "folder").string()}, "", "is not a regular file or a pipe"},
        {{"--script", "-"}, big, "<stdin>:1: the script is larger than 4194304 bytes"},
        {{"--script", file("long.txt", "wait 1\ntap 1 " + std::string(100000, '7') + "\n").string()},
         "",
         "long.txt:2: line is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        fs::path trace = _dir / "trace.jsonl";
        std::vector<std::string> args{"--headless", "--trace", trace.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run(args, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err.substr(0, 300);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 400u);  // what it repeats of the input is cut short
        EXPECT_FALSE(fs::exists(trace));
    }
}

TEST_F(BinaryTest, BadOptionsExitWithStatus2AndRunNothing) {
    fs::path trace = _dir / "trace.jsonl";
    // Each case has a single fault, and all but the last name a trace path that could be written,
    // so a trace file appearing there would show that the game had started. In the last case the
    // trace path itself is the fault.
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--trace", trace.string(), "--bogus"},
        {"--headless", "--trace", trace.string(), "--window", "wide"},
        {"--headless", "--trace", trace.string(), "--seed", "-4"},
        {"--headless", "--trace", trace.string(), "--script", (_dir / "missing.txt").string()},
        {"--headless", "--trace", trace.string(), "--assets", (_dir / "no-such-folder").string()},
        {"--headless", "--trace", (_dir / "no-such-folder" / "t.jsonl").string()},
    };
    for (const auto& args : cases) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(trace)) << args.back();
        // The game reports its seed on the error stream when it starts, so the absence of that
        // text shows it stopped while still reading its options.
        EXPECT_EQ(r.err.find("tilkoland: seed "), std::string::npos) << "the game started: " << r.err;
    }
}

TEST_F(BinaryTest, HelpDescribesTheOptions) {
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--assets", "--window", "--seed", "--script", "--trace", "--seconds",
                            "--screenshots", "--publisher", "--verbose", "--version"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;

    Outcome v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.rfind("tilkoland ", 0) == 0 && v.out.find('.') != std::string::npos) << v.out;
    EXPECT_EQ(v.out.back(), '\n');
    EXPECT_EQ(run({"--version=1"}).status, 2);
}

TEST_F(BinaryTest, RunsWithoutAScriptForTheGivenSeconds) {
    Outcome r = run({"--headless", "--seconds", "0.5", "--trace", "-", "--seed", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines = r.lines();
    ASSERT_FALSE(lines.empty());
    for (const Json& e : lines) EXPECT_LT(e["frame"].get<int>(), 30);

    // A seed from the clock is named, so that the run can be replayed.
    Outcome clock = run({"--headless", "--seconds", "0.1"});
    ASSERT_EQ(clock.status, 0) << clock.err;
    EXPECT_EQ(clock.err.rfind("tilkoland: seed ", 0), 0u) << clock.err;
    EXPECT_NE(clock.err.find(" (from the clock; replay with --seed)\n"), std::string::npos) << clock.err;
}

TEST_F(BinaryTest, WithoutADisplayPlaysHeadless) {
    // Null values unset both variables even if the machine running the tests has a display. The
    // empty input is passed only to reach the `env` parameter.
    Outcome r = run({"--seconds", "0.2", "--trace", "-", "--seed", "2"}, "",
                    {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(R"("ev":"scene")"), std::string::npos);
}

TEST_F(BinaryTest, WindowedPlayRunsTheScriptUntilTheWindowCloses) {
    // SDL's dummy video driver gives a window nobody sees; quitting (what closing the
    // window sends) ends the run normally. The trace is written as frames pass.
    fs::path trace = _dir / "live.jsonl";
    // Uses `spawn` because `run` would wait for an end that does not come by itself: the window
    // stays open after the script. DISPLAY gets a made-up value so that the game does not fall
    // back to headless play, while the dummy driver set in `spawn` never connects to it.
    pid_t pid = spawn({"--script", file("live.txt", "frames 6\ndump\nscreenshot live.png\n").string(), "--trace",
                       trace.string(), "--screenshots", (_dir / "shots").string(), "--seed", "9"},
                      "", {{"DISPLAY", ":tilko-test"}});
    bool dumped = false;
    std::optional<int> ended;
    // Looks every 50 ms, up to 200 times, so it gives up after about 10 seconds plus the time of
    // the checks. The screenshot is the script's last command, so once its event is in the file
    // the dump before it is there too.
    for (int i = 0; i < 200 && !dumped && !ended; ++i) {
        ::usleep(50000);
        dumped = readFile(trace).find(R"("ev":"screenshot")") != std::string::npos;
        int status = 0;
        // WNOHANG returns at once while the game is running. If it has ended, this call reaps it,
        // so the status must be kept and handed to `finish`.
        if (::waitpid(pid, &status, WNOHANG) == pid) ended = status;  // ended early: a failure, shown below
    }
    // SDL turns SIGTERM into a quit event, so the game leaves through its normal path with status
    // 0. Dying from the signal would give 143. The signal is not sent after an early end, because
    // the reaped process id no longer belongs to the game.
    if (!ended) ::kill(pid, SIGTERM);
    Outcome r = finish(pid, ended);
    EXPECT_FALSE(ended) << "the window closed by itself";
    ASSERT_TRUE(dumped) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
    EXPECT_NE(readFile(trace).find(R"("frame":6,"ev":"dump")"), std::string::npos);
    EXPECT_NE(pngSize(_dir / "shots" / "live.png").first, 0u);
}

// --- the monkey ------------------------------------------------------------------------

TEST_F(BinaryTest, TheMonkeyPlaysTheSameGameForTheSameNumber) {
    auto monkey = [&](const char* n) { return run({"--monkey", n, "--seconds", "300", "--trace", "-"}); };
    Outcome a = monkey("11"), b = monkey("11"), c = monkey("12");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);

    // Its summary names what it sent and where it got to: past the title screen at least.
    auto at = a.err.find("monkey: ");
    ASSERT_NE(at, std::string::npos) << a.err;
    std::string summary = a.err.substr(at, a.err.find('\n', at) - at);
    for (const char* part : {" touches (", " taps, ", " holds, ", " drags, ", " cancelled, ", " outside the window, ",
                             " trips to the background, ", "screens reached: MainScene (", "DemoLavelScreen ("})
        EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
    size_t scenes = 0, backgrounds = 0, foregrounds = 0;
    for (const Json& line : a.lines()) {
        scenes += line["ev"] == "scene";
        backgrounds += line["ev"] == "background";
        foregrounds += line["ev"] == "foreground";
    }
    EXPECT_GE(scenes, 2u);
    // Every trip to the background the summary counts is in the trace, and so is the way back.
    const auto trips = summary.find(" trips to the background");
    const auto number = summary.rfind(' ', trips - 1);
    EXPECT_EQ(summary.substr(number + 1, trips - number - 1), std::to_string(backgrounds)) << summary;
    EXPECT_GT(backgrounds, 0u);
    EXPECT_EQ(foregrounds, backgrounds);
}

// A monkey number and a script together are refused with status 2, even though the script is
// valid; neither one silently wins. A negative number is refused in the same way.
TEST_F(BinaryTest, TheMonkeyPlaysInsteadOfAScript) {
    Outcome r = run({"--monkey", "1", "--script", file("s.txt", "wait 1\n").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--monkey"), std::string::npos) << r.err;
    EXPECT_EQ(run({"--monkey", "-3"}).status, 2);
}
