/*
 * Turns the argument list into an Options value, or into one message that names the offending
 * option. Switches without a value are matched by hand in the loop; the others go through a table
 * that pairs each name with a description of a good value and a setter. The setters lean on the
 * small number parsers at the top, which accept a text only when all of it is a number in range.
 * Rules that involve two options, or the meaning of a finished value, are checked after the loop,
 * so the order of the arguments does not matter to them.
 */
#include "Options.h"

#include <eng/NumberText.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#ifndef TILKO_VERSION
// Fallback for a build that does not define the version itself.
#define TILKO_VERSION "0.0.0"
#endif

namespace runner {

namespace {

// Digits only, from the first character to the last: from_chars skips no spaces, and stopping
// early, as at the x of "12x", counts as failure. A number too big for 64 bits comes back through
// ec, one above max through the last test. `out` is written only on success.
bool parseUnsigned(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > max) return false;
    out = v;
    return true;
}

// Splits at the first x of either case: "1024x768" gives "1024" and "768". In "1024x768x2" the
// second part is "768x2", which parseUnsigned refuses, as it does the empty part of "x768".
bool parseWindow(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint64_t pw = 0, ph = 0;
    // Larger frames than this are a typing mistake, and the screenshot renderer would
    // allocate them whole.
    constexpr uint64_t kMaxSide = 16384;
    if (!parseUnsigned(s.substr(0, x), kMaxSide, pw) || !parseUnsigned(s.substr(x + 1), kMaxSide, ph)) return false;
    // parseUnsigned has an upper limit only, so a zero side has to be refused here.
    if (pw == 0 || ph == 0) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

// Takes negative numbers too; the range is the caller's to check.
bool parseSeconds(const std::string& s, double& out) {
    double v = 0;
    auto [end, ec] = eng::parseDouble(s.data(), s.data() + s.size(), v);
    // A NaN must stop here: it compares false with everything, so the range test of --seconds
    // would let it through.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// The defaults and limits quoted here are plain text, so they must be changed by hand along with
// the values in the code, such as the window size in Options.
std::string usageText() {
    return "Usage: tilkoland [OPTIONS]\n"
           "\n"
           "Plays Tilkoland in a window, or plays a scenario script headless and writes a trace.\n"
           "\n"
           "  --headless          no window, no sound device; frames of exactly 1/60 s, as fast as possible\n"
           "  --assets DIR        folder of pictures, sounds, skeletons, particles and fonts\n"
           "                      (default: the placeholder pack, found beside the binary in its build\n"
           "                      tree, else in PREFIX/share/tilkoland/assets for a binary installed in\n"
           "                      PREFIX/games or PREFIX/bin, else in /usr/share/tilkoland/assets)\n"
           "  --window WxH        window size in pixels (default 1024x768)\n"
           "  --seed N            seed for every random source (default: from the clock; the seed\n"
           "                      used is printed on standard error)\n"
           "  --script FILE       scenario to play; - reads standard input\n"
           "  --trace FILE        write the trace (JSON Lines) here; - is standard output\n"
           "  --seconds S         headless: run S seconds of game time (default 10 without a script;\n"
           "                      with a script the run ends with the script unless S is longer)\n"
           "  --screenshots DIR   folder for the pictures the script's screenshot command writes\n"
           "                      (default: the current folder)\n"
           "  --publisher NAME    publisher name used in the store search address\n"
           "  --monkey N          headless: play seeded random touches (taps, holds, drags, several\n"
           "                      fingers, cancels, touches outside, background) instead of a script\n"
           "                      for --seconds; a summary goes to standard error\n"
           "  --video FILE        record every frame (60 a second, the window's size) with the game's\n"
           "                      sound as an MP4 file (H.264 and AAC); headless or windowed;\n"
           "                      not '-' (an MP4 cannot go to standard output)\n"
           "  --verbose           every log line of the game and the engine, and the video encoder's\n"
           "                      own lines, on standard error (without: only warnings, errors and\n"
           "                      where the files went)\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Script commands (one a line, # starts a comment; times in seconds of game time,\n"
           "rounded up to whole frames; X Y in window points, origin bottom left, y up):\n"
           "  wait S | frames N | down ID X Y | move ID X Y | up ID X Y | cancel ID X Y\n"
           "  tap X Y | hold X Y S | drag X1 Y1 X2 Y2 S | dump | screenshot NAME.png\n"
           "  background | foreground | image-saved true|false\n"
           "\n"
           "Exit status: 0 normal end, 2 bad option or script error, 1 anything else.\n";
}

std::string versionText() { return std::string("tilkoland ") + TILKO_VERSION + "\n"; }

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Filled in place of `out`, which is assigned only once everything has passed. The setters
    // below hold a reference to it and may store a value before refusing it, since a refusal
    // discards the whole object.
    Options o;
    using Setter = std::function<bool(const std::string&)>;
    // Options that take a value; each setter says whether the value is acceptable, and
    // the message below names the option.
    const std::map<std::string, std::pair<const char*, Setter>> valued = {
        {"--assets",
         {"a folder",
          [&](const std::string& v) {
              o.assets = v;
              return !v.empty();
          }}},
        {"--window",
         {"a size like 1024x768", [&](const std::string& v) { return parseWindow(v, o.windowWidth, o.windowHeight); }}},
        {"--seed",
         {"a whole number from 0 to 4294967295",
          [&](const std::string& v) {
              uint64_t s = 0;
              // The limit is the largest 32-bit value, so the cast below loses nothing. 0 is a
              // seed like any other, distinct from an absent one.
              if (!parseUnsigned(v, 0xffffffffu, s)) return false;
              o.seed = uint32_t(s);
              return true;
          }}},
        {"--script",
         {"a file name or -",
          [&](const std::string& v) {
              o.script = v;
              return !v.empty();
          }}},
        {"--trace",
         {"a file name or -",
          [&](const std::string& v) {
              o.trace = v;
              return !v.empty();
          }}},
        {"--seconds",
         {"a number of seconds from 0 to 86400",
          [&](const std::string& v) {
              double s = 0;
              // Both ends are accepted: 0 and 86400 pass.
              if (!parseSeconds(v, s) || s < 0 || s > kMaxSeconds) return false;
              o.seconds = s;
              return true;
          }}},
        {"--screenshots",
         {"a folder",
          [&](const std::string& v) {
              o.screenshots = v;
              return !v.empty();
          }}},
        {"--publisher",
         {"a name",
          [&](const std::string& v) {
              o.publisher = v;
              return !v.empty();
          }}},
        {"--video",
         {"a file name",
          [&](const std::string& v) {
              o.video = v;
              return !v.empty();
          }}},
        {"--monkey",
         {"a whole number from 0 to 4294967295",
          [&](const std::string& v) {
              uint64_t s = 0;
              if (!parseUnsigned(v, 0xffffffffu, s)) return false;
              o.monkey = uint32_t(s);
              return true;
          }}},
    };

    // Goes by index because an option may take the next argument as its value. An option given
    // twice keeps the later value.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Parsing goes on after this, so a bad option further along still fails the command line.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        std::string value;
        // Tells "--seed=" (a value that is empty, refused by the setter) from "--seed" (a value
        // still to be fetched).
        bool inlineValue = false;
        // Cuts at the first '=' only, so "--trace=a=b" names the file "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto it = valued.find(arg);
        if (it == valued.end()) {
            // The bare switches were handled above, so one arrives here only with a value
            // attached, as in "--headless=1".
            if (arg == "--headless" || arg == "--help" || arg == "--verbose" || arg == "--version")
                error = arg + " takes no value";
            else if (arg.rfind("-", 0) == 0)
                error = "unknown option " + arg + " (see --help)";
            else
                error = "unexpected argument '" + arg + "' (see --help)";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + it->second.first;
                return false;
            }
            // Taken whatever it starts with, so "--script -" works and "--seconds -1" is refused
            // by its setter for being out of range.
            value = args[++i];
        }
        // The description completes the sentence: "--window: '0x5' is not a size like 1024x768".
        if (!it->second.second(value)) {
            error = arg + ": '" + value + "' is not " + it->second.first;
            return false;
        }
    }
    // Tests whether a number was given, not its value, so "--monkey 0" counts.
    if (o.monkey && !o.script.empty()) {
        error = "--monkey plays instead of a script: give --monkey or --script, not both";
        return false;
    }
    if (o.video == "-") {
        // An MP4 keeps its index where it can seek back to; standard output cannot.
        error = "--video: '-' (standard output) cannot take an MP4 file; give a file name";
        return false;
    }
    if (o.monkey) o.headless = true;  // the monkey plays as fast as the machine allows
    out = o;
    return true;
}

}  // namespace runner
