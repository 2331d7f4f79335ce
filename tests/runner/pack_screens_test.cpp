// The placeholder pack on the game's own screens, read off the runner's screenshots: no part
// of the window is left undrawn (at 4:3 in the whole tour, and at 16:9 in every game and
// picker), the numbers the screens show read at 4.5:1 against what lies behind them, and
// the fishing game's sign says the task the mascot asks for.
#include <eng/Texture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Fonts.h"
#include "PictureWords.h"
#include "Png.h"
#include "Scenarios.h"
#include "TestSupport.h"
#include "core/AssetManifest.h"

namespace {

namespace fs = std::filesystem;
using scenario::Json;

// --- one run that keeps its screenshots ------------------------------------------------------

/// A run of the game binary whose folder (screenshots included) lasts as long as the object.
struct GameRun {
    fs::path dir;
    std::vector<Json> events;
    int status = -1;
    std::string errors;

    GameRun(const std::string& script, unsigned seed, const std::string& options = "") {
        char folder[] = "/tmp/tilko-pack-screens-XXXXXX";
        if (!::mkdtemp(folder)) {
            ADD_FAILURE() << "no folder for the run";
            return;
        }
        dir = folder;
        std::ofstream(dir / "script.txt") << script;
        const std::string command = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '") + TILKO_BINARY +
                                    "' --headless --seed " + std::to_string(seed) + " " + options + " --script '" +
                                    (dir / "script.txt").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                                    "' --screenshots '" + (dir / "shots").string() + "' 2>'" +
                                    (dir / "stderr.txt").string() + "'";
        const int s = std::system(command.c_str());
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line));
        errors = testing_support::readFile(dir / "stderr.txt");
        EXPECT_EQ(status, 0) << errors;
    }
    ~GameRun() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// The screenshots in the order they were taken, each with the dump that follows it.
    struct Shot {
        std::string file;
        const Json* scene = nullptr;
        size_t at = 0;  // its event's index
    };
    std::vector<Shot> shots() const {
        std::vector<Shot> out;
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]["ev"] == "screenshot") out.push_back({events[i]["file"], nullptr, i});
            if (events[i]["ev"] == "dump" && !out.empty() && !out.back().scene) out.back().scene = &events[i]["scene"];
        }
        return out;
    }
    gen::Image picture(const std::string& file) const {
        gen::Image img;
        const std::string bytes = testing_support::readFile(dir / "shots" / file);
        std::string error;
        EXPECT_TRUE(eng::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img.width,
                                       img.height, img.pixels, error))
            << file << ": " << error;
        return img;
    }
};

/// The script with a dump after each screenshot (a dump changes nothing the game does).
std::string dumpingAfterScreenshots(const std::string& script) {
    std::istringstream in(script);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        out += line + "\n";
        if (line.rfind("screenshot ", 0) == 0) out += "dump\n";
    }
    return out;
}

/// The script for a window `k` times as wide as the design: every tap, hold, drag and finger
/// moves to where the same point of the screen then lies (window points scale with the width).
std::string widened(const std::string& script, double k) {
    std::istringstream in(script);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        // The x coordinates of each command (by position among its arguments).
        std::vector<size_t> xs;
        if (cmd == "tap" || cmd == "hold") xs = {0};
        if (cmd == "drag") xs = {0, 2};
        if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") xs = {1};
        for (size_t i : xs) {
            std::ostringstream v;
            v << std::stod(args[i]) * k;
            args[i] = v.str();
        }
        out << cmd;
        for (const std::string& a : args) out << " " << a;
        out << "\n";
    }
    return out.str();
}

gen::Rgba pixel(const gen::Image& img, int x, int y) {
    const uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * 4];
    return gen::Rgba{p[0], p[1], p[2], p[3]};
}
bool same(gen::Rgba a, gen::Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

/// What the renderer clears a frame to, found by showing the title screen with no pack at
/// all: nothing is drawn, so every pixel of its screenshot is the clear colour.
gen::Rgba clearColour() {
    static const gen::Rgba colour = [] {
        const fs::path empty = fs::temp_directory_path() / "tilko-pack-screens-no-pack";
        fs::create_directories(empty);
        GameRun r("wait 0.5\nscreenshot clear.png\n", 7, "--assets '" + empty.string() + "'");
        const gen::Image img = r.picture("clear.png");
        gen::Rgba first{};
        if (img.width > 0) {
            first = pixel(img, 0, 0);
            long others = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) others += !same(pixel(img, x, y), first);
            EXPECT_EQ(others, 0) << "a frame with no pack has more than its clear colour";
        }
        return first;
    }();
    return colour;
}

