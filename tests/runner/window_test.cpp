// The game in a real X window (an Xvfb server of the test's own, with no window manager),
// played with real pointer and key events sent through the X server (XTest, by xdotool):
// the play button opens the world map, seen in a picture of the window and in the trace;
// after the window is resized, a press still lands on the button drawn under it; F11 makes
// the window fill the screen and gives it back; the scooter ride is played with the mouse
// alone, the right button holding the ride. Skipped, saying why, where Xvfb, xdotool or
// ImageMagick's import is missing or no X server starts.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool have(const char* tool) { return !shell(std::string("command -v ") + tool).empty(); }

pid_t start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const fs::path& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
}

struct Picture {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    std::array<int, 3> at(int x, int y) const {
        const uint8_t* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
};

Picture load(const fs::path& file) {
    Picture pic;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return pic;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    pic.w = s->w, pic.h = s->h;
    pic.rgb.resize(size_t(pic.w) * size_t(pic.h) * 3);
    for (int y = 0; y < pic.h; ++y)
        std::memcpy(pic.rgb.data() + size_t(y) * size_t(pic.w) * 3, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    size_t(pic.w) * 3);
    SDL_FreeSurface(s);
    return pic;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!have(tool))
                GTEST_SKIP() << "no " << tool << " here: the real-window test needs Xvfb, xdotool and "
                             << "ImageMagick (scripts/setup.sh installs them)";
        _dir = fs::temp_directory_path() / ("tilko-window-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // A display number of our own: the first free one from 90 + a bit of the pid.
        for (int n = 90 + ::getpid() % 50; n < 200 && _display.empty(); ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            std::string name = ":" + std::to_string(n);
            _xvfb = start({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, _dir / "xvfb.log");
            for (int i = 0; i < 50 && _display.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) _display = name;
                if (::waitpid(_xvfb, nullptr, WNOHANG) == _xvfb) {
                    _xvfb = 0;
                    break;
                }
            }
            if (_display.empty()) stop(_xvfb);
        }
        if (_display.empty()) GTEST_SKIP() << "no X server could be started (Xvfb failed; see its log)";
    }
    void TearDown() override {
        if (HasFailure() && !_dir.empty()) {
            std::ifstream log(_dir / "game.log");
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            std::cerr << "the game said:\n" << text.substr(text.size() > 4000 ? text.size() - 4000 : 0) << "\n";
        }
        stop(_game);
        stop(_xvfb);
        if (!_dir.empty()) fs::remove_all(_dir);
    }

    // Every X command gets half a minute: a capture or a click that never returns (a loaded
    // machine, a wedged server) fails the test instead of hanging it.
    std::string x(const std::string& command) {
        return shell("DISPLAY=" + _display + " timeout 30 sh -c '" + command + "' 2>/dev/null");
    }

