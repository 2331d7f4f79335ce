// The missing-number train and the memory cards played end to end by the game binary, the
// way QA replays them: entered from the world map, touched through the device path, checked
// on the trace and its dumps.
//
// Each scenario runs twice with one seed: a first run opens the game and dumps it, so that
// the second run knows where the seed put the cards and can touch them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Scenarios.h"

using Json = scenario::Json;

namespace {

// From the title screen to the train's and the phone's entrances. These scenarios leave the
// map 5 s before the arrow: the draws the seeds give below are those of that wait.
const std::string kOpenTrain = scenario::openFromTitle(scenario::Entrance::Train, 5);
const std::string kOpenCards = scenario::openFromTitle(scenario::Entrance::Phone, 5);

// A run, and when in it the entrance was tapped and the game began.
struct Played : scenario::Trace {
    long long sceneFrame = -1;  // the game's scene started
    long long tapFrame = -1;    // the entrance was tapped (its title spoken)
};

using scenario::isNumberClip;
bool isPraise(const std::string& f) {
    static const std::set<std::string> praise = {
        "Awesome.mp3",     "Great Effort.mp3", "Bravo.mp3",       "Amazing Effort.mp3", "Superb.mp3",
        "Excellent.mp3",   "Very Good.mp3",    "Marvellous.mp3",  "Nice Going.mp3",     "Wonderful.mp3",
        "Great.mp3",       "Keep it up.mp3",   "Brilliant.mp3",   "Remarkable.mp3",     "Bingo.mp3",
        "Outstanding.mp3", "Incredible.mp3",   "Fantabulous.mp3", "Lovely.mp3"};
    return praise.count(f) > 0;
}

using scenario::gameLayer;

/// Sprites directly in `layer` whose picture starts with `prefix`.
std::vector<const Json*> spritesOf(const Json& layer, const std::string& prefix) {
    std::vector<const Json*> out;
    for (const Json& c : layer["children"])
        if (scenario::hasTexture(c, prefix)) out.push_back(&c);
    return out;
}
struct Vec {
    float x, y;
};
struct Box {
    float x, y, w, h;
    float midX() const { return x + w / 2; }
    float midY() const { return y + h / 2; }
};
Box boxOf(const Json& n) { return {n["bbox"][0], n["bbox"][1], n["bbox"][2], n["bbox"][3]}; }
int numberIn(const std::string& texture) {  // "memory_card_12.png" -> 12
    size_t end = texture.rfind('.'), start = texture.rfind('_', end) + 1;
    return std::atoi(texture.substr(start, end - start).c_str());
}

class TrainCardsScenarioTest : public ::testing::Test {
protected:
    static Played play(const std::string& script, uint32_t seed, const char* title) {
        Played r;
        static_cast<scenario::Trace&>(r) = scenario::play(script, seed);
        for (const Json& e : r.events) {
            if (e["ev"] == "scene" && r.sceneFrame < 0 && e["name"] != "MainScene" && e["name"] != "DemoLavelScreen")
                r.sceneFrame = e["frame"];
            if (e["ev"] == "effect" && e["file"] == title && r.tapFrame < 0) r.tapFrame = e["frame"];
        }
        return r;
    }
    /// Script lines that, after the entrance's tap, run until `seconds` of the game's own time.
    static std::string untilGameTime(const Played& first, double seconds) {
        long long frames = first.sceneFrame - (first.tapFrame + 1) + (long long)(seconds * 60.0 + 0.5);
        return "frames " + std::to_string(frames) + "\n";
    }
};

// --- the train ---------------------------------------------------------------------------

struct TrainLayout {
    int target = 0;
    std::map<int, Box> cards;  // by the number on the card
    Box gap{};
};

TrainLayout readTrain(const Played& r, const Json& scene) {
    TrainLayout t;
    for (const std::string& text : r.logTexts()) {
        if (text.rfind("targetNo :", 0) == 0) t.target = std::atoi(text.c_str() + 10);
    }
    const Json* layer = gameLayer(scene, "FindMissingNumber");
    if (!layer) return t;
    for (const Json* card : spritesOf(*layer, "bg_find_missing_number_")) t.cards[(*card)["tag"]] = boxOf(*card);
    for (const Json* marker : spritesOf(*layer, "find_missing_number_btn.png"))
        if ((*marker)["pos"][0].get<float>() < 100000) t.gap = boxOf(*marker);
    return t;
}

TEST_F(TrainCardsScenarioTest, TrainCardsWaitForTheTrainCountOnTheGapBeforeReleaseAndGoHomeWhenWrong) {
    const uint32_t seed = 7;
    const char* title = "8_find_missing_number.mp3";
    Played probe = play(kOpenTrain + "wait 3\n", seed, title);
    ASSERT_GE(probe.sceneFrame, 0) << "the train did not open from the map";
    Played first = play(kOpenTrain + untilGameTime(probe, 11.5) + "dump\n", seed, title);
    TrainLayout t = readTrain(first, first.dumpScene(0));
    ASSERT_EQ(t.cards.size(), 3u);
    ASSERT_EQ(t.cards.count(t.target), 1u);
    int wrong = 0;
    for (auto& [n, box] : t.cards)
        if (n != t.target) wrong = n;
    const Box right = t.cards[t.target], other = t.cards[wrong];
    auto at = [](float x, float y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; };

    std::string s = kOpenTrain + untilGameTime(probe, 6.0);
    // Before the train stands: where the card will be, and where it waits below the screen.
    for (float y : {right.midY(), right.midY() - 540})
        s += "down 0" + at(right.midX(), y) + "frames 1\nmove 0" + at(right.midX(), 500) + "frames 1\nup 0" +
             at(right.midX(), 500) + "frames 1\n";
    s += "dump\n";                                              // dump 0
    s += "frames " + std::to_string(int(5.5 * 60) - 6) + "\n";  // back at 11.5 s of game time
    // The wrong card dragged right over the gap, held there, then lifted.
    Vec over{t.gap.midX(), t.gap.midY() - 60};
    s += "down 1" + at(other.midX(), other.midY()) + "frames 1\nmove 1" + at(over.x, over.y) + "frames 1\n";
    s += "dump\n";                                          // dump 1: held over the gap
    s += "up 1" + at(over.x, over.y) + "frames 1\ndump\n";  // dump 2: home again
    // The right card: first short of the gap, then its upper-right corner just over the gap's
    // lower-left corner (its bottom centre follows the finger).
    Vec corner{t.gap.x - right.w / 2 + 2, t.gap.y - right.h + 2};
    s += "down 2" + at(right.midX(), right.midY()) + "frames 1\nmove 2" + at(corner.x - 40, corner.y - 40) +
         "frames 1\ndump\n";                                               // dump 3: held short of it
    s += "move 2" + at(corner.x, corner.y) + "frames 1\ndump\n";           // dump 4: counted, still held
    s += "frames 30\nup 2" + at(corner.x, corner.y) + "frames 1\ndump\n";  // dump 5: lifted
    Played r = play(s, seed, title);
    ASSERT_EQ(r.of("dump").size(), 6u);

    auto cardNode = [&](size_t dump, int number) -> const Json* {
        const Json* layer = gameLayer(r.dumpScene(dump), "FindMissingNumber");
        for (const Json* c : spritesOf(*layer, "bg_find_missing_number_"))
            if ((*c)["tag"] == number) return c;
        return nullptr;
    };
    // Touched before the cards have risen: nothing moved, nothing said.
    for (int n : {t.target, wrong}) EXPECT_NEAR((*cardNode(0, n))["pos"][1].get<float>(), -362.811f, 0.01f);

    // The wrong card follows the finger over the gap and is not taken; lifted, it goes home.
    EXPECT_NEAR(boxOf(*cardNode(1, wrong)).midX(), t.gap.midX(), 1.0f);
    EXPECT_EQ((*cardNode(1, wrong))["z"], 10);
    EXPECT_TRUE((*cardNode(1, t.target))["visible"].get<bool>());
    EXPECT_NEAR((*cardNode(2, wrong))["pos"][1].get<float>(), 178.0f, 0.01f);
    EXPECT_NEAR(boxOf(*cardNode(2, wrong)).midX(), other.midX(), 0.5f);
    EXPECT_EQ((*cardNode(2, wrong))["z"], 1);
    const long long wrongLifted = r.of("dump")[2]["frame"];
    EXPECT_TRUE(r.effects(isPraise, 0).empty() || r.effects(isPraise)[0]["frame"] > wrongLifted);

    // Short of the gap the right card is still held; with a corner over it, it counts at once,
    // while the finger is still down.
    EXPECT_TRUE((*cardNode(3, t.target))["visible"].get<bool>());
    EXPECT_FALSE((*cardNode(4, t.target))["visible"].get<bool>());
    auto praise = r.effects(isPraise);
    ASSERT_EQ(praise.size(), 1u);
    const long long dropFrame = praise[0]["frame"];
    // (A dump stands before the frame of the commands beside it: the corner's move is the
    // only thing in the frames between dumps 3 and 4.)
    EXPECT_GE(dropFrame, r.of("dump")[3]["frame"].get<long long>());
    EXPECT_LT(dropFrame, r.of("dump")[4]["frame"].get<long long>());
    EXPECT_LT(dropFrame, r.of("dump")[5]["frame"].get<long long>() - 30);  // the lift came later
    EXPECT_FALSE((*cardNode(5, t.target))["visible"].get<bool>());
}

// --- the memory cards ----------------------------------------------------------------------

struct Card {
    int number;
    Box box;
};

/// The twelve cards of a dumped deal, by position (a face and its back share one).
std::vector<Card> readDeal(const Json& scene) {
    std::vector<Card> cards;
    const Json* layer = gameLayer(scene, "CardMatch");
    if (!layer) return cards;
    for (const Json* face : spritesOf(*layer, "memory_card_"))
        if ((*face)["texture"] != "memory_card_back.png") cards.push_back({numberIn((*face)["texture"]), boxOf(*face)});
    return cards;
}

std::string tapAt(const Box& b) { return "tap " + std::to_string(b.midX()) + " " + std::to_string(b.midY()) + "\n"; }

TEST_F(TrainCardsScenarioTest, EveryDealHasSixNumbersTwiceOverManySeeds) {
    const char* title = "9_memory_phone.mp3";
    Played first = play(kOpenCards + "wait 3\n", 1, title);
    ASSERT_GE(first.sceneFrame, 0) << "the cards did not open from the map";
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Played r = play(kOpenCards + untilGameTime(first, 1.0) + "dump\n", seed, title);
        std::vector<Card> cards = readDeal(r.dumpScene(0));
        ASSERT_EQ(cards.size(), 12u);
        std::map<int, int> perNumber;
        std::set<std::pair<int, int>> places;
        for (const Card& c : cards) {
            ++perNumber[c.number];
            places.insert({int(c.box.midX()), int(c.box.midY())});
            seen.insert(c.number);
        }
        EXPECT_EQ(perNumber.size(), 6u);
        for (auto& [n, k] : perNumber) EXPECT_EQ(k, 2) << n;
        EXPECT_EQ(places.size(), 12u);
    }
    EXPECT_GT(seen.size(), 15u);
}

