// The scooter ride played end to end by the game binary, the way QA replays it: the
// scenarios tests/runner/scooter_ride.txt and scooter_ride_leave.txt reach the ride from the
// title screen, and these checks read the trace and its dumps. The number placement is the
// game's own random draw; every check holds for whatever the draw gives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scenarios.h"

using Json = scenario::Json;

namespace {

// The committed ride scenarios walk to the scooter from the title.
std::vector<Json> play(const std::string& name) { return scenario::playFile(name, scenario::Entrance::Scooter).events; }

// What one dump shows of the ride.
struct Number {
    int n;
    float y;     // on the road layer: 317 on the road, 618 in the air (before bobbing)
    float maxX;  // right edge on screen
    bool collected;
};
struct RideView {
    long long frame;
    float roadX;
    float bikeY;
    float bikeLeft;  // left edge of the collecting box of the bike on screen
    std::vector<Number> numbers;
    float slotOneX;
    bool slotsMoving;
    std::map<int, Json> finish;  // board numbers by n
    bool ended;                  // the board is up
};

const Json* child(const Json& node, const std::function<bool(const Json&)>& pred) {
    for (const Json& c : node["children"])
        if (pred(c)) return &c;
    return nullptr;
}
bool holds(const Json& layer, const std::string& texture) {
    for (const Json& c : layer["children"])
        if (c.value("texture", "") == texture) return true;
    return false;
}
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::optional<RideView> viewOf(const Json& dump) {
    const Json* ride = child(dump["scene"], [](const Json& c) { return c.value("class", "") == "BikeRide"; });
    if (!ride) return std::nullopt;
    RideView v{};
    v.frame = dump["frame"];
    const Json* road = child(*ride, [](const Json& c) { return holds(c, "bg_bike_ride_tilable_road_1.png"); });
    const Json* bike = child(*ride, [](const Json& c) { return holds(c, "bike_ride_main_bike_front_3.png"); });
    if (!road || !bike) return std::nullopt;
    v.roadX = (*road)["pos"][0];
    v.bikeY = (*bike)["pos"][1];
    const Json* front =
        child(*bike, [](const Json& c) { return c.value("texture", "") == "bike_ride_main_bike_front_3.png"; });
    v.bikeLeft = float((*front)["bbox"][0]) - 20;
    for (const Json& s : (*road)["children"]) {
        std::string t = s.value("texture", "");
        if (!startsWith(t, "bike_ride_number_")) continue;
        float maxX = float(s["bbox"][0]) + float(s["bbox"][2]);
        v.numbers.push_back({s["tag"], s["pos"][1], maxX, s["opacity"] == 254});
    }
    for (const Json& s : (*ride)["children"]) {
        std::string t = s.value("texture", "");
        if (t == "bike_ride_bar_nuber_empty_1.png" || t == "bike_ride_bar_nuber_fill_1.png") {
            v.slotOneX = s["pos"][0];
            v.slotsMoving = s["actions"] != 0;
        }
        if (startsWith(t, "letter_finish_fill_")) v.finish[std::stoi(t.substr(19))] = s;
        if (t == "bg_car_ride_letters.png") v.ended = true;
    }
    return v;
}

bool inAir(const Number& n) { return n.y > 450; }

class RideScenarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        trace = new std::vector<Json>(play("scooter_ride.txt"));
        for (const Json& e : *trace)
            if (e["ev"] == "dump")
                if (auto v = viewOf(e)) views->push_back(*v);
    }
    static void TearDownTestSuite() {
        delete trace;
        views->clear();
    }
    static std::vector<Json>* trace;
    static inline std::vector<RideView>* views = new std::vector<RideView>();
};
std::vector<Json>* RideScenarioTest::trace = nullptr;

}  // namespace

TEST_F(RideScenarioTest, RidesWhileAnyFingerStaysDownAndACancelIsALift) {
    // The scenario's first dumps: standing; the ride finger lifted while the jump finger
    // stays (twice, ten frames apart); the last finger lifted (twice); a cancel (twice); back
    // from the background (twice).
    ASSERT_GE(views->size(), 9u);
    const auto& v = *views;
    EXPECT_EQ(v[0].roadX, -88.0f);
    EXPECT_FLOAT_EQ(v[2].roadX, v[1].roadX - 80);  // still riding: 8 points a frame
    EXPECT_LT(v[1].roadX, v[0].roadX);
    EXPECT_EQ(v[4].roadX, v[3].roadX);  // both lifted: standing
    EXPECT_EQ(v[6].roadX, v[5].roadX);  // cancelled: standing
    EXPECT_LT(v[5].roadX, v[4].roadX);  // it had ridden before the cancel
    EXPECT_EQ(v[8].roadX, v[7].roadX);  // back from the background with the finger down: standing
    EXPECT_LT(v[7].roadX, v[6].roadX);  // it had ridden before

    // The background stops the scooter's sound in that very frame (no frame runs meanwhile).
    long long backgroundFrame = -1;
    std::set<long long> loops;
    for (const Json& e : *trace) {
        if (e["ev"] == "effect" && e["file"] == "scooter_loop.mp3") loops.insert(e["id"].get<long long>());
        if (e["ev"] == "effect_stop" && loops.count(e["id"].get<long long>()) && e["frame"] > v[6].frame &&
            backgroundFrame < 0)
            backgroundFrame = e["frame"];
    }
    EXPECT_EQ(backgroundFrame, v[7].frame - 2);
}

