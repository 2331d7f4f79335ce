// Plays a parsed script's timeline against the director, one point at a time.
//
// The frame loop calls runActionsAt(step) just before running frame `step`: touches are
// queued into the director (delivered by that frame, in script order); dumps,
// screenshots and the host's callbacks happen at once, so they see the state the previous
// frame left.
#pragma once

#include <eng/Touch.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Script.h"

namespace runner {

/// Window points (origin bottom left, y up) to view coordinates (y down, window pixels)
/// for a frame `frameHeight` pixels high.
eng::Vec2 windowPointToView(float x, float y, float frameHeight);

/// Queues one finger event given in window points into the director's touch path.
void queueWindowTouch(eng::EventDispatcher::Phase phase, int id, float x, float y);

class ScriptPlayer {
public:
    /// What the non-touch commands do. Left empty, a hook does the real thing: `dump`
    /// writes a dump event, background/foreground call the application delegate,
    /// image-saved reports to the game's host bridge. Screenshots have no default.
    struct Hooks {
        std::function<void()> dump;
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void(bool)> imageSaved;
        /// Writes the screenshot; false with a message when it cannot.
        std::function<bool(const std::string& name, std::string& error)> screenshot;
    };

    ScriptPlayer(Script script, Hooks hooks);
    // The cursor points into the player's own script.
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    /// Runs every action standing at `step`. False with "FILE:LINE: ..." when one fails.
    bool runActionsAt(uint64_t step, std::string& error);
    /// True once every action has run.
    bool done() const { return _cursor.done(); }
    const Script& script() const { return _script; }

private:
    Script _script;
    Hooks _hooks;
    ScriptCursor _cursor;
    std::vector<ScriptAction> _due;
};

}  // namespace runner