TEST_F(TrainCardsScenarioTest, CardsSpeakTheFirstOfAPairTurnBackAfterAMismatchAndSixPairsBringTheOverlay) {
    const uint32_t seed = 7;
    const char* title = "9_memory_phone.mp3";
    Played first = play(kOpenCards + "wait 3\n", seed, title);
    ASSERT_GE(first.sceneFrame, 0);
    first = play(kOpenCards + untilGameTime(first, 1.0) + "dump\n", seed, title);
    std::vector<Card> cards = readDeal(first.dumpScene(0));
    ASSERT_EQ(cards.size(), 12u);
    auto partner = [&](size_t i) {
        for (size_t j = 0; j < cards.size(); ++j)
            if (j != i && cards[j].number == cards[i].number) return j;
        return i;
    };
    size_t a = 0, b = 0;
    while (cards[b].number == cards[a].number) ++b;

    std::string s = kOpenCards + untilGameTime(first, 5.2);
    // A mismatch: the first card says its number, the second does not.
    // (A tap is a down and, a frame later, its lift; what follows stands in the lift's frame.)
    s += tapAt(cards[a].box) + "wait 1.5\n" + tapAt(cards[b].box);
    s += "frames 56\ndump\n";                                // 0.95 s after the second card: both open
    s += "frames 4\ndump\n";                                 // 1.02 s: turning back, still locked
    s += tapAt(cards[partner(a)].box);                       // 1.02 s: ignored
    s += "frames 6\n" + tapAt(cards[partner(a)].box);        // 1.13 s: taken, and it says its number
    s += "wait 1.5\n" + tapAt(cards[a].box) + "wait 1.2\n";  // ...and is matched
    // Every other pair, the last one timed.
    std::set<int> done = {cards[a].number};
    for (size_t i = 0; i < cards.size(); ++i) {
        if (done.count(cards[i].number)) continue;
        done.insert(cards[i].number);
        s += tapAt(cards[i].box) + "wait 1.5\n" + tapAt(cards[partner(i)].box);
        s += done.size() < 6 ? "wait 1.2\n" : "frames 140\ndump\nframes 14\ndump\n";  // 2.35 s, 2.58 s
    }
    Played r = play(s, seed, title);

    // The first card's number, then nothing from the second; the encouragement instead.
    auto numbers = r.effects(isNumberClip, r.sceneFrame);
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]["file"], std::to_string(cards[a].number) + ".mp3");
    auto negatives = r.effects(scenario::startingWith("negative_"));
    ASSERT_EQ(negatives.size(), 1u);
    long long second = negatives[0]["frame"].get<long long>() - 6;  // said 0.1 s after the touch
    for (const Json& n : numbers) EXPECT_FALSE(n["frame"] > second && n["frame"] <= second + 60) << n.dump();

    // Whether a dump shows the card's face (or its back): the first picture of it at its place.
    auto shows = [&](size_t dump, const Card& c, bool back) {
        const Json* side = scenario::findNode(r.dumpScene(dump), [&](const Json& n) {
            return scenario::hasTexture(n, "memory_card_") && (n["texture"] == "memory_card_back.png") == back &&
                   std::abs(boxOf(n).midX() - c.box.midX()) < 1 && std::abs(boxOf(n).midY() - c.box.midY()) < 1;
        });
        return side && (*side)["visible"].get<bool>();
    };
    EXPECT_TRUE(shows(0, cards[a], false) && shows(0, cards[b], false));
    EXPECT_TRUE(shows(1, cards[a], true) && shows(1, cards[b], true));  // turned back from 1.0 s

    // At 1.12 s the partner is taken: its number is the second one said.
    EXPECT_EQ(numbers[1]["file"], std::to_string(cards[partner(a)].number) + ".mp3");
    EXPECT_NEAR(numbers[1]["frame"].get<long long>() - second, 68 + 6, 3);

    // Six pairs: all_complete 2.2 s after the last card, the overlay between 2.35 s and 2.58 s.
    auto dumps = r.of("dump");
    ASSERT_EQ(dumps.size(), 4u);
    long long last = dumps[2]["frame"].get<long long>() - 141;
    auto allComplete = r.effects(scenario::named("all_complete.mp3"));
    ASSERT_EQ(allComplete.size(), 1u);
    EXPECT_NEAR(allComplete[0]["frame"].get<long long>() - last, 132, 3);
    auto overlayX = [&](size_t dump) {
        const Json* layer = gameLayer(r.dumpScene(dump), "CardMatch");
        for (const Json& c : (*layer)["children"])
            if (c["type"] == "Layer" && !c.contains("class")) return c["pos"][0].get<float>();
        return -1.0f;
    };
    EXPECT_EQ(overlayX(2), 11111.0f);
    EXPECT_EQ(overlayX(3), 0.0f);
}

}  // namespace

