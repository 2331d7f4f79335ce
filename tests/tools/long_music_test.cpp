// A pack whose title music is three hours of 8 kbit/s silence (11 MB): what a clip costs in
// memory does not grow with its length. The game's tour, a 3-second video and the audit each
// stay under 400 MB at their peak (the tour takes about 140 MB with any pack; decoding the
// whole piece took 3.8 GB in the audit and 5.6 GB in the video).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The game's and the audit's stated bound. Under the address sanitizer every allocation
// carries shadow memory and a quarantine, so the same runs take about half as much again;
// its bound is raised to 1 GB, still far under what an hour of decoded sound takes (GBs).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBoundKB = 1024 * 1024;
#else
constexpr long kBoundKB = 400 * 1024;
#endif

// Silent MPEG-2.5 layer III frames at 8 kbit/s, 8 kHz, mono: 72 bytes for 576 samples.
std::string silence(double seconds) {
    std::string frame(72, '\0');
    frame[0] = char(0xFF), frame[1] = char(0xE3), frame[2] = char(0x18), frame[3] = char(0xC0);
    std::string out;
    const size_t frames = size_t(seconds * 8000 / 576) + 1;
    out.reserve(frames * frame.size());
    for (size_t i = 0; i < frames; ++i) out += frame;
    return out;
}

using Outcome = testing_support::ProgramOutcome;

// Runs a program with its output thrown away; its exit status and its peak resident memory.
Outcome run(const std::vector<std::string>& args) { return testing_support::runProgram(args); }

}  // namespace

TEST(LongMusic, HoursOfTitleMusicKeepTheGameAndTheAuditWithinTheirMemory) {
    const fs::path pack = fs::temp_directory_path() / ("tilko-long-music-" + std::to_string(::getpid()));
    fs::remove_all(pack);
    fs::create_directories(pack);
    for (const auto& f : fs::directory_iterator(TILKO_DEFAULT_ASSETS))
        if (f.path().filename().string()[0] != '.') fs::create_symlink(f.path(), pack / f.path().filename());
    fs::remove(pack / "main_bg.mp3");
    std::ofstream(pack / "main_bg.mp3", std::ios::binary) << silence(3 * 3600);
    const std::string script = (pack / "three-seconds.txt").string();
    std::ofstream(script) << "wait 3\n";

    const Outcome tour = run({TILKO_BINARY, "--headless", "--seed", "7", "--assets", pack.string(), "--script",
                              TILKO_SOURCE_DIR "/scripts/tour.txt", "--trace", (pack / "tour.jsonl").string(),
                              "--screenshots", (pack / "shots").string()});
    const Outcome video = run({TILKO_BINARY, "--headless", "--seed", "7", "--assets", pack.string(), "--script", script,
                               "--video", (pack / "three-seconds.mp4").string()});
    fs::remove(script);
    const Outcome audit = run({TILKO_ASSETS_TOOL, "audit", pack.string()});
    fs::remove_all(pack);

    EXPECT_EQ(tour.status, 0);
    EXPECT_EQ(video.status, 0);
    EXPECT_EQ(audit.status, 1);  // the script, the trace and the video are files nothing names
    EXPECT_LT(tour.peakKB, kBoundKB);
    EXPECT_LT(video.peakKB, kBoundKB);
    EXPECT_LT(audit.peakKB, kBoundKB);
    std::cout << "peak memory: tour " << tour.peakKB / 1024 << " MB, video " << video.peakKB / 1024 << " MB, audit "
              << audit.peakKB / 1024 << " MB\n";
}