// Dumps 9 to 65 of the scenario are the part ridden without a jump; the jumping follows.
constexpr size_t kNoJumpFrom = 9, kNoJumpTo = 65;

TEST_F(RideScenarioTest, AirNumbersNeedAJumpAndRoadNumbersAreCollectedOnTheWay) {
    ASSERT_GT(views->size(), kNoJumpTo);
    int passedRoad = 0;
    std::set<int> seen, airWithJump;
    for (size_t k = 0; k < views->size(); ++k) {
        const RideView& v = (*views)[k];
        bool jumping = k > kNoJumpTo;
        if (k >= kNoJumpFrom && !jumping) {
            EXPECT_EQ(v.bikeY, 0.0f) << v.frame;
        }
        for (const Number& n : v.numbers) {
            seen.insert(n.n);
            // Without a jump an air number is never collected.
            if (!jumping && inAir(n)) {
                EXPECT_FALSE(n.collected) << "air number " << n.n << " at frame " << v.frame;
            }
            if (jumping && inAir(n) && n.collected) airWithJump.insert(n.n);
            // Once past the bike a number on the road has been collected, jump or no jump.
            if (n.maxX < v.bikeLeft && !inAir(n)) {
                EXPECT_TRUE(n.collected) << "road number " << n.n << " at frame " << v.frame;
                ++passedRoad;
            }
        }
    }
    EXPECT_GT(passedRoad, 0);
    EXPECT_FALSE(airWithJump.empty()) << "no number in the air was collected with the jumps";
    EXPECT_EQ(seen.size(), 20u);
    // Every collection is said: the clips "n.mp3" name exactly the collected numbers.
    std::set<int> said;
    for (const Json& e : *trace)
        if (e["ev"] == "effect" && scenario::isNumberClip(e["file"]))
            said.insert(std::stoi(e["file"].get<std::string>()));
    std::set<int> collected;
    for (const Number& n : views->back().numbers)
        if (n.collected) collected.insert(n.n);
    EXPECT_EQ(said, collected);
}

TEST_F(RideScenarioTest, TheBarShiftsAtTheNinthThirteenthAndSeventeenthNumber) {
    std::set<float> shifts;
    for (const RideView& v : *views) {
        if (v.slotsMoving || v.numbers.empty()) continue;
        int sent = 0;
        for (const Number& n : v.numbers) sent = std::max(sent, n.n);
        int steps = (sent >= 9) + (sent >= 13) + (sent >= 17);
        EXPECT_FLOAT_EQ(v.slotOneX, 40.0f - 600.0f * steps) << "after number " << sent;
        shifts.insert(v.slotOneX);
    }
    EXPECT_EQ(shifts, (std::set<float>{-1760, -1160, -560, 40}));
}

TEST_F(RideScenarioTest, TwentyEndsTheRideAndTheBoardShowsExactlyTheCollectedNumbers) {
    const RideView& last = views->back();
    ASSERT_TRUE(last.ended);
    std::set<int> collected;
    for (const Number& n : last.numbers)
        if (n.collected) collected.insert(n.n);
    EXPECT_TRUE(collected.count(20));  // twenty comes on the road
    ASSERT_EQ(last.finish.size(), 20u);
    for (auto& [n, sprite] : last.finish) {
        bool shown = float(sprite["pos"][1]) < 1000;
        EXPECT_EQ(shown, collected.count(n) == 1) << n;
    }
    // Nothing was sent after twenty.
    for (const RideView& v : *views) EXPECT_LE(v.numbers.size(), 20u);
}

TEST(RideLeaveScenario, LeavingThroughTheCloseControlStopsEveryScooterSound) {
    std::vector<Json> trace = play("scooter_ride_leave.txt");
    long long left = -1;
    int rideScenes = 0;
    for (const Json& e : trace)
        if (e["ev"] == "scene") {
            if (e["name"] == "BikeRide") ++rideScenes;
            if (e["name"] == "DemoLavelScreen" && rideScenes > 0) left = e["frame"];
        }
    ASSERT_EQ(rideScenes, 1);
    ASSERT_GT(left, 0) << "the close control did not leave";
    // Each scooter sound is stopped by the time the map comes, and none starts after.
    std::map<long long, long long> loops;  // id -> frame it started
    std::set<long long> stopped;
    for (const Json& e : trace) {
        long long frame = e["frame"];
        if (e["ev"] == "effect" && e["file"] == "scooter_loop.mp3") {
            EXPECT_LT(frame, left);
            loops[e["id"]] = frame;
        }
        if (frame > left) continue;
        if (e["ev"] == "effect_stop") stopped.insert(e["id"].get<long long>());
        if (e["ev"] == "effects_stop_all")
            for (auto& [id, from] : loops) stopped.insert(id);
    }
    ASSERT_FALSE(loops.empty());
    for (auto& [id, from] : loops) EXPECT_TRUE(stopped.count(id)) << "scooter loop " << id;
    for (const Json& e : trace)
        if (e["ev"] == "effect" && e["frame"] >= left - 30) {
            EXPECT_NE(e["file"], "car_2_stop.mp3");
        }
}