namespace {

// --- leaving --------------------------------------------------------------------------------

/// Script lines with two fingers down on the well-done overlay's next (finger 0) and home
/// (finger 1) buttons in one frame, then lifted: the overlay's layer is squeezed with the game.
const std::string kNextAndHomeTogether =
    "down 0 427 329.441\ndown 1 597 329.441\nframes 1\nup 0 427 329.441\nup 1 597 329.441\n";

}  // namespace

// The close control dropped 2.2 s after the right card's drop: the world map comes, and the
// train's rolling sound, due 2.53 s after the drop, never starts over it.
TEST_F(TrainCardsScenarioTest, TheCloseControlAfterTheDropLeavesBeforeTheTrainRollsOn) {
    const uint32_t seed = 7;
    const char* title = "8_find_missing_number.mp3";
    Played probe = play(kOpenTrain + "wait 3\n", seed, title);
    ASSERT_GE(probe.sceneFrame, 0);
    Played first = play(kOpenTrain + untilGameTime(probe, 11.5) + "dump\n", seed, title);
    TrainLayout t = readTrain(first, first.dumpScene(0));
    ASSERT_EQ(t.cards.count(t.target), 1u);
    const Box right = t.cards[t.target];
    const Vec corner{t.gap.x - right.w / 2 + 2, t.gap.y - right.h + 2};
    auto at = [](float x, float y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
    std::string s = kOpenTrain + untilGameTime(probe, 11.5);
    s += "down 2" + at(right.midX(), right.midY()) + "frames 1\nmove 2" + at(corner.x, corner.y) + "frames 1\n";
    s += "up 2" + at(corner.x, corner.y);
    scenario::Writer leave;
    leave.frames(132 - 32);
    leave.close();  // dropped 2.2 s after the card
    leave.wait(3);
    Played r = play(s + leave.text.str(), seed, title);
    auto praise = r.effects(isPraise);
    ASSERT_EQ(praise.size(), 1u);
    const long long dropped = praise[0]["frame"];
    auto scenes = r.of("scene", dropped);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "DemoLavelScreen");
    EXPECT_NEAR(scenes[0]["frame"].get<long long>() - dropped, 133, 2);
    EXPECT_TRUE(r.effects(scenario::named("8_fmn_train_moving.mp3"), dropped).empty());
}

