// A corrupted pack, file by file: every kind of file the game reads is in turn cut short,
// garbled, emptied, made larger than its reader takes, and replaced by a folder, a FIFO and
// a link to a device. The game plays a short tour of the screens that read it without a
// crash or a hang and logs the file by name; the audit names it and exits with 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProgram;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The title with its monkey and the parents' gate (its TrueType labels), the world map
// with its skeletons and the fountain's particles, and the bubble game with its bitmap font.
constexpr const char* kTour =
    "wait 1\n"
    "tap 303 692\n"  // the monkey (its WAV)
    "wait 0.5\n"
    "hold 47 720 3.1\n"  // the parents' gate
    "wait 0.5\n"
    "tap 735.5 600\n"  // the gate's close button
    "wait 0.8\n"
    "tap 516 162\n"  // play: the world map
    "wait 4\n"
    "hold 961 244 2\n"
    "tap 549 300\n"  // the fountain
    "wait 1\n"
    "hold 63 244 3\n"
    "hold 961 244 11.75\n"
    "wait 0.3\n"
    "tap 512 308\n"  // the bubble house
    "wait 8\n";

struct Outcome {
    int status = -1;  // exit status; -1 when it had to be killed
    std::string out;
};

// Runs a program with its output in a file, killing it after `limit` (a hang).
Outcome runFor(const std::vector<std::string>& args, const fs::path& output, std::chrono::seconds limit) {
    Outcome r;
    r.status = runProgram(args, output, limit).status;
    r.out = readFile(output);
    return r;
}

class PackSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pack_ = fs::temp_directory_path() / ("tilko-sweep-" + std::to_string(::getpid()));
        fs::remove_all(pack_);
        fs::copy(TILKO_DEFAULT_ASSETS, pack_, fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { fs::remove_all(pack_); }

    static fs::path pack_;
};
fs::path PackSweep::pack_;

struct Damage {
    const char* what;
    std::function<void(const fs::path&, const std::string&)> apply;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        {"cut to half its length",
         [](const fs::path& p, const std::string& b) { writeFile(p, b.substr(0, b.size() / 2)); }},
        {"garbled in its first kilobyte (or first half)",
         [](const fs::path& p, const std::string& b) {
             std::string g = b;
             for (size_t i = 0; i < std::min<size_t>(g.size() / 2, 1024); ++i) g[i] = char((i * 37 + 11) & 0xff);
             writeFile(p, g);
         }},
        {"empty", [](const fs::path& p, const std::string&) { writeFile(p, ""); }},
        {"larger than any reader takes",
         [](const fs::path& p, const std::string& b) {
             writeFile(p, b);
             fs::resize_file(p, uintmax_t(300) << 20);  // sparse: nothing is written
         }},
        {"a folder", [](const fs::path& p, const std::string&) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a device", [](const fs::path& p, const std::string&) { fs::create_symlink("/dev/zero", p); }},
    };
    return list;
}

// One file of each kind, each read on the tour, with its group in the manifest.
const struct {
    const char* file;
    const char* group;
} kFiles[] = {
    {"default_title.png", "title"},
    {"Tilkoland.mp3", "title"},
    {"main_bg.mp3", "title"},
    {"monkey.WAV", "title"},
    {"ARLRDBD.TTF", "fonts"},
    {"tilko_side_new.json", "skeletons"},
    {"tilko_side_new.atlas", "skeletons"},
    {"Fountain1.plist", "world_map"},
    {"font_3.fnt", "fonts"},
};

TEST_F(PackSweep, EveryKindOfDamagedFileIsLoggedByTheGameAndNamedByTheAudit) {
    const fs::path work = pack_.parent_path() / (pack_.filename().string() + "-out");
    fs::create_directories(work);
    fs::path script = work / "tour.txt";
    writeFile(script, kTour);
    for (const auto& f : kFiles) {
        const fs::path path = pack_ / f.file;
        const std::string original = readFile(path);
        ASSERT_FALSE(original.empty()) << f.file;
        for (const Damage& d : damages()) {
            SCOPED_TRACE(std::string(f.file) + " " + d.what);
            fs::remove(path);
            d.apply(path, original);

            const fs::path trace = work / "trace.jsonl";
            Outcome game = runFor({TILKO_BINARY, "--headless", "--seed", "7", "--assets", pack_.string(), "--script",
                                   script.string(), "--trace", trace.string()},
                                  work / "game.txt", std::chrono::seconds(120));
            EXPECT_EQ(game.status, 0) << game.out.substr(0, 2000);
            bool logged = false;
            std::istringstream lines(readFile(trace));
            for (std::string line; std::getline(lines, line);)
                logged |= line.find("\"ev\":\"log\"") != std::string::npos && line.find(f.file) != std::string::npos;
            EXPECT_TRUE(logged) << "the game does not log " << f.file;

            Outcome audit = runFor({TILKO_ASSETS_TOOL, "audit", pack_.string(), "--group", f.group}, work / "audit.txt",
                                   std::chrono::seconds(120));
            EXPECT_EQ(audit.status, 1) << audit.out.substr(0, 2000);
            EXPECT_NE(audit.out.find(f.file), std::string::npos) << audit.out.substr(0, 2000);

            std::error_code ec;
            fs::remove_all(path, ec);
            writeFile(path, original);
        }
    }
    fs::remove_all(work);
}

}  // namespace
