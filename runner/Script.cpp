/*
 * Turns scenario text into frame-stamped actions and plays them back point by point. parseScript
 * cuts the text into lines and words, finds each command in a table, and lets that entry check its
 * arguments and append actions through a LineParser. The parsers of one script share a single
 * timeline point that only moves forward, which leaves the action list sorted by frame;
 * ScriptCursor::take and Script::framesNeeded both rely on that order. A drag is stored as one
 * action, so the cursor keeps the drag in progress between calls and holds a pointer to the
 * script, which has to stay alive and unchanged while it plays.
 */
#include "Script.h"

#include <eng/NumberText.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "Options.h"

namespace runner {

// Written as a negated comparison so that NaN, as well as zero and negative times, gives 0 instead
// of reaching the cast to an unsigned type. 0.5 gives 30 frames, and 0.01 gives 1, since 0.6 of a
// frame is rounded up.
uint64_t framesForSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    // 0.1 s is 6.000000000000001 frames in binary; such a hair is decimal noise, not a
    // request for a seventh frame.
    return uint64_t(std::ceil(seconds * 60.0 - 1e-6));
}

// Looks back from the last action for a touch standing exactly at endPoint. A lone `tap` puts its
// down at 0 and its up at 1, with endPoint 1, so 2 frames are needed; followed by `wait 1`,
// endPoint is 61 and the up is long delivered, so 61 is enough.
uint64_t Script::framesNeeded() const {
    // A drag's up stands at its end point.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        const ScriptAction& a = it->action;
        const uint64_t at = a.kind == ScriptAction::Kind::Drag ? it->frame + a.frames : it->frame;
        if (at == endPoint && (a.isTouch() || a.kind == ScriptAction::Kind::Drag)) return endPoint + 1;
        // Stopping here is sound because a drag moves the point on by its whole length: any drag
        // earlier in the list ended no later than this action's frame, which is already before the
        // end. A drag itself never stops the search, as its start frame says nothing about where
        // it ends.
        if (a.kind != ScriptAction::Kind::Drag && it->frame < endPoint) break;
    }
    return endPoint;
}

// Steps are expected in rising order. A step may skip points, in which case everything standing in
// between is appended at once; repeating a step appends nothing new.
void ScriptCursor::take(uint64_t step, std::vector<ScriptAction>& out) {
    using Kind = ScriptAction::Kind;
    // Reads the finger and script line from _drag, so _drag has to be set before the first call.
    auto touch = [&](Kind kind, float x, float y) {
        ScriptAction t;
        t.kind = kind;
        t.finger = _drag.finger;
        t.x = x;
        t.y = y;
        t.line = _drag.line;
        out.push_back(std::move(t));
    };
    // Each pass first brings a running drag up to `step`, then takes at most one action from the
    // list. It ends when the drag reaches past `step` or the next action stands later.
    for (;;) {
        if (_dragging) {
            // One move a frame; the last one reaches the end point, where the finger lifts.
            const uint64_t n = _drag.frames;
            while (_dragging && _dragNext <= step) {
                // Frames since the down, from 1 to n. A drag of 3 frames starting at 10 gives its
                // down at 10, moves at 11, 12 and 13 at 1/3, 2/3 and the whole of the way, and its
                // up at 13.
                const uint64_t i = _dragNext - _dragStart;
                const double f = double(i) / double(n);
                touch(Kind::Move, float(_drag.x + (_drag.x2 - _drag.x) * f), float(_drag.y + (_drag.y2 - _drag.y) * f));
                if (i == n) {
                    // Uses the stored end point rather than the interpolated one, so the finger
                    // lifts at exactly the coordinates of the script whatever the rounding of the
                    // last move.
                    touch(Kind::Up, _drag.x2, _drag.y2);
                    _dragging = false;
                }
                ++_dragNext;
            }
            if (_dragging) return;  // what follows the drag stands after its end
        }
        // Reached in the same call in which a drag ends, so commands standing at the drag's end
        // point come out right after its up.
        if (_next >= _script->actions.size() || _script->actions[_next].frame > step) return;
        const TimedAction& timed = _script->actions[_next++];
        if (timed.action.kind != Kind::Drag) {
            out.push_back(timed.action);
            continue;
        }
        _drag = timed.action;
        touch(Kind::Down, _drag.x, _drag.y);
        // With no frames between them, down and up share the point and no move is made; this also
        // keeps n above zero in the division that places the moves.
        if (_drag.frames == 0) {
            touch(Kind::Up, _drag.x2, _drag.y2);
            continue;
        }
        // The next pass of the loop plays whatever part of the drag already lies within `step`.
        // _dragNext starts one past the down, which has just been handed out.
        _dragging = true;
        _dragStart = timed.frame;
        _dragNext = timed.frame + 1;
    }
}

