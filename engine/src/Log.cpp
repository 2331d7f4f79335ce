/*
 * Formats log lines and sends them to stderr, to the trace, or to both. Most of the functions end
 * in writeLine, which filters stderr by level but traces each line. logWarning and logQuiet go to
 * stderr alone and ignore the lowest level.
 */
#include "eng/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "eng/Trace.h"

namespace eng {

namespace {
bool g_stderr = true;
LogLevel g_lowest = LogLevel::Debug;
std::atomic<bool> g_verbose{false};  // read by the threads of libraries that log

// Formats twice, first to measure and then to fill. The first pass uses up its va_list, hence the
// copy. For "ab%d" with 7 the length is 3 and the second call gets room for 4, the last being the
// string's own terminator. A format error or an empty result gives an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string s(size_t(n), '\0');
    std::vsnprintf(s.data(), s.size() + 1, format, args);
    return s;
}

// The trace gets every line, with the same text whatever its level, so a run's trace does
// not depend on how loud its terminal is.
void writeLine(const char* ev, LogLevel level, const std::string& text) {
    // The event name is "log" or "assert", so its first letter is enough to choose the prefix.
    if (g_stderr && level >= g_lowest) std::fprintf(stderr, "%s%s\n", ev[0] == 'a' ? "assert: " : "", text.c_str());
    trace::event(ev, {{"text", text}});
}
}  // namespace

void setLogToStderr(bool on) { g_stderr = on; }
void setLogVerbose(bool on) { g_verbose = on; }
void setStderrLogLevel(LogLevel lowest) { g_lowest = lowest; }
LogLevel stderrLogLevel() { return g_lowest; }

void logWarning(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    if (g_stderr) std::fprintf(stderr, "%s: %s\n", tag, s.c_str());
}

void logQuiet(const char* tag, const char* format, ...) {
    // Checked before formatting, so a silenced message costs almost nothing.
    if (!g_stderr || !g_verbose) return;
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", tag, s.c_str());
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    writeLine("log", LogLevel::Debug, s);
}

void logTag(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    // The tag becomes part of the text, so the trace shows it too.
    writeLine("log", LogLevel::Debug, std::string(tag) + ": " + s);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    writeLine("log", level, s);
}

// Takes finished text with no format pass, so a percent sign in it stays as it is.
void logText(LogLevel level, const std::string& text) { writeLine("log", level, text); }

void logAssert(const std::string& message) { writeLine("assert", LogLevel::Warning, message); }

// The key decides, not the message: a second message under the same key is dropped even if its
// text differs. A key also counts as seen when its line was too low in level for stderr.
void logOnce(const std::string& key, const std::string& message, LogLevel level) {
    static std::unordered_set<std::string> seen;
    if (seen.insert(key).second) writeLine("log", level, message);
}

}  // namespace eng
