// Balloon pop and min/max fishing played by the game binary through the world map, as QA
// plays them: the numbers on the balloons over many seeds, wrong taps in one frame, five
// pops in one frame with the overlay and the spoken result on time; the fishing task's right
// answer over many seeds, the opening voice's lock, the rope's aim and the overlay.
//
// The balloons move, so a run that taps them is planned from a first run with the same seed
// and script that dumps the scene at the frames of the taps: until a balloon is popped
// nothing a touch does changes the physics, so the second run finds them where the dumps say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "core/ClipDurations.h"

using Json = scenario::Json;

namespace {

// Opens a game from the title: the way to its entrance on the world map, the entrance's
// wait and fade.
const std::string kToBalloons = scenario::openFromTitle(scenario::Entrance::BalloonTree) + "wait 2.2\n";
const std::string kToFishing = scenario::openFromTitle(scenario::Entrance::FishingPier) + "wait 2.2\n";

// --- reading dumps -----------------------------------------------------------------------------

using scenario::hasTexture;

struct Box {
    double x, y, w, h;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};
Box boxOf(const Json& n) { return {n["bbox"][0], n["bbox"][1], n["bbox"][2], n["bbox"][3]}; }

struct Balloon {
    int number;
    Box box;
    bool tappable;
};
std::vector<Balloon> balloonsOf(const Json& dump) {
    std::vector<Balloon> out;
    const Json* layer = scenario::gameLayer(dump["scene"], "BallonPop");
    if (!layer) return out;
    for (const Json& c : (*layer)["children"])
        if (hasTexture(c, "baloon_"))
            out.push_back({std::stoi(c["name"].get<std::string>()), boxOf(c), c["opacity"] == 255});
    return out;
}
int askedNumber(const Json& dump) {
    const Json* layer = scenario::gameLayer(dump["scene"], "BallonPop");
    for (const Json& c : (*layer)["children"])
        if (c["type"] == "Label") return std::stoi(c["text"].get<std::string>());
    return 0;
}
/// A point of balloon i that no other tappable balloon covers.
std::optional<std::pair<double, double>> clearPoint(const std::vector<Balloon>& all, size_t i) {
    const Box& b = all[i].box;
    for (double fy : {0.5, 0.35, 0.65, 0.2, 0.8})
        for (double fx : {0.5, 0.3, 0.7}) {
            double px = b.x + fx * b.w, py = b.y + fy * b.h;
            if (px < 5 || px > 1019 || py < 5 || py > 763) continue;
            bool covered = false;
            for (size_t k = 0; k < all.size(); ++k) covered |= k != i && all[k].tappable && all[k].box.contains(px, py);
            if (!covered) return std::make_pair(px, py);
        }
    return std::nullopt;
}
/// The overlay layer of a game: the Layer child holding "overlay.png".
const Json* overlayOf(const Json& layer) {
    for (const Json& c : layer["children"])
        if (c["type"] == "Layer")
            for (const Json& g : c["children"])
                if (hasTexture(g, "overlay.png")) return &c;
    return nullptr;
}

std::string touchLine(const char* kind, int finger, std::pair<double, double> p) {
    std::ostringstream s;
    s << kind << " " << finger << " " << p.first << " " << p.second << "\n";
    return s.str();
}

}  // namespace

TEST(BalloonFishingRun, FiveBalloonsCarryTheAskedNumberAndFiveOthersOverManySeeds) {
    std::set<int> asked;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        scenario::Trace r = scenario::play(kToBalloons + "wait 1\ndump\n", seed);
        ASSERT_EQ(r.lastScene(), "BallonPop");
        auto dumps = r.of("dump");
        ASSERT_EQ(dumps.size(), 1u);
        int n = askedNumber(dumps[0]);
        asked.insert(n);
        std::multiset<int> others;
        int right = 0;
        for (const Balloon& b : balloonsOf(dumps[0])) {
            if (b.number == n)
                ++right;
            else
                others.insert(b.number);
        }
        EXPECT_EQ(right, 5);
        EXPECT_EQ(others.size(), 5u);
        EXPECT_EQ(std::set<int>(others.begin(), others.end()).size(), 5u);
        EXPECT_EQ(others.count(n), 0u);
    }
    EXPECT_GE(asked.size(), 6u);
}

TEST(BalloonFishingRun, TheSameSeedFliesTheSameBalloonsByteForByte) {
    // Half a minute of balloons, the scene dumped every 2 s, then a tap where they fly.
    std::string script = kToBalloons;
    for (int k = 0; k < 15; ++k) script += "wait 2\ndump\n";
    script += "tap 700 450\nwait 1\ndump\n";
    scenario::Trace a = scenario::play(script, 11), b = scenario::play(script, 11);
    ASSERT_EQ(a.lastScene(), "BallonPop");
    EXPECT_EQ(a.of("dump").size(), 16u);
    EXPECT_TRUE(a.bytes == b.bytes) << "two runs of seed 11 differ";
}