/// The undrawn pixels of a screenshot: how many, and the columns they span.
struct Undrawn {
    long count = 0;
    int left = -1, right = -1;
};
Undrawn undrawn(const gen::Image& img, gen::Rgba clear) {
    Undrawn u;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (same(pixel(img, x, y), clear)) {
                ++u.count;
                u.left = u.left < 0 ? x : std::min(u.left, x);
                u.right = std::max(u.right, x);
            }
    return u;
}

// --- the window is drawn to its edges --------------------------------------------------------

// Every screenshot of the tour covers the whole window: the games and pickers squeeze their
// layer to 0.85 of its width, and their full-screen pictures still reach both edges.
TEST(PackScreensTest, EveryScreenOfTheTourIsDrawnToTheWindowsEdges) {
    const gen::Rgba clear = clearColour();
    GameRun tour(testing_support::readFile(fs::path(TILKO_SOURCE_DIR) / "scripts/tour.txt"), 7);
    const auto shots = tour.shots();
    ASSERT_GE(shots.size(), 20u);
    for (const auto& s : shots) {
        const Undrawn u = undrawn(tour.picture(s.file), clear);
        EXPECT_EQ(u.count, 0) << s.file << ": " << u.count << " pixels left undrawn, columns " << u.left << " to "
                              << u.right;
    }
}

// At 16:9 the exact-fit design resolution stretches the screen over the wider window; every
// game and picker (and the title screen and the world map on the way) is drawn to the
// window's edges there too.
TEST(PackScreensTest, EveryGameAndPickerIsDrawnToTheEdgesOfAWideWindow) {
    const gen::Rgba clear = clearColour();
    const double k = 1366.0 / 1024.0;
    struct Visit {
        scenario::Entrance way;
        const char* then;  // after the tap on the entrance: on to its game
    };
    const std::string settle = "wait 4\nscreenshot game.png\n";
    const Visit visits[] = {
        {scenario::Entrance::TracingHouse,
         "wait 2.5\nscreenshot picker.png\ntap 413.85 395.5\nwait 5\nscreenshot game.png\n"},
        {scenario::Entrance::CountingHouse,
         "wait 2.5\nscreenshot picker.png\ntap 708 508\nwait 5\nscreenshot game.png\n"},
        {scenario::Entrance::BalloonTree, "wait 4\nscreenshot game.png\n"},
        {scenario::Entrance::ObjectHouse, "wait 4\nscreenshot game.png\n"},
        {scenario::Entrance::FishingPier, "wait 4\nscreenshot game.png\n"},
        {scenario::Entrance::Train, "wait 12\nscreenshot game.png\n"},
        {scenario::Entrance::Phone, "wait 4\nscreenshot game.png\n"},
        {scenario::Entrance::Scooter, "wait 4\nscreenshot game.png\n"},
    };
    std::vector<std::string> scripts;
    for (const Visit& v : visits) scripts.push_back(scenario::openFromTitle(v.way) + v.then);
    // The first visit looks at the title screen and the world map on its way as well.
    scripts[0].insert(scripts[0].find("tap 516 162"), "screenshot title.png\n");
    scripts[0].insert(scripts[0].find("tap 702 300"), "screenshot map.png\n");
    // The bubble house: the right arrow held until it stands in the middle (world x 4741.5).
    scripts.push_back("wait 1\ntap 516 162\nwait 6\nhold 961 244 11.75\nwait 0.3\ntap 512 308\n" + settle);
    std::vector<std::string> scenes;
    for (const std::string& script : scripts) {
        GameRun r(widened(script, k), 7, "--window 1366x768");
        for (const auto& s : r.shots()) {
            const gen::Image img = r.picture(s.file);
            EXPECT_EQ(img.width, 1366);
            const Undrawn u = undrawn(img, clear);
            EXPECT_EQ(u.count, 0) << r.events.size() << " events; " << s.file << " of the visit to the "
                                  << "scene " << scenario::Trace{0, "", r.events, ""}.lastScene() << ": " << u.count
                                  << " pixels left undrawn, columns " << u.left << " to " << u.right;
        }
        scenes.push_back(scenario::Trace{0, "", r.events, ""}.lastScene());
    }
    // Every visit reached its game.
    const std::vector<std::string> expected = {
        "AbcWriteCapital",   "NumberCountingScene", "BallonPop", "ObjectCountingScene", "FindMaxNumber",
        "FindMissingNumber", "CardMatch",           "BikeRide",  "TouchLetter"};
    EXPECT_EQ(scenes, expected);
}