// `max` counts bytes of the input, not of the result: an escaped byte takes four characters, such
// as \x09 for a tab. Text that is cut also gets its full size, so 50 bytes at the default limit
// end in "... (50 bytes)".
std::string quoted(std::string_view text, size_t max) {
    static const char* hex = "0123456789abcdef";
    std::string out = "'";
    const size_t shown = std::min(text.size(), max);
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, because a plain char may be negative from 0x80 up, which would upset both the
        // range test and the index into the hex digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '\'';
    if (text.size() > max) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool Script::hasScreenshots() const {
    for (const auto& a : actions)
        if (a.action.kind == ScriptAction::Kind::Screenshot) return true;
    return false;
}

// The two-dot test looks anywhere in the name, so `a..png` is refused as well.
std::string screenshotNameProblem(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return "name " + quoted(name) + " must not contain a path separator";
    if (name.find("..") != std::string::npos) return "name " + quoted(name) + " must not contain '..'";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "name must not contain control characters";
    constexpr std::string_view ext = ".png";
    // The length test comes first because compare throws when its start lies past the end of the
    // name. It also refuses a bare `.png`; the match is case-sensitive, so `A.PNG` fails.
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return "name " + quoted(name) + " must be a file name ending in .png";
    return {};
}

namespace {

using Kind = ScriptAction::Kind;

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave an empty run here, which must not become a word:
        // argument counts are checked against the number of words.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Reads one script line's arguments and lays its command out on the timeline.
class LineParser {
public:
    // Holds references to the caller's script and point, so what one line adds or advances is seen
    // by the parser made for the next line.
    LineParser(Script& script, uint64_t& point, int line) : _script(script), _point(point), _line(line) {}

    bool number(const std::string& word, const char* what, float& out) {
        double v = 0;
        auto [end, ec] = eng::parseDouble(word.data(), word.data() + word.size(), v);
        // The whole word has to be consumed, so `12px` fails, and infinities and NaN are refused
        // before the range test. `out` is written only on success.
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) {
            _error = std::string(what) + " " + quoted(word) + " is not a number";
            return false;
        }
        // Far off any screen; float would round such a point anyway.
        if (std::fabs(v) > 1e7) {
            _error = std::string(what) + " " + quoted(word) + " is out of range";
            return false;
        }
        out = float(v);
        return true;
    }

    // Converts to frames right away, so rounding happens once per command: two waits of 0.01 move
    // the point by 2 frames, not by the 2 that 0.02 would round to by chance alone.
    bool seconds(const std::string& word, uint64_t& frames) {
        double v = 0;
        auto [end, ec] = eng::parseDouble(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) {
            _error = "time " + quoted(word) + " is not a number";
            return false;
        }
        if (v < 0) {
            _error = "time must not be negative, got " + quoted(word);
            return false;
        }
        if (v > kMaxSeconds) {
            _error = "time " + quoted(word) + " is longer than a day";
            return false;
        }
        frames = framesForSeconds(v);
        return true;
    }

    bool frameCount(const std::string& word, uint64_t& frames) {
        // Tested ahead of the parse to give a clearer message: from_chars takes no minus sign for
        // an unsigned type and would report only that the word is not a whole number.
        if (!word.empty() && word[0] == '-') {
            _error = "frame count must not be negative, got " + quoted(word);
            return false;
        }
        uint64_t v = 0;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || end != word.data() + word.size()) {
            _error = "frame count " + quoted(word) + " is not a whole number";
            return false;
        }
        // The same limit as for times, expressed in frames. It holds for one command; several in a
        // row may add up to more.
        if (v > uint64_t(kMaxSeconds * 60)) {
            _error = "frame count " + quoted(word) + " is longer than a day";
            return false;
        }
        frames = v;
        return true;
    }

    bool finger(const std::string& word, int& id) {
        int v = -1;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || end != word.data() + word.size() || v < 0 || v > 9) {
            _error = "finger id must be a whole number from 0 to 9, got " + quoted(word);
            return false;
        }
        id = v;
        return true;
    }

    // Y is looked at only when X is good, so the error names the first bad coordinate.
    bool point(const std::string& wx, const std::string& wy, float& x, float& y) {
        return number(wx, "X", x) && number(wy, "Y", y);
    }

    void touch(Kind kind, int id, float x, float y) {
        ScriptAction a;
        a.kind = kind;
        a.finger = id;
        a.x = x;
        a.y = y;
        add(std::move(a));
    }

    // Stamps the action with the current point and line. Because the point never goes back,
    // appending is enough to keep the list in timeline order.
    void add(ScriptAction a) {
        a.line = _line;
        _script.actions.push_back({_point, std::move(a)});
    }

    // Commands with a length lay their first action before calling this, and whatever is laid
    // afterwards, later lines included, stands at the new point.
    void advance(uint64_t frames) { _point += frames; }

    const std::string& error() const { return _error; }
    void fail(std::string what) { _error = std::move(what); }

