// The counting games played from launch by the game binary, as QA plays them: the scripts
// go through the title screen and the world map, and the expectations read the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "Scenarios.h"
#include "core/MiniGameFrame.h"
#include "games/SelectNoScene.h"

using Json = scenario::Json;

namespace {

// The game layers are squeezed to 0.85 of their width about the middle of the screen.
float screenX(float x) { return 512.0f + 0.85f * (x - 512.0f); }

std::string tapLine(float x, float y) {
    char line[64];
    std::snprintf(line, sizeof line, "tap %.1f %.1f\n", x, y);
    return line;
}

// The counting house, and its picker once the fade is over.
std::string toThePicker() { return scenario::openFromTitle(scenario::Entrance::CountingHouse) + "wait 2.5\n"; }

std::string tapTile(int k) {
    eng::Vec2 p = SelectNoScene::tilePlace(k);
    return tapLine(screenX(p.x), p.y);
}

// A tap 20 points above the bottom centre of object i of number n: inside its picture.
std::string tapObject(int n, int i) {
    eng::Vec2 p = frame::objectLayout(n, frame::Layout::Counting)[size_t(i - 1)];
    return tapLine(screenX(p.x), p.y + 20.0f);
}

class CountingScenarios : public ::testing::Test {
protected:
    /// Index of the first `scene` event for `name` from `from` on, -1 when none.
    static int sceneAt(const std::vector<Json>& trace, const std::string& name, size_t from = 0) {
        for (size_t i = from; i < trace.size(); ++i)
            if (trace[i]["ev"] == "scene" && trace[i]["name"] == name) return int(i);
        return -1;
    }
};

// Every sprite under `node` whose picture starts with `prefix`.
std::vector<const Json*> spritesOf(const Json& node, const std::string& prefix) {
    return scenario::findNodes(node, [&](const Json& n) { return scenario::hasTexture(n, prefix); });
}

bool isNumberClip(const std::string& f) {
    return f.size() > 4 && f.find('_') == std::string::npos && std::isdigit((unsigned char)f[0]);
}

}  // namespace

