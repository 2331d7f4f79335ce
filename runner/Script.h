// Scenario scripts: one command a line, parsed whole before anything runs, and laid out
// on a timeline of frames.
//
// Every command stands at a point of the timeline: the number of frames run before it.
// `wait` and `frames` move the point on; `tap` and `hold` are spelled out into their downs
// and ups at the points where they happen. A `drag` stays one action and is spelled out
// into its down, a move every frame and its up only as it plays (ScriptCursor), so a
// script's memory grows with its lines, not with the time its drags take.
//
// A script is bounded: at most kMaxScriptBytes in all and kMaxLineBytes a line, and an
// error message quotes what it repeats of the script cut short, with control bytes escaped. The runner executes the
// actions standing at a point just before that frame: touches are queued into the
// director and delivered in that frame, in script order; dumps and screenshots see the
// state the previous frame left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct ScriptAction {
    enum class Kind { Down, Move, Up, Cancel, Dump, Screenshot, Background, Foreground, ImageSaved, Drag };
    Kind kind = Kind::Dump;
    int finger = 0;
    float x = 0.0f, y = 0.0f;    ///< window points, origin bottom left, y up
    float x2 = 0.0f, y2 = 0.0f;  ///< Drag: where the finger lifts
    uint64_t frames = 0;         ///< Drag: frames from the down to the up
    std::string name;            ///< Screenshot: the file name inside the screenshots folder
    bool saved = false;          ///< ImageSaved: what the host reports
    int line = 0;                ///< script line the action comes from

    bool isTouch() const {
        return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up || kind == Kind::Cancel;
    }
};

struct TimedAction {
    uint64_t frame = 0;  ///< point of the timeline: frames run before the action
    ScriptAction action;
};

/// Largest script read, and longest line.
inline constexpr size_t kMaxScriptBytes = 4u << 20;
inline constexpr size_t kMaxLineBytes = 4096;

struct Script {
    std::string file;
    std::vector<TimedAction> actions;  ///< in timeline order, script order within a point
    uint64_t endPoint = 0;             ///< the point after the last command

    /// Frames the script needs: up to its end, plus the frame that delivers touches
    /// standing at the very end.
    uint64_t framesNeeded() const;
    bool hasScreenshots() const;
};

struct ScriptError {
    std::string file;
    int line = 0;
    std::string what;
    /// "FILE:LINE: what is wrong"
    std::string message() const { return file + ":" + std::to_string(line) + ": " + what; }
};

/// Walks a script's timeline point by point and hands out the actions standing at each
/// point, spelling a drag out into its moves as the points pass.
class ScriptCursor {
public:
    explicit ScriptCursor(const Script& script) : _script(&script) {}
    /// Appends the actions standing at every point up to `step` not handed out yet (the
    /// touches of a drag are Down, Move and Up actions), in timeline and script order.
    void take(uint64_t step, std::vector<ScriptAction>& out);
    /// True once every action has been handed out.
    bool done() const { return !_dragging && _next >= _script->actions.size(); }

private:
    const Script* _script;
    size_t _next = 0;
    bool _dragging = false;
    ScriptAction _drag;
    uint64_t _dragStart = 0, _dragNext = 0;
};

/// Quotes a piece of a script for an error message: in single quotes, control and
/// non-ASCII bytes escaped, cut to `max` bytes with "..." after it.
std::string quoted(std::string_view text, size_t max = 40);

/// Parses a whole script. On failure returns false with the first fault.
bool parseScript(std::string_view text, const std::string& file, Script& out, ScriptError& error);

/// Whole frames of 1/60 s covering `seconds` (rounded up; a hair over a whole frame from
/// decimal rounding does not add a frame).
uint64_t framesForSeconds(double seconds);

/// Checks a screenshot name: a plain .png file name that stays inside the screenshots
/// folder. Returns an empty string when it is fine, else what is wrong.
std::string screenshotNameProblem(const std::string& name);

}  // namespace runner
