// The engine's debug log and assertion log.
//
// Log lines of the game and the engine go, when a trace is being recorded, into a `log` or
// `assert` event with their text, whatever their level. Standard error gets those at or
// above its level: all of them by default; a program run from a terminal (the game binary)
// raises it to warnings, so that a person there sees the faults and not the game's chatter.
// Neither log stops the program: an assertion is a report, not an abort.
//
// Levels: debug lines are the game's and the engine's notes on what they do; info lines say
// how the engine is set up (the renderer chosen); warnings name a fault the program works
// around (a missing or broken file, a refused call, no sound device); errors name a fault
// that loses something the user asked for.
//
// Warnings and quiet lines under a tag (logWarning, logQuiet) are about the machine rather
// than the game: they go to standard error only (quiet ones with verbose logging) and never
// into the trace, so a trace is the same on every machine.
#pragma once

#include <string>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

/// printf-style debug log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Debug log line under a tag ("main: ...").
void logTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// printf-style log line of the given level.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A log line of the given level, as it stands (no format).
void logText(LogLevel level, const std::string& text);
/// Reports a failed assertion with its message (a warning on standard error); the program goes on.
void logAssert(const std::string& message);
/// Logs `message` only the first time this key is seen (missing files are named once);
/// such a line names a fault, so it is a warning unless `level` says otherwise.
void logOnce(const std::string& key, const std::string& message, LogLevel level = LogLevel::Warning);

/// A warning about the machine or the run, not the game (a missing encoder setting): always
/// on standard error, never a trace event. Under a tag ("video: ...").
void logWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A quiet line under a tag: the chatter of a library the program uses (the video encoder's
/// own lines). On standard error only with verbose logging, never a trace event.
void logQuiet(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Whether quiet lines reach standard error (off by default).
void setLogVerbose(bool on);

/// Turns standard error output off (tests) or on again; trace events are still produced.
void setLogToStderr(bool on);
/// The lowest level of log line written to standard error (Debug: every line, the default).
void setStderrLogLevel(LogLevel lowest);
LogLevel stderrLogLevel();

}  // namespace eng