// --- numbers on the screens -----------------------------------------------------------------

/// A node of a dump with its place on the screen and whether it shows plainly: visible, not
/// turned, fully opaque, as are all the nodes it hangs from.
struct Shown {
    const Json* node;
    bool plain;
};
void shownNodes(const Json& node, bool plain, std::vector<Shown>& out) {
    plain = plain && node["visible"].get<bool>() && node["opacity"].get<int>() == 255 &&
            node["rotation"].get<double>() == 0;
    out.push_back({&node, plain});
    for (const Json& c : node["children"]) shownNodes(c, plain, out);
}

/// The screen box (x, y from the top, w, h in pixels) of a dump's window-point box.
struct Box {
    double x, y, w, h;
};
Box screenBox(const Json& bbox, int screenH) {
    const double x = bbox[0], y = bbox[1], w = bbox[2], h = bbox[3];
    return {x, screenH - (y + h), w, h};
}

/// The number at `box` of the screenshot, read as the pack's table reads a text: the pixels
/// of its glyph colour and those two pixels out from them.
gen::WordsRow readNumber(const gen::Image& img, const Box& box, gen::Rgba fill, const std::string& what) {
    gen::TextMark m;
    m.fill = fill;
    const int W = img.width, H = img.height;
    const int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
    const int x1 = std::min(W - 1, int(box.x + box.w)), y1 = std::min(H - 1, int(box.y + box.h));
    auto glyph = [&](int x, int y) {
        const gen::Rgba p = pixel(img, x, y);
        return std::abs(p.r - fill.r) <= 40 && std::abs(p.g - fill.g) <= 40 && std::abs(p.b - fill.b) <= 40;
    };
    std::vector<uint8_t> dist(size_t(W) * H, 3);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!glyph(x, y)) continue;
            m.body.push_back(y * W + x);
            for (int yy = std::max(0, y - 2); yy <= std::min(H - 1, y + 2); ++yy)
                for (int xx = std::max(0, x - 2); xx <= std::min(W - 1, x + 2); ++xx) {
                    uint8_t& d = dist[size_t(yy) * W + xx];
                    d = std::min<uint8_t>(d, uint8_t(std::max(std::abs(xx - x), std::abs(yy - y))));
                }
        }
    for (int y = std::max(0, y0 - 2); y <= std::min(H - 1, y1 + 2); ++y)
        for (int x = std::max(0, x0 - 2); x <= std::min(W - 1, x1 + 2); ++x)
            if (dist[size_t(y) * W + x] == 2) m.ring.push_back(y * W + x);
    // Against the glyphs' mean colour; of the ring, the tenth that stands out least is let
    // go: the screen shows the picture scaled (the squeezed layer, smoothing the rims a
    // little) and with things passing over it (bubbles, sparkles, the hand that shows how).
    gen::WordsRow row;
    row.file = what;
    double r = 0, g = 0, bl = 0;
    for (int i : m.body) {
        const gen::Rgba c = pixel(img, i % W, i / W);
        r += c.r, g += c.g, bl += c.b;
    }
    if (m.body.size() < 20 || m.ring.empty()) return row;  // the number is not there to be read
    const size_t n = m.body.size();
    row.fill = gen::Rgba{uint8_t(r / n + 0.5), uint8_t(g / n + 0.5), uint8_t(bl / n + 0.5), 255};
    std::vector<double> around;
    for (int i : m.ring) around.push_back(gen::contrastRatio(row.fill, pixel(img, i % W, i / W)));
    std::nth_element(around.begin(), around.begin() + long(around.size() / 10), around.end());
    row.contrast = around[around.size() / 10];
    return row;
}

