// A pack in another language than English, made as a player makes it (`generate DIR
// --language CODE`, from scratch, with voices): it audits clean, every clip fits the time
// the game gives it without losing a word, its words and clips are its own, and the tour
// played on it does what it does on the English pack.
//
// The one difference a trace may show is a voice clip's stop: when the game stops a clip
// (leaving a scene stops every sound), the trace records the stop only while the clip still
// plays, and a clip in another language is shorter or longer than the English one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Programs.h"
#include "Scenarios.h"
#include "TestSupport.h"
#include "core/AssetManifest.h"

namespace {

namespace fs = std::filesystem;

// Polish: the language whose clips are hardest to fit (its object clips are hurried most).
constexpr const char* kLanguage = "pl";

gen::RunResult tool(std::vector<std::string> args) {
    args.insert(args.begin(), TILKO_ASSETS_TOOL);
    return gen::runProgram(args, 600);
}

// The trace's lines without the stops of voice clips.
std::vector<std::string> withoutVoiceStops(const scenario::Trace& t, int& dropped) {
    std::set<long long> voices;
    std::vector<std::string> out;
    for (const scenario::Json& e : t.events) {
        if (e["ev"] == "effect") {
            const assets::Entry* entry = assets::find(e["file"].get<std::string>());
            if (entry && entry->kind == assets::Kind::Voice) voices.insert(e["id"].get<long long>());
        }
        if (e["ev"] == "effect_stop" && voices.count(e["id"].get<long long>())) {
            ++dropped;
            continue;
        }
        out.push_back(e.dump());
    }
    return out;
}

TEST(LanguagePack, MadeFromScratchItAuditsCleanFitsEveryClipAndPlaysTheEnglishTour) {
    const gen::Toolbox& t = gen::toolbox();
    if (t.espeak.empty() || t.lame.empty()) GTEST_SKIP() << "espeak-ng or lame is not installed: no spoken pack";
    const fs::path pack = TILKO_LANGUAGE_PACK, english = TILKO_DEFAULT_ASSETS;
    ASSERT_TRUE(fs::is_directory(english)) << "the build writes the English pack into " << english;
    fs::remove_all(pack);

    const gen::RunResult made = tool({"generate", pack.string(), "--language", kLanguage, "--jobs", "2"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output.find("stand-in silences"), std::string::npos) << made.output;
    EXPECT_EQ(made.output.find("too long even when hurried"), std::string::npos)
        << "a clip lost the end of its words:\n"
        << made.output;

    const gen::RunResult audit = tool({"audit", pack.string()});
    EXPECT_EQ(audit.exitCode, 0) << audit.output;

    // Its own words and voice: the play button and the number clips differ from English,
    // the numbered pictures do not.
    using testing_support::readFile;
    EXPECT_NE(readFile(pack / "btn_play.png"), readFile(english / "btn_play.png"));
    EXPECT_NE(readFile(pack / "7.mp3"), readFile(english / "7.mp3"));
    EXPECT_EQ(readFile(pack / "select_number_7.png"), readFile(english / "select_number_7.png"));

    const std::string tour = readFile(fs::path(TILKO_SOURCE_DIR) / "scripts/tour.txt");
    ASSERT_FALSE(tour.empty());
    const scenario::Trace inEnglish = scenario::play(tour, 7, english.string());
    const scenario::Trace translated = scenario::play(tour, 7, pack.string());
    int droppedEnglish = 0, droppedTranslated = 0;
    const std::vector<std::string> a = withoutVoiceStops(inEnglish, droppedEnglish);
    const std::vector<std::string> b = withoutVoiceStops(translated, droppedTranslated);
    ASSERT_GT(a.size(), 500u);
    EXPECT_GT(droppedEnglish, 0) << "the tour stops no voice clip: the comparison above tells nothing of them";
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "event " << i << " of the tour differs";
}

}  // namespace