private:
    Script& _script;
    uint64_t& _point;
    int _line;
    std::string _error;
};

using Args = std::vector<std::string>;

// parseScript compares the argument count with `argc` before calling `parse`, so the parse
// functions index their arguments unchecked. One that returns false must have left a message in
// the LineParser, which becomes the reported error.
struct CommandForm {
    size_t argc;
    const char* usage;
    std::function<bool(LineParser&, const Args&)> parse;
};

bool parseTouch(LineParser& p, const Args& a, Kind kind) {
    int id = 0;
    float x = 0, y = 0;
    // All three arguments are checked before anything is added to the script.
    if (!p.finger(a[0], id) || !p.point(a[1], a[2], x, y)) return false;
    p.touch(kind, id, x, y);
    return true;
}

// The table is built on the first call and shared by later ones. Its entries keep no state of
// their own; everything they change goes through the LineParser passed in.
const std::map<std::string, CommandForm>& commands() {
    static const std::map<std::string, CommandForm> table = {
        {"wait",
         {1, "wait S",
          [](LineParser& p, const Args& a) {
              uint64_t n = 0;
              if (!p.seconds(a[0], n)) return false;
              p.advance(n);
              return true;
          }}},
        {"frames",
         {1, "frames N",
          [](LineParser& p, const Args& a) {
              uint64_t n = 0;
              if (!p.frameCount(a[0], n)) return false;
              p.advance(n);
              return true;
          }}},
        {"down", {3, "down ID X Y", [](LineParser& p, const Args& a) { return parseTouch(p, a, Kind::Down); }}},
        {"move", {3, "move ID X Y", [](LineParser& p, const Args& a) { return parseTouch(p, a, Kind::Move); }}},
        {"up", {3, "up ID X Y", [](LineParser& p, const Args& a) { return parseTouch(p, a, Kind::Up); }}},
        {"cancel", {3, "cancel ID X Y", [](LineParser& p, const Args& a) { return parseTouch(p, a, Kind::Cancel); }}},
        {"tap",
         {2, "tap X Y",
          [](LineParser& p, const Args& a) {
              float x = 0, y = 0;
              if (!p.point(a[0], a[1], x, y)) return false;
              p.touch(Kind::Down, 0, x, y);
              // The up stands one frame after the down, so the two are delivered in different
              // frames, and the next command starts at the up's point.
              p.advance(1);
              p.touch(Kind::Up, 0, x, y);
              return true;
          }}},
        {"hold",
         {3, "hold X Y S",
          [](LineParser& p, const Args& a) {
              float x = 0, y = 0;
              uint64_t n = 0;
              if (!p.point(a[0], a[1], x, y) || !p.seconds(a[2], n)) return false;
              p.touch(Kind::Down, 0, x, y);
              // `hold 10 20 0.5` puts the up 30 frames after the down; a time of 0 leaves both at
              // the same point.
              p.advance(n);
              p.touch(Kind::Up, 0, x, y);
              return true;
          }}},
        {"drag",
         {5, "drag X1 Y1 X2 Y2 S",
          [](LineParser& p, const Args& a) {
              float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
              uint64_t n = 0;
              if (!p.point(a[0], a[1], x1, y1) || !p.point(a[2], a[3], x2, y2) || !p.seconds(a[4], n)) return false;
              // Spelled out as it plays (ScriptCursor): one action however long the drag.
              ScriptAction d;
              d.kind = Kind::Drag;
              d.x = x1;
              d.y = y1;
              d.x2 = x2;
              d.y2 = y2;
              d.frames = n;
              p.add(std::move(d));
              // Moves the point by the same count as stored in the action, so the next command
              // stands exactly where the cursor lifts the finger.
              p.advance(n);
              return true;
          }}},
        {"dump",
         {0, "dump",
          [](LineParser& p, const Args&) {
              ScriptAction s;
              s.kind = Kind::Dump;
              p.add(std::move(s));
              return true;
          }}},
        {"screenshot",
         {1, "screenshot NAME.png",
          [](LineParser& p, const Args& a) {
              if (std::string why = screenshotNameProblem(a[0]); !why.empty()) {
                  p.fail(why);
                  return false;
              }
              ScriptAction s;
              s.kind = Kind::Screenshot;
              s.name = a[0];
              p.add(std::move(s));
              return true;
          }}},
        {"background",
         {0, "background",
          [](LineParser& p, const Args&) {
              ScriptAction s;
              s.kind = Kind::Background;
              p.add(std::move(s));
              return true;
          }}},
        {"foreground",
         {0, "foreground",
          [](LineParser& p, const Args&) {
              ScriptAction s;
              s.kind = Kind::Foreground;
              p.add(std::move(s));
              return true;
          }}},
        {"image-saved",
         {1, "image-saved true|false",
          [](LineParser& p, const Args& a) {
              if (a[0] != "true" && a[0] != "false") {
                  p.fail("expected true or false, got " + quoted(a[0]));
                  return false;
              }
              ScriptAction s;
              s.kind = Kind::ImageSaved;
              s.saved = a[0] == "true";
              p.add(std::move(s));
              return true;
          }}},
    };
    return table;
}

}  // namespace