// The numbers the tour's screens show, where the dump tells which number stands where (the
// asked number on the find banners, the pickers' tiles, the balloons, bubbles, pearls, cards
// and the ride's bar), read off the screenshots at 4.5:1 or more. Screens under the dimming
// overlay are left out: what lies under it is meant to recede.
TEST(PackScreensTest, TheNumbersOnTheToursScreensAreReadable) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to read the pack's table with (install fonts-dejavu-core)";
    GameRun tour(dumpingAfterScreenshots(testing_support::readFile(fs::path(TILKO_SOURCE_DIR) / "scripts/tour.txt")),
                 7);
    int read = 0;
    double worst = 21;
    std::string worstWhat;
    for (const auto& s : tour.shots()) {
        ASSERT_NE(s.scene, nullptr) << s.file;
        std::vector<Shown> nodes;
        shownNodes(*s.scene, true, nodes);
        const gen::Image img = tour.picture(s.file);
        bool dimmed = false;
        for (const Shown& n : nodes) {
            const Json& j = *n.node;
            if (j.contains("texture") && j["texture"] == "overlay.png" && n.plain && j["scale"][0].get<double>() > 0 &&
                j["bbox"][0].get<double>() < img.width)
                dimmed = true;
        }
        if (dimmed) continue;
        for (const Shown& n : nodes) {
            const Json& j = *n.node;
            if (!n.plain) continue;
            const Box b = screenBox(j["bbox"], img.height);
            if (b.w <= 0 || b.x < 0 || b.y < 0 || b.x + b.w > img.width || b.y + b.h > img.height) continue;
            if (j["type"] == "Label" && j.contains("text")) {
                const std::string text = j["text"];
                if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) continue;
                const gen::WordsRow row = readNumber(img, b, gen::kBitmapFontFill, s.file + " label " + text);
                EXPECT_GE(row.contrast, gen::kReadableContrast) << row.file;
                ++read;
                if (row.contrast < worst) worst = row.contrast, worstWhat = row.file;
                continue;
            }
            if (!j.contains("texture") || j["scale"][0].get<double>() <= 0) continue;
            const assets::Entry* e = assets::find(j["texture"].get<std::string>());
            if (!e || e->family.empty()) continue;  // numbered pictures: the number is the file's
            for (const gen::WordsRow& t : gen::textsOf(*e)) {
                if (t.words != std::to_string(e->index)) continue;
                const double kx = b.w / e->width, ky = b.h / e->height;
                const Box glyphs{b.x + t.x0 * kx, b.y + t.y0 * ky, (t.x1 - t.x0 + 1) * kx, (t.y1 - t.y0 + 1) * ky};
                const gen::WordsRow row = readNumber(img, glyphs, t.fill, s.file + " " + e->file);
                EXPECT_GE(row.contrast, gen::kReadableContrast) << row.file;
                ++read;
                if (row.contrast < worst) worst = row.contrast, worstWhat = row.file;
            }
        }
    }
    EXPECT_GT(read, 60) << "too few numbers found on the tour's screens";
    std::printf("%d numbers read on the tour's screens; the worst: %s at %.2f:1\n", read, worstWhat.c_str(), worst);
}

// The parents' gate writes its sum and the typed answer in white labels on its board (the
// game's font); they read at 4.5:1 there.
TEST(PackScreensTest, TheParentsGatesSumAndAnswerAreReadable) {
    // The parents' button held 3 s opens the gate; key 1 (at design x 346, shown squeezed at
    // 371) types a digit.
    GameRun r("wait 3.5\nhold 47 720 3.3\nwait 1\ntap 371 218\nwait 0.5\nscreenshot gate.png\ndump\n", 7);
    const auto shots = r.shots();
    ASSERT_EQ(shots.size(), 1u);
    const gen::Image img = r.picture("gate.png");
    std::vector<Shown> nodes;
    shownNodes(*shots[0].scene, true, nodes);
    std::vector<std::string> read;
    for (const Shown& n : nodes) {
        const Json& j = *n.node;
        if (j["type"] != "Label" || !n.plain || j["text"].get<std::string>().empty()) continue;
        const std::string text = j["text"];
        const gen::WordsRow row = readNumber(img, screenBox(j["bbox"], img.height), gen::rgb(0xFFFFFF), "gate " + text);
        EXPECT_GE(row.contrast, gen::kReadableContrast) << row.file;
        std::printf("%s at %.2f:1\n", row.file.c_str(), row.contrast);
        read.push_back(text);
    }
    // a, the operator, b and the typed digit
    EXPECT_EQ(read.size(), 4u);
}