// Six pairs, then next and home pressed by two fingers in one frame: one press sound, one
// scene change (next, whose finger came first), one music.
TEST_F(TrainCardsScenarioTest, NextAndHomeInOneFrameChangeTheSceneOnce) {
    const uint32_t seed = 7;
    const char* title = "9_memory_phone.mp3";
    Played first = play(kOpenCards + "wait 3\n", seed, title);
    ASSERT_GE(first.sceneFrame, 0);
    first = play(kOpenCards + untilGameTime(first, 1.0) + "dump\n", seed, title);
    std::vector<Card> cards = readDeal(first.dumpScene(0));
    ASSERT_EQ(cards.size(), 12u);
    std::string s = kOpenCards + untilGameTime(first, 5.2);
    std::set<int> done;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (!done.insert(cards[i].number).second) continue;
        for (size_t j = i + 1; j < cards.size(); ++j)
            if (cards[j].number == cards[i].number) s += tapAt(cards[i].box) + "wait 1.5\n" + tapAt(cards[j].box);
        s += "wait 1.2\n";
    }
    s += "wait 3\ndump\n" + kNextAndHomeTogether + "wait 1\n";
    Played r = play(s, seed, title);
    const long long pressed = r.of("dump").back()["frame"];
    EXPECT_EQ(r.effects(scenario::named("btn.mp3"), pressed).size(), 1u);
    auto scenes = r.of("scene", pressed);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "CardMatch");
    EXPECT_EQ(r.of("music", pressed).size(), 1u);
}