TEST(BalloonFishingRun, WrongTapsGiveOneFeedbackAndFivePopsEndTheGameOnTime) {
    const unsigned seed = 7;
    // Past the introduction (0.1 + 3.24 + 5 s), then: two wrong taps in one frame, a third
    // 0.2 s later, and 1 s after it the five right balloons in one frame.
    const std::string plan = kToBalloons + "wait 8.5\ndump\nframes 12\ndump\nframes 60\ndump\n";
    scenario::Trace first = scenario::play(plan, seed);
    ASSERT_EQ(first.lastScene(), "BallonPop");
    auto d = first.of("dump");
    ASSERT_EQ(d.size(), 3u);
    const int n = askedNumber(d[0]);

    auto pick = [&](const Json& dump, bool right, int count) {
        std::vector<std::pair<double, double>> points;
        auto all = balloonsOf(dump);
        for (size_t i = 0; i < all.size() && int(points.size()) < count; ++i)
            if ((all[i].number == n) == right)
                if (auto p = clearPoint(all, i)) points.push_back(*p);
        return points;
    };
    auto wrong0 = pick(d[0], false, 2), wrong1 = pick(d[1], false, 1), right = pick(d[2], true, 5);
    ASSERT_EQ(wrong0.size(), 2u);
    ASSERT_EQ(wrong1.size(), 1u);
    ASSERT_EQ(right.size(), 5u) << "five right balloons each with a point of its own";

    std::string script = kToBalloons + "wait 8.5\n";
    script += touchLine("down", 5, wrong0[0]) + touchLine("down", 6, wrong0[1]) + "frames 1\n";
    script += touchLine("up", 5, wrong0[0]) + touchLine("up", 6, wrong0[1]) + "frames 11\n";
    script += touchLine("down", 5, wrong1[0]) + "frames 1\n" + touchLine("up", 5, wrong1[0]) + "frames 59\n";
    for (int f = 0; f < 5; ++f) script += touchLine("down", f, right[size_t(f)]);
    script += "frames 1\n";
    for (int f = 0; f < 5; ++f) script += touchLine("up", f, right[size_t(f)]);
    script += "frames 146\ndump\nframes 6\ndump\nwait 6\ndump\n";
    scenario::Trace r = scenario::play(script, seed);
    ASSERT_EQ(r.lastScene(), "BallonPop");

    // One feedback for the three wrong taps.
    EXPECT_EQ(r.effects(scenario::startingWith("negative_")).size(), 1u);
    // The five pops, all in the frame of the fingers.
    auto pops = r.logFrames("True");
    ASSERT_EQ(pops.size(), 5u);
    const long long popped = pops[0];
    EXPECT_EQ(pops[4], popped);

    // The overlay comes 2.5 s after the last pop.
    auto dumps = r.of("dump");
    ASSERT_EQ(dumps.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const Json* layer = scenario::gameLayer(dumps[size_t(k)]["scene"], "BallonPop");
        ASSERT_NE(layer, nullptr);
        const Json* overlay = overlayOf(*layer);
        ASSERT_NE(overlay, nullptr);
        long long at = dumps[size_t(k)]["frame"].get<long long>() - popped;
        EXPECT_EQ((*overlay)["pos"][0].get<double>() == 0.0, at >= 150) << "at frame " << at << " after the pops";
    }
    // Every balloon has flown off the top.
    for (const Balloon& b : balloonsOf(dumps[2])) EXPECT_GT(b.box.y, 768) << b.number;

    // The number and its object word from 5.86 s, one after the other.
    auto number = scenario::framesOf(r.effects(scenario::named(std::to_string(n) + ".mp3")));
    auto object = scenario::framesOf(r.effects(scenario::named(std::to_string(n) + "_1.mp3")));
    ASSERT_FALSE(number.empty());
    ASSERT_EQ(object.size(), 1u);
    EXPECT_NEAR(double(number.back() - popped), (5.86 + 0.1) * 60, 2);
    EXPECT_NEAR(double(object[0] - number.back()), BallonSundDurationNOo[n] * 60, 2);
}

