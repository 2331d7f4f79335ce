// The trace file: one JSON object a line, stamped with the game time and frame of the
// moment it happened, written so that the same run gives the same bytes.
//
// Numbers: whole values are written as integers ("3", "0"); others with six decimals at
// most and three at least ("0.100", "0.016667", "512.25" as "512.250"). Rounding to six
// decimals hides the float noise of values kept in single precision (0.1f is
// 0.100000001490116...), and a value that rounds to a whole number is written whole.
// Not-a-number and infinities are written as null.
#pragma once

#include <eng/Trace.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace runner {

using Json = eng::trace::Json;

/// One number as the trace writes it.
std::string formatNumber(double v);
/// Appends `value` as compact JSON with the trace's number format.
void appendJson(std::string& out, const Json& value);
/// One trace line (without the newline): "t", "frame", "ev", then the event's fields.
std::string traceLine(double t, uint64_t frame, const std::string& ev, const Json& fields);

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// Opens FILE, or standard output for "-". False with a message when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return _out != nullptr; }
    void write(double t, uint64_t frame, const std::string& ev, const Json& fields);
    /// Hands what was written so far to the system (end of a frame, end of the run).
    void flush();
    /// False when a write failed (disk full, closed pipe).
    bool ok() const { return _ok; }
    void close();

private:
    std::FILE* _out = nullptr;
    bool _ownsFile = false;
    bool _ok = true;
    bool _dirty = false;
    std::string _line;
};

}  // namespace runner
