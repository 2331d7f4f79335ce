// The recorded traces: the tour and a few scenario scripts, each played from launch with its
// seed, must give the trace whose line count and SHA-256 digest are recorded in
// tests/runner/trace_digests.tsv. Comparing runs with each other only shows that the game is
// deterministic; the recorded digest also shows when what it does has changed. A change that
// alters the game's behaviour on purpose records the new digest in the same commit and says
// why in its message; any other change of the digest is a fault.
//
// The scripts are played on the pack generated without voices (build/assets-novoices): a
// voice clip's length decides whether the game's stop of it is still a stop the trace
// records, and spoken clips are as long as the speech synthesizer of the machine makes them.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "TestSupport.h"
#include "eng/ClipProbe.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TILKO_SOURCE_DIR;
const std::string kTableName = "tests/runner/trace_digests.tsv";
const fs::path kTable = kSource / kTableName;

/// One recorded trace: the script (from the source folder), its seed, and what it played.
struct Recorded {
    std::string script;
    unsigned seed = 0;
    size_t lines = 0;
    std::string sha256;
    int row = 0;  // its line in the table
};

/// The table's rows: "script seed lines sha256", separated by tabs or blanks; "#" lines and
/// blank lines are comments. A row that does not read so fails the test.
std::vector<Recorded> readTable() {
    std::vector<Recorded> rows;
    std::ifstream in(kTable);
    EXPECT_TRUE(in) << kTable << " is missing";
    int row = 0;
    for (std::string line; std::getline(in, line);) {
        ++row;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Recorded r;
        r.row = row;
        std::string rest;
        if (!(fields >> r.script >> r.seed >> r.lines >> r.sha256) || (fields >> rest) || r.sha256.size() != 64) {
            ADD_FAILURE() << kTable << ":" << row << ": not \"script seed lines sha256\": " << line;
            continue;
        }
        rows.push_back(r);
    }
    return rows;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
    std::string hex;
    char byte[3];
    for (unsigned i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

size_t lineCount(const std::string& bytes) { return size_t(std::count(bytes.begin(), bytes.end(), '\n')); }

/// Where a trace that differs from its record is kept for a look (the build's test folder).
fs::path keptTrace(const Recorded& r) {
    fs::path dir = fs::path(TILKO_DIGEST_OUT);
    fs::create_directories(dir);
    return dir / (fs::path(r.script).stem().string() + "-seed" + std::to_string(r.seed) + ".jsonl");
}

}  // namespace

TEST(RecordedTraces, TheTableHoldsTheTourAndScenarioScripts) {
    bool tour = false, scenario = false;
    for (const Recorded& r : readTable()) {
        EXPECT_TRUE(fs::is_regular_file(kSource / r.script)) << kTable << ":" << r.row << ": no script " << r.script;
        tour |= r.script == "scripts/tour.txt" && r.seed == 7;
        scenario |= r.script.rfind("tests/runner/", 0) == 0;
    }
    EXPECT_TRUE(tour) << "the tour with seed 7 is not recorded in " << kTable;
    EXPECT_TRUE(scenario) << "no scenario script of tests/runner/ is recorded in " << kTable;
}

TEST(RecordedTraces, EachScriptPlaysItsRecordedTrace) {
    ASSERT_TRUE(fs::is_directory(TILKO_DIGEST_ASSETS))
        << TILKO_DIGEST_ASSETS << " is missing: build the target assets_novoices";
    // The pack's sounds and music are lame's (a stand-in silence is 0.3 s long and would
    // time the game's stops of them otherwise).
    const std::string music = testing_support::readFile(fs::path(TILKO_DIGEST_ASSETS) / "main_bg.mp3");
    const eng::audio::ClipProbe title =
        eng::audio::probeClip(reinterpret_cast<const uint8_t*>(music.data()), music.size());
    ASSERT_GT(title.seconds, 1.0) << "the title music of " << TILKO_DIGEST_ASSETS
                                  << " is a stand-in silence: lame is missing (scripts/setup.sh installs it)";
    for (const Recorded& r : readTable()) {
        SCOPED_TRACE(r.script + " with seed " + std::to_string(r.seed));
        const std::string script = testing_support::readFile(kSource / r.script);
        ASSERT_FALSE(script.empty()) << "cannot read " << r.script;
        const scenario::Trace run = scenario::play(script, r.seed, TILKO_DIGEST_ASSETS);
        const std::string digest = sha256Hex(run.bytes);
        ASSERT_EQ(digest.size(), 64u) << "no SHA-256 digest";
        const size_t lines = lineCount(run.bytes);
        if (digest == r.sha256 && lines == r.lines) continue;

        const fs::path kept = keptTrace(r);
        std::ofstream(kept, std::ios::binary) << run.bytes;
        ADD_FAILURE() << r.script << " with seed " << r.seed << " no longer plays its recorded trace.\n"
                      << "  recorded: " << r.lines << " lines, sha256 " << r.sha256 << "\n"
                      << "  now:      " << lines << " lines, sha256 " << digest << "\n"
                      << "The new trace is kept in " << kept.string() << "; a trace of the same script from\n"
                      << "main's build, played the same way, shows what changed:\n"
                      << "  build/tilkoland --headless --assets build/assets-novoices --seed " << r.seed << " --script "
                      << r.script << " --trace before.jsonl\n"
                      << "If the game is meant to behave so now, record the new trace in the same commit\n"
                      << "and say why in its message: in " << kTableName << " line " << r.row << " becomes\n"
                      << "  " << r.script << "\t" << r.seed << "\t" << lines << "\t" << digest << "\n"
                      << "Otherwise the change is a fault.";
    }
}
