/*
 * Builds each trace line as text and writes it to a file or standard output. The write method gets
 * its line from traceLine, which puts the stamp first and passes the event's fields to appendJson;
 * that recurses through nested values and sends floats to formatNumber. Output is buffered by
 * stdio, so an error may surface only in flush or close. Failures gather in one flag that stays
 * false until the next successful open.
 */
#include "TraceWriter.h"

#include <eng/NumberText.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace runner {

std::string formatNumber(double v) {
    if (!std::isfinite(v)) return "null";
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so 400 is enough.
    char buf[400];
    auto res = eng::formatFixed(buf, buf + sizeof buf, v, 6);
    std::string s(buf, res.ptr);
    size_t dot = s.find('.');
    if (dot == std::string::npos) return s;
    size_t last = s.find_last_not_of('0');
    if (last == dot) {
        // Whole after rounding: no decimals, and no "-0".
        s.erase(dot);
        if (s == "-0") s = "0";
        return s;
    }
    // Keeps at least three decimals: "0.100000" has its dot at 1 and its last nonzero digit at 2,
    // so max(3, 5) leaves "0.100"; "0.016667" gives max(8, 5) and stays whole.
    size_t keep = std::max(last + 1, dot + 4);
    s.erase(keep);
    return s;
}

namespace {

void appendString(std::string& out, const std::string& s) {
    // nlohmann escapes exactly as JSON needs; broken UTF-8 (a log line of raw bytes) is
    // replaced rather than thrown on.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Walks the value itself rather than calling dump on the whole, because dump would print floats in
// the library's own format.
void appendJson(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                appendString(out, it.key());
                out += ':';
                appendJson(out, it.value());
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                appendJson(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            appendString(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::number_float:
            out += formatNumber(value.get<double>());
            break;
        case Json::value_t::number_integer:
            out += std::to_string(value.get<int64_t>());
            break;
        // Kept apart from the signed case so that values above the int64_t maximum print
        // correctly.
        case Json::value_t::number_unsigned:
            out += std::to_string(value.get<uint64_t>());
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        default:  // null, discarded, binary
            out += "null";
            break;
    }
}

std::string traceLine(double t, uint64_t frame, const std::string& ev, const Json& fields) {
    std::string line = "{\"t\":" + formatNumber(t) + ",\"frame\":" + std::to_string(frame) + ",\"ev\":";
    appendString(line, ev);
    // Fields that are not an object, null included, are dropped and the line holds the stamp
    // alone, as in {"t":0.100,"frame":6,"ev":"dump"}.
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // The stamp is the writer's; an event cannot overwrite it.
            if (it.key() == "t" || it.key() == "frame" || it.key() == "ev") continue;
            line += ',';
            appendString(line, it.key());
            line += ':';
            appendJson(line, it.value());
        }
    }
    line += '}';
    return line;
}

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::string& path, std::string& error) {
    close();
    if (path == "-") {
        _out = stdout;
        _ownsFile = false;
    } else {
        _out = std::fopen(path.c_str(), "wb");
        if (!_out) {
            error = "cannot write the trace to " + path + ": " + std::strerror(errno);
            return false;
        }
        _ownsFile = true;
    }
    // Clears any failure of the previous output, so ok() has to be read before opening again.
    _ok = true;
    return true;
}

void TraceWriter::write(double t, uint64_t frame, const std::string& ev, const Json& fields) {
    if (!_out) return;
    _line = traceLine(t, frame, ev, fields);
    _line += '\n';
    if (std::fwrite(_line.data(), 1, _line.size(), _out) != _line.size()) _ok = false;
    _dirty = true;
}

void TraceWriter::flush() {
    if (!_out || !_dirty) return;
    if (std::fflush(_out) != 0) _ok = false;
    _dirty = false;
}

void TraceWriter::close() {
    if (!_out) return;
    // Must run while _out is still set, as flush does nothing without it. Standard output is
    // flushed here but left open for the rest of the program.
    flush();
    // Closing can report a failed write too, so ok() is final only after close(); leaving the
    // close to the destructor loses that result.
    if (_ownsFile && std::fclose(_out) != 0) _ok = false;
    _out = nullptr;
    _ownsFile = false;
}

}  // namespace runner