    /// The scenes that started so far, from the trace.
    std::vector<std::string> scenes() {
        std::vector<std::string> out;
        std::ifstream in(_dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto e = Json::parse(line, nullptr, false);
            if (!e.is_discarded() && e["ev"] == "scene") out.push_back(e["name"]);
        }
        return out;
    }
    /// Waits (up to `seconds`) until scene `name` has started `count` times.
    bool waitForScene(const std::string& name, int count, double seconds) {
        for (int i = 0; i < int(seconds * 10); ++i) {
            auto s = scenes();
            if (std::count(s.begin(), s.end(), name) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    /// A capture of the window; tried again for a few seconds while the X server gives none,
    /// or (with `width`) one of another width, as a busy machine may.
    Picture shoot(const std::string& window, const std::string& name, int width = 0) {
        Picture pic;
        for (int attempt = 0; attempt < 10 && (pic.w == 0 || (width > 0 && pic.w != width)); ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            x("import -window " + window + " png:" + (_dir / name).string());
            pic = load(_dir / name);
        }
        return pic;
    }

    /// Starts the game in a window of its own, writing a dump into the trace every half
    /// second of game time (its clock and what it shows), and waits for its window.
    std::string startWithDumps() {
        std::string script;
        for (int i = 0; i < 400; ++i) script += "wait 0.5\ndump\n";
        std::ofstream(_dir / "dumps.txt") << script;
        _game =
            start({TILKO_BINARY, "--window", "1024x768", "--seed", "7", "--script", (_dir / "dumps.txt").string(),
                   "--trace", (_dir / "trace.jsonl").string()},
                  {{"DISPLAY", _display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}}, _dir / "game.log");
        return x("timeout 20 xdotool search --sync --onlyvisible --name Tilkoland | head -1");
    }
    /// The trace's events so far; read on from where the last call stopped.
    const std::vector<Json>& events() {
        std::ifstream in(_dir / "trace.jsonl", std::ios::binary);
        in.seekg(std::streamoff(_read));
        for (std::string line; std::getline(in, line);) {
            if (in.eof()) break;  // a line still being written
            _read += line.size() + 1;
            auto e = Json::parse(line, nullptr, false);
            if (!e.is_discarded()) _events.push_back(std::move(e));
        }
        return _events;
    }
    /// The game's frame count: that of the last event written.
    long long frameNow() {
        const auto& e = events();
        return e.empty() ? 0 : e.back()["frame"].get<long long>();
    }
    /// Waits until the game has run `frames` more frames than `from` (real time runs ahead
    /// of game time on a busy machine); false after `seconds` of the clock.
    bool waitForFrame(long long frame, double seconds) {
        for (int i = 0; i < int(seconds * 10); ++i) {
            if (frameNow() >= frame) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    /// The last dump written.
    Json lastDump() {
        const auto& e = events();
        for (auto it = e.rbegin(); it != e.rend(); ++it)
            if ((*it)["ev"] == "dump") return *it;
        return Json();
    }
    /// Clicks (px, py) until scene `name` starts: again when 4 s of game time pass without it
    /// (a click a busy X server delivers while the game's window is not yet ready for it
    /// is lost); three clicks at most.
    bool clickForScene(const std::string& window, int px, int py, const std::string& name) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(window, px, py);
            const long long at = frameNow();
            for (int i = 0; i < 600; ++i) {
                if (waitForScene(name, 1, 0.1)) return true;
                if (frameNow() > at + 240) break;
            }
        }
        return waitForScene(name, 1, 1);
    }
    void click(const std::string& window, int px, int py, int button = 1) {
        x("xdotool mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py) + " click " +
          std::to_string(button));
    }

    fs::path _dir;
    std::string _display;
    pid_t _xvfb = 0, _game = 0;
    size_t _read = 0;
    std::vector<Json> _events;
};

bool blue(std::array<int, 3> c) { return c[2] > 150 && c[2] > c[0] + 60; }
bool green(std::array<int, 3> c) { return c[1] > 120 && c[1] > c[0] + 50 && c[1] > c[2] + 30; }
std::string rgb(std::array<int, 3> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

}  // namespace

TEST_F(WindowTest, RealPointerEventsPlayTheGameInAResizableWindow) {
    _game = start({TILKO_BINARY, "--window", "1024x768", "--seed", "7", "--trace", (_dir / "trace.jsonl").string()},
                  {{"DISPLAY", _display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}}, _dir / "game.log");
    std::string window = x("timeout 20 xdotool search --sync --onlyvisible --name Tilkoland | head -1");
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
    ASSERT_TRUE(waitForScene("MainScene", 1, 10)) << "the title screen did not start";
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the title's introduction
    Picture title = shoot(window, "title.png");
    ASSERT_EQ(title.w, 1024);
    ASSERT_EQ(title.h, 768);

    // The play button: (516, 162) in window points, y up, so (516, 606) from the top.
    x("xdotool mousemove --window " + window + " 516 606 click 1");
    ASSERT_TRUE(waitForScene("DemoLavelScreen", 1, 5)) << "the play button did not open the world map";
    std::this_thread::sleep_for(std::chrono::seconds(4));  // the fade, and the mascot rides in
    Picture map = shoot(window, "map.png");
    ASSERT_EQ(map.w, 1024);
    // The map's home button, blue, stands at the top left, where the title has none.
    EXPECT_TRUE(blue(map.at(30, 70))) << map.at(30, 70)[0] << "," << map.at(30, 70)[1] << "," << map.at(30, 70)[2];
    long differing = 0;
    for (size_t i = 0; i < map.rgb.size(); i += 3) differing += std::abs(int(map.rgb[i]) - int(title.rgb[i])) > 40;
    EXPECT_GT(differing, long(map.rgb.size() / 3 / 4)) << "the window still shows the title screen";

    // Smaller window: the picture scales with it, and so do the touches. The home button,
    // held for 3 s of game time, goes back to the title screen. The finger stays down until
    // it has: on a busy machine the window's frames come late and game time runs behind the
    // clock.
    x("xdotool windowsize " + window + " 800 600");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture small = shoot(window, "small.png", 800);
    ASSERT_EQ(small.w, 800);
    ASSERT_EQ(small.h, 600);
    int hx = 30 * 800 / 1024, hy = 70 * 600 / 768;
    EXPECT_TRUE(blue(small.at(hx, hy))) << "the home button is not drawn where it should be";
    x("xdotool mousemove --window " + window + " " + std::to_string(hx) + " " + std::to_string(hy) + " mousedown 1");
    bool back = waitForScene("MainScene", 2, 30);
    x("xdotool mouseup 1");
    EXPECT_TRUE(back) << "the press did not land on the home button";
}

namespace {

// What the last dump shows: the view's size (the scene's box, in window points) and the
// world map's scroll.
std::pair<int, int> viewSize(const Json& dump) {
    if (!dump.is_object()) return {0, 0};
    return {dump["scene"]["bbox"][2].get<int>(), dump["scene"]["bbox"][3].get<int>()};
}

// The scooter ride's numbers in a dump: (number, on screen in the air, collected).
struct RideNumber {
    int n;
    bool inAir, collected;
};
std::vector<RideNumber> rideNumbers(const Json& dump) {
    std::vector<RideNumber> out;
    auto holds = [](const Json& node, const std::string& texture) {
        for (const Json& c : node["children"])
            if (c.value("texture", "") == texture) return true;
        return false;
    };
    for (const Json& layer : dump["scene"]["children"]) {
        if (layer.value("class", "") != "BikeRide") continue;
        for (const Json& road : layer["children"]) {
            if (!holds(road, "bg_bike_ride_tilable_road_1.png")) continue;
            for (const Json& s : road["children"])
                if (s.value("texture", "").rfind("bike_ride_number_", 0) == 0)
                    out.push_back({s["tag"].get<int>(), s["pos"][1].get<float>() > 450, s["opacity"] == 254});
        }
    }
    return out;
}

}  // namespace

// F11 on a bare X server: the window itself fills the screen (no window manager does it),
// the game draws for the size the window has, and the buttons are where a click finds them;
// F11 again gives the window back its size, with the buttons in their places again.
TEST_F(WindowTest, FullScreenWithoutAWindowManagerAndBackKeepsTheButtonsWhereClicksReachThem) {
    std::string window = startWithDumps();
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
    ASSERT_TRUE(waitForScene("MainScene", 1, 30)) << "the title screen did not start";
    ASSERT_TRUE(waitForFrame(180, 60));
    ASSERT_TRUE(clickForScene(window, 516, 606, "DemoLavelScreen")) << "the play button did not open the world map";
    ASSERT_TRUE(waitForFrame(frameNow() + 300, 60));  // the fade, the mascot rides in, the arrows slide in
    const float startX = lastDump()["globals"]["worldLastPos"][0];

    x("xdotool mousemove --window " + window + " 500 300 key F11");
    for (int i = 0; i < 100 && viewSize(lastDump()) != std::make_pair(1280, 1024); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(viewSize(lastDump()), std::make_pair(1280, 1024)) << "the game does not draw for the whole screen";
    Picture full = shoot(window, "full.png", 1280);
    ASSERT_EQ(full.w, 1280) << "the window does not fill the screen";
    ASSERT_EQ(full.h, 1024);
    // The home button at the top left and the right arrow's green rim at the right, both scaled
    // by 1.25 x 4/3.
    EXPECT_TRUE(blue(full.at(37, 93))) << rgb(full.at(37, 93));
    EXPECT_TRUE(green(full.at(1157, 693))) << rgb(full.at(1157, 693));
    // Held, the arrow rides the map on.
    x("xdotool mousemove --window " + window + " 1201 693 mousedown 1");
    bool rode = waitForFrame(frameNow() + 90, 60);
    x("xdotool mouseup 1");
    ASSERT_TRUE(rode);
    ASSERT_TRUE(waitForFrame(frameNow() + 40, 60));
    const float rodeX = lastDump()["globals"]["worldLastPos"][0];
    EXPECT_NE(rodeX, startX) << "the press did not reach the right arrow";

    x("xdotool mousemove --window " + window + " 500 300 key F11");
    for (int i = 0; i < 100 && viewSize(lastDump()) != std::make_pair(1024, 768); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(viewSize(lastDump()), std::make_pair(1024, 768)) << "the window's size did not come back";
    Picture back = shoot(window, "back.png", 1024);
    ASSERT_EQ(back.w, 1024);
    ASSERT_EQ(back.h, 768);
    EXPECT_TRUE(blue(back.at(30, 70))) << rgb(back.at(30, 70));
    EXPECT_TRUE(green(back.at(926, 520))) << rgb(back.at(926, 520));
    x("xdotool mousemove --window " + window + " 30 70 mousedown 1");
    bool home = waitForScene("MainScene", 2, 30);
    x("xdotool mouseup 1");
    EXPECT_TRUE(home) << "the press did not land on the home button";
}

// One mouse plays the two-finger ride: the right button puts down a finger that holds the
// ride (it rode the map's arrow first), drawn as a ring in the window, while left clicks
// jump; a number in the air gets collected.
TEST_F(WindowTest, TheScooterRideIsPlayedWithTheMouseAlone) {
    std::string window = startWithDumps();
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
    ASSERT_TRUE(waitForScene("MainScene", 1, 30)) << "the title screen did not start";
    ASSERT_TRUE(waitForFrame(180, 60));
    ASSERT_TRUE(clickForScene(window, 516, 606, "DemoLavelScreen")) << "the play button did not open the world map";
    ASSERT_TRUE(waitForFrame(frameNow() + 360, 60));

    // The right button holds the right arrow down until the scooter stands in view (29 s).
    click(window, 961, 520, 3);
    const long long held = frameNow();
    ASSERT_TRUE(waitForFrame(held + 31, 60));  // frames drawn since the press
    Picture marked = shoot(window, "held.png", 1024);
    ASSERT_EQ(marked.w, 1024);
    for (auto [px, py] : {std::pair{970, 520}, {952, 520}, {961, 511}, {961, 529}}) {
        auto c = marked.at(px, py);
        EXPECT_TRUE(c[0] > 200 && c[1] > 200 && c[2] > 200)
            << "no marker ring at " << px << "," << py << ": " << rgb(c);
    }
    ASSERT_TRUE(waitForFrame(held + 29 * 60, 180));
    click(window, 500, 300, 3);  // lifted
    ASSERT_TRUE(waitForFrame(frameNow() + 30, 60));
    ASSERT_TRUE(clickForScene(window, 750, 615, "BikeRide")) << "the scooter did not open the ride";
    ASSERT_TRUE(waitForFrame(frameNow() + 180, 60));

    // The ride button held by the right button; a left click on the jump button every 1.1 s.
    click(window, 225, 646, 3);
    bool airCollected = false, rideEnded = false;
    size_t seen = events().size();
    for (int jump = 0; jump < 90 && !airCollected && !rideEnded; ++jump) {
        click(window, 783, 646);
        ASSERT_TRUE(waitForFrame(frameNow() + 66, 60));
        const auto& e = events();
        for (; seen < e.size(); ++seen) {
            if (e[seen]["ev"] != "dump") continue;
            std::vector<RideNumber> numbers = rideNumbers(e[seen]);
            for (const RideNumber& n : numbers) airCollected = airCollected || (n.inAir && n.collected);
            rideEnded = rideEnded || std::any_of(numbers.begin(), numbers.end(),
                                                 [](const RideNumber& n) { return n.n == 20 && n.collected; });
        }
    }
    EXPECT_TRUE(airCollected) << "no number in the air was collected" << (rideEnded ? " (the ride ended)" : "");
    click(window, 500, 300, 3);
}
