// The game binary's command line: what to run, where the trace and the screenshots go,
// and how the run is seeded. Parsing never runs anything; a bad option is reported as one
// message and the binary exits with status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner {

struct Options {
    bool help = false;
    bool version = false;    ///< --version: print the program's name and version
    bool headless = false;   ///< --headless: no window, no sound device, fixed 1/60 s frames
    bool verbose = false;    ///< --verbose: every log line on standard error, not only warnings
    std::string assets;      ///< --assets DIR (empty: the generated placeholder pack)
    int windowWidth = 1024;  ///< --window WxH, in pixels
    int windowHeight = 768;
    std::optional<uint32_t> seed;          ///< --seed N (absent: a seed from the clock)
    std::string script;                    ///< --script FILE, "-" for standard input (empty: none)
    std::string trace;                     ///< --trace FILE, "-" for standard output (empty: none)
    std::optional<double> seconds;         ///< --seconds S (headless run length in game time)
    std::string screenshots = ".";         ///< --screenshots DIR
    std::optional<std::string> publisher;  ///< --publisher NAME
    std::string video;                     ///< --video FILE (empty: no recording)
    std::optional<uint32_t> monkey;        ///< --monkey N: seeded random touches instead of a script (headless)
};

/// Parses the arguments after the program name. On failure returns false with a message
/// naming the option and what is wrong.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

/// The --help text.
std::string usageText();
/// The --version text: the program's name and version, one line.
std::string versionText();

/// Longest stretch of game time a run or one script command may ask for (a day).
inline constexpr double kMaxSeconds = 86400.0;

}  // namespace runner