// Builds into a local script, so on failure `out` keeps its old contents; `error` is written only
// on failure. Parsing stops at the first fault.
bool parseScript(std::string_view text, const std::string& file, Script& out, ScriptError& error) {
    Script script;
    script.file = file;
    uint64_t point = 0;
    int lineNo = 0;
    size_t pos = 0;
    if (text.size() > kMaxScriptBytes) {
        // Names the line on which the limit is crossed: one more than the newlines within the
        // allowed bytes.
        error = {file, 1 + int(std::count(text.begin(), text.begin() + kMaxScriptBytes, '\n')),
                 "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes"};
        return false;
    }
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // A last line without a newline is still read, and a newline at the very end does not
        // start another line.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        // Measured before the comment is cut off, so comment text counts towards the limit too.
        if (line.size() > kMaxLineBytes) {
            error = {file, lineNo, "line is longer than " + std::to_string(kMaxLineBytes) + " bytes: " + quoted(line)};
            return false;
        }
        // A `#` starts a comment even inside a word, so no argument can contain one: `screenshot
        // a#b.png` is read as `screenshot a` and then refused for its missing ending.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Lets files with CRLF line ends through; otherwise the carriage return would stick to the
        // last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;

        auto fault = [&](std::string what) {
            error = {file, lineNo, std::move(what)};
            return false;
        };
        const std::string& name = words[0];
        auto it = commands().find(name);
        if (it == commands().end()) return fault("unknown command " + quoted(name));
        const CommandForm& form = it->second;
        Args args(words.begin() + 1, words.end());
        if (args.size() != form.argc) {
            return fault("'" + name + "' takes " + std::to_string(form.argc) +
                         (form.argc == 1 ? " argument" : " arguments") + " (" + form.usage + "), got " +
                         std::to_string(args.size()));
        }
        LineParser parser(script, point, lineNo);
        if (!form.parse(parser, args)) return fault(name + ": " + parser.error());
    }
    // Includes waits after the last action: a script of just `wait 1` has no actions and an end
    // point of 60.
    script.endPoint = point;
    out = std::move(script);
    return true;
}

}  // namespace runner
