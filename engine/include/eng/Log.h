// The engine's debug log and assertion log.
//
// Both write one line to standard error and, when a trace is being recorded, a `log` or
// `assert` event. Neither stops the program: an assertion is a report, not an abort.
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

/// Silences standard error output (tests); trace events are still produced.
void setLogToStderr(bool on);

}  // namespace eng
