// Scenario scripts: one command a line, parsed whole before anything runs, and laid out
// on a timeline of frames.
//
// Every command stands at a point of the timeline: the number of frames run before it.
// `wait` and `frames` move the point on; `tap`, `hold` and `drag` are spelled out into
// their downs, moves and ups at the points where they happen. The runner executes the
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
    enum class Kind { Down, Move, Up, Cancel, Dump, Screenshot, Background, Foreground, ImageSaved };
    Kind kind = Kind::Dump;
    int finger = 0;
    float x = 0.0f, y = 0.0f;  ///< window points, origin bottom left, y up
    std::string name;          ///< Screenshot: the file name inside the screenshots folder
    bool saved = false;        ///< ImageSaved: what the host reports
    int line = 0;              ///< script line the action comes from

    bool isTouch() const { return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up || kind == Kind::Cancel; }
};

struct TimedAction {
    uint64_t frame = 0;  ///< point of the timeline: frames run before the action
    ScriptAction action;
};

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

/// Parses a whole script. On failure returns false with the first fault.
bool parseScript(std::string_view text, const std::string& file, Script& out, ScriptError& error);

/// Whole frames of 1/60 s covering `seconds` (rounded up; a hair over a whole frame from
/// decimal rounding does not add a frame).
uint64_t framesForSeconds(double seconds);

/// Checks a screenshot name: a plain .png file name that stays inside the screenshots
/// folder. Returns an empty string when it is fine, else what is wrong.
std::string screenshotNameProblem(const std::string& name);

}  // namespace runner