// --- the fishing sign ------------------------------------------------------------------------

/// The words tesseract reads in a picture ("" when it is not installed).
std::string ocr(const gen::Image& crop, const fs::path& dir) {
    if (std::system("command -v tesseract >/dev/null 2>&1") != 0) return "";
    std::ofstream(dir / "sign.png", std::ios::binary) << gen::encodePng(crop);
    const std::string command =
        "tesseract '" + (dir / "sign.png").string() + "' '" + (dir / "sign").string() + "' --psm 7 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return testing_support::readFile(dir / "sign.txt");
}

// The sign on the boat says the task the mascot asks for: "Biggest" with "Find out maximum
// number", "Smallest" with "Find out minimum number". It is read back from the screenshot by
// OCR where tesseract is installed, and always by the words the pack drew on the picture the
// dump shows. Seeds are played until both tasks have come.
TEST(PackScreensTest, TheFishingSignSaysTheTaskTheMascotAsksFor) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to read the pack's table with (install fonts-dejavu-core)";
    const bool haveOcr = std::system("command -v tesseract >/dev/null 2>&1") == 0;
    if (!haveOcr)
        std::printf(
            "tesseract (Debian's tesseract-ocr) is not installed: the sign is read by its picture's words "
            "only, not by OCR\n");
    bool sawBiggest = false, sawSmallest = false;
    for (unsigned seed = 1; seed <= 12 && !(sawBiggest && sawSmallest); ++seed) {
        GameRun r(scenario::openFromTitle(scenario::Entrance::FishingPier) + "wait 8\nscreenshot sign.png\ndump\n",
                  seed);
        std::string task;
        for (const Json& e : r.events)
            if (e["ev"] == "effect") {
                const std::string f = e["file"];
                if (f == "6_7_tmmn_Find out maximum number.mp3") task = "Biggest";
                if (f == "6_7_tmmn_Find out minimum number.mp3") task = "Smallest";
            }
        ASSERT_FALSE(task.empty()) << "seed " << seed << ": the fishing game asked no task";
        const auto shots = r.shots();
        ASSERT_EQ(shots.size(), 1u);
        const Json* sign = scenario::findNode(*shots[0].scene, [](const Json& n) {
            return n.contains("texture") && n["texture"].get<std::string>().rfind("touch_max_min_find_", 0) == 0;
        });
        ASSERT_NE(sign, nullptr) << "seed " << seed << ": no sign on the boat";
        const assets::Entry* e = assets::find(sign->at("texture").get<std::string>());
        ASSERT_NE(e, nullptr);
        std::vector<std::string> words;
        for (const gen::WordsRow& t : gen::textsOf(*e)) words.push_back(t.words);
        EXPECT_EQ(words, std::vector<std::string>{task}) << "seed " << seed << ": " << e->file << " for " << task;
        if (haveOcr) {
            const gen::Image img = r.picture("sign.png");
            const Box b = screenBox(sign->at("bbox"), img.height);
            gen::Image crop(int(b.w), int(b.h));
            for (int y = 0; y < crop.height; ++y)
                for (int x = 0; x < crop.width; ++x) crop.set(x, y, pixel(img, int(b.x) + x, int(b.y) + y));
            std::string read = ocr(crop, r.dir);
            std::transform(read.begin(), read.end(), read.begin(), ::tolower);
            std::string want = task;
            std::transform(want.begin(), want.end(), want.begin(), ::tolower);
            EXPECT_NE(read.find(want), std::string::npos)
                << "seed " << seed << ": OCR read \"" << read << "\" for " << task;
            read.erase(std::remove(read.begin(), read.end(), '\n'), read.end());
            std::printf("seed %u: asked for the %s, the sign reads \"%s\"\n", seed,
                        task == "Biggest" ? "maximum" : "minimum", read.c_str());
        }
        (task == "Biggest" ? sawBiggest : sawSmallest) = true;
    }
    EXPECT_TRUE(sawBiggest && sawSmallest) << "the seeds played did not bring both tasks";
}

}  // namespace