TEST_F(CountingScenarios, PickingFiveCountsFiveObjectsInTheOrderTouched) {
    const int order[5] = {5, 2, 4, 1, 3};
    std::string script = toThePicker() + tapTile(5) + "wait 1\n";
    // During the introduction a touch counts nothing.
    script += tapObject(5, 1) + "wait 3.5\n";
    for (int c = 0; c < 5; ++c) {
        script += tapObject(5, order[c]) + "wait 0.3\n";
        if (c < 4) script += tapObject(5, order[c + 1]) + "wait 1.0\n";  // while its number is said
    }
    script += "dump\nwait 9\ndump\n";
    std::vector<Json> trace = scenario::play(script).events;

    int counting = sceneAt(trace, "NumberCountingScene");
    ASSERT_GT(counting, 0);
    std::vector<std::string> counted;
    const Json* dump = nullptr;
    for (size_t i = size_t(counting); i < trace.size(); ++i) {
        if (trace[i]["ev"] == "dump") {
            dump = &trace[i];
            break;
        }
        if (trace[i]["ev"] == "effect" && isNumberClip(trace[i]["file"])) counted.push_back(trace[i]["file"]);
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"}));
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ((*dump)["globals"]["WhichNo"], 5);
    const Json* game = scenario::gameLayer((*dump)["scene"], "NumberCountingScene");
    ASSERT_NE(game, nullptr);
    std::map<int, std::string> badges;  // object tag -> its badge
    for (const Json& c : (*game)["children"]) {
        if (c["texture"] != "number_counting_5.png") continue;
        EXPECT_EQ(c["opacity"], 150);
        for (const Json& b : c["children"]) badges[c["tag"]] = b["texture"];
    }
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(badges[order[c - 1]], "count_numbers_letter_" + std::to_string(c) + ".png") << order[c - 1];

    // The win: the number said again with its objects, and the overlay in.
    const Json& last = trace.back();
    ASSERT_EQ(last["ev"], "dump");
    const Json* won = scenario::gameLayer(last["scene"], "NumberCountingScene");
    ASSERT_NE(won, nullptr);
    size_t said = 0;
    for (size_t i = size_t(counting); i < trace.size(); ++i)
        said += trace[i]["ev"] == "effect" && trace[i]["file"] == "5_1.mp3";
    EXPECT_EQ(said, 2u);  // in the introduction and at the end
}

TEST_F(CountingScenarios, NextAfterTwentyLeadsBackToThePicker) {
    std::string script = toThePicker() + tapTile(20) + "wait 5\n";
    for (int i = 1; i <= 20; ++i) script += tapObject(20, i) + "wait 1.5\n";
    script += "wait 8\n" + tapLine(screenX(412), 329.441f) + "wait 1\ndump\n";
    std::vector<Json> trace = scenario::play(script).events;
    int counting = sceneAt(trace, "NumberCountingScene");
    ASSERT_GT(counting, 0);
    size_t counted = 0;
    for (size_t i = size_t(counting); i < trace.size(); ++i)
        counted += trace[i]["ev"] == "effect" && isNumberClip(trace[i]["file"]) && trace[i]["file"] != "20.mp3";
    EXPECT_EQ(counted, 19u);  // 1 to 19; "20.mp3" is said at the count and at the end
    int picker = sceneAt(trace, "SelectNoScene", size_t(counting));
    ASSERT_GT(picker, counting);
    EXPECT_EQ(trace.back()["globals"]["WhichNo"], 21);
    EXPECT_NE(scenario::gameLayer(trace.back()["scene"], "SelectNoScene"), nullptr);
}

// From launch, puzzle after puzzle (tests/runner/object_puzzles.txt): all four tiles are
// tapped during the opening clip, so only the right one is answered, and next brings the
// following puzzle.
TEST_F(CountingScenarios, ObjectCountsStayInTheRangeOfEachPuzzleAndOnlyTheRightTileIsTaken) {
    const int kPuzzles = 30;
    const std::string script = scenario::readScenario("object_puzzles.txt", scenario::Entrance::ObjectHouse);
    ASSERT_FALSE(script.empty());
    std::vector<Json> trace = scenario::play(script).events;

    int puzzle = 0, count = 0;
    std::vector<std::string> answered;  // effects of the puzzle after its dump
    bool afterDump = false;
    auto closePuzzle = [&] {
        if (puzzle == 0 || !afterDump) return;
        SCOPED_TRACE(puzzle);
        EXPECT_EQ(std::count(answered.begin(), answered.end(), "btn.mp3"), 2) << "the right tile and next";
        EXPECT_EQ(std::count(answered.begin(), answered.end(), std::to_string(count) + ".mp3"), 1);
        for (const std::string& f : answered) EXPECT_NE(f.rfind("negative_", 0), 0u) << f;
    };
    for (const Json& e : trace) {
        if (e["ev"] == "log" && e["text"].get<std::string>().rfind("WhichObject Generate:", 0) == 0) {
            closePuzzle();
            ++puzzle;
            count = std::stoi(e["text"].get<std::string>().substr(21));
            int largest = puzzle >= 20 ? 20 : puzzle >= 10 ? 10 : 5;
            EXPECT_GE(count, 1) << puzzle;
            EXPECT_LE(count, largest) << puzzle;
            answered.clear();
            afterDump = false;
        } else if (e["ev"] == "dump" && puzzle > 0) {
            afterDump = true;
            EXPECT_EQ(e["globals"]["TapToCount"], puzzle + 1);
            const Json* game = scenario::gameLayer(e["scene"], "ObjectCountingScene");
            ASSERT_NE(game, nullptr) << puzzle;
            std::vector<const Json*> tiles = spritesOf(*game, "select_number_"),
                                     objects = spritesOf(*game, "counting_objects_" + std::to_string(count) + ".png");
            ASSERT_EQ(tiles.size(), 4u) << puzzle;
            std::set<int> numbers;
            int right = 0;
            for (const Json* t : tiles) {
                int n = (*t)["tag"];
                numbers.insert(n);
                right += n == count;
                EXPECT_EQ((*t)["texture"], "select_number_" + std::to_string(n) + ".png");
            }
            EXPECT_EQ(numbers.size(), 4u) << puzzle;
            EXPECT_EQ(right, 1) << puzzle;
            EXPECT_EQ(int(objects.size()), count) << puzzle;
        } else if (e["ev"] == "effect" && afterDump) {
            answered.push_back(e["file"]);
        }
    }
    closePuzzle();
    EXPECT_EQ(puzzle, kPuzzles + 1);  // the last next built one more
}
