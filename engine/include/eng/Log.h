// The engine's debug log and assertion log.
//
// Both write one line to standard error and, when a trace is being recorded, a `log` or
// `assert` event. Neither stops the program: an assertion is a report, not an abort.
// Warnings and quiet lines are about the machine rather than the game: they go to standard
// error only (quiet ones with verbose logging) and never into the trace, so a trace is the
// same on every machine.
#pragma once

#include <string>

namespace eng {

/// printf-style debug log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Debug log line under a tag ("main: ...").
void logTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Reports a failed assertion with its message; the program goes on.
void logAssert(const std::string& message);
/// Logs `message` only the first time this key is seen (missing files are named once).
void logOnce(const std::string& key, const std::string& message);

/// A warning about the machine or the run, not the game (a missing encoder setting): always
/// on standard error, never a trace event. Under a tag ("video: ...").
void logWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A quiet line under a tag: the chatter of a library the program uses (the video encoder's
/// own lines). On standard error only with verbose logging, never a trace event.
void logQuiet(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Whether quiet lines reach standard error (off by default).
void setLogVerbose(bool on);

/// Silences standard error output (tests); trace events are still produced.
void setLogToStderr(bool on);

}  // namespace eng