TEST(BalloonFishingRun, FishingCatchesTheLargestOrSmallestNumberShown) {
    std::set<int> tasks;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        scenario::Trace look = scenario::play(kToFishing + "dump\n", seed);
        ASSERT_EQ(look.lastScene(), "FindMaxNumber");
        auto looked = look.of("dump");
        ASSERT_EQ(looked.size(), 1u);
        const Json* layer = scenario::gameLayer(looked[0]["scene"], "FindMaxNumber");
        ASSERT_NE(layer, nullptr);
        std::vector<std::pair<int, Box>> numbers;
        for (const Json& c : (*layer)["children"])
            if (hasTexture(c, "max_min_")) numbers.push_back({c["tag"].get<int>(), boxOf(c)});
        ASSERT_EQ(numbers.size(), 3u);
        const bool maximum = !look.logFrames("WhichFindNo :1").empty();
        tasks.insert(maximum ? 1 : 2);
        auto right =
            maximum
                ? std::max_element(numbers.begin(), numbers.end(), [](auto& a, auto& b) { return a.first < b.first; })
                : std::min_element(numbers.begin(), numbers.end(), [](auto& a, auto& b) { return a.first < b.first; });
        const int target = right->first;
        std::ostringstream tapRight;
        tapRight << "tap " << right->second.x + right->second.w / 2 << " " << right->second.y + right->second.h / 2
                 << "\n";

        // A tap on it during the opening voice (locked for 5.38 or 5.04 s), one once it is over.
        std::string script = kToFishing + "wait 1\n" + tapRight.str() + "wait 4.8\n" + tapRight.str() +
                             "dump\nframes 116\ndump\nframes 6\ndump\n";
        scenario::Trace r = scenario::play(script, seed);
        auto caught = r.logFrames("IS TRUE");
        ASSERT_EQ(caught.size(), 1u);
        EXPECT_TRUE(r.logFrames("IS FALSE").empty());
        auto dumps = r.of("dump");
        ASSERT_EQ(dumps.size(), 3u);

        // The rope turned and stretched so that its lower end lies on the number's top.
        const Json* game = scenario::gameLayer(dumps[0]["scene"], "FindMaxNumber");
        const Json *rope = nullptr, *number = nullptr;
        for (const Json& c : (*game)["children"]) {
            if (hasTexture(c, "touch_max_min_fish_hook_rope.png")) rope = &c;
            if (hasTexture(c, "max_min_") && c["tag"] == target) number = &c;
        }
        ASSERT_NE(rope, nullptr);
        ASSERT_NE(number, nullptr);
        double turn = (*rope)["rotation"].get<double>() * M_PI / 180, length = (*rope)["scale"][1].get<double>() * 1240;
        double endX = (*rope)["pos"][0].get<double>() - length * std::sin(turn);
        double endY = (*rope)["pos"][1].get<double>() - length * std::cos(turn);
        EXPECT_NEAR(endX, (*number)["pos"][0].get<double>(), 0.5);
        EXPECT_NEAR(endY, (*number)["pos"][1].get<double>(), 0.5);
        EXPECT_EQ((*number)["opacity"], 253);

        // The overlay follows 2.0 s after the catch.
        for (size_t k = 1; k < 3; ++k) {
            const Json* overlay = overlayOf(*scenario::gameLayer(dumps[k]["scene"], "FindMaxNumber"));
            ASSERT_NE(overlay, nullptr);
            long long at = dumps[k]["frame"].get<long long>() - caught[0];
            EXPECT_EQ((*overlay)["pos"][0].get<double>() == 0.0, at >= 120) << at;
        }
    }
    EXPECT_EQ(tasks.size(), 2u);
}

// The fishing task caught, then next and home pressed by two fingers in one frame once the
// overlay is in: one press sound, one scene change (next, whose finger came first).
TEST(BalloonFishingRun, FishingNextAndHomeInOneFrameChangeTheSceneOnce) {
    const unsigned seed = 1;
    scenario::Trace look = scenario::play(kToFishing + "dump\n", seed);
    const Json* layer = scenario::gameLayer(look.dumpScene(0), "FindMaxNumber");
    ASSERT_NE(layer, nullptr);
    std::vector<std::pair<int, Box>> numbers;
    for (const Json& c : (*layer)["children"])
        if (hasTexture(c, "max_min_")) numbers.push_back({c["tag"].get<int>(), boxOf(c)});
    ASSERT_EQ(numbers.size(), 3u);
    const bool maximum = !look.logFrames("WhichFindNo :1").empty();
    auto less = [](auto& a, auto& b) { return a.first < b.first; };
    auto right = maximum ? std::max_element(numbers.begin(), numbers.end(), less)
                         : std::min_element(numbers.begin(), numbers.end(), less);
    std::ostringstream s;
    s << kToFishing << "wait 5.8\ntap " << right->second.x + right->second.w / 2 << " "
      << right->second.y + right->second.h / 2 << "\nwait 2.5\ndump\n"
      << "down 0 427 329.441\ndown 1 597 329.441\nframes 1\nup 0 427 329.441\nup 1 597 329.441\nwait 1\n";
    scenario::Trace r = scenario::play(s.str(), seed);
    ASSERT_EQ(r.logFrames("IS TRUE").size(), 1u);
    const long long pressed = r.of("dump").back()["frame"];
    EXPECT_EQ(r.effects(scenario::named("btn.mp3"), pressed).size(), 1u);
    auto scenes = r.of("scene", pressed);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "FindMaxNumber");
}
