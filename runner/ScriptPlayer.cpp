/*
 * Turns script actions into engine touches and host callbacks. Each call to runActionsAt takes the
 * actions due at one step from the cursor and runs them in turn. Touches pass through phaseOf,
 * then queueWindowTouch, which flips them into view coordinates and queues them on the director.
 * The other actions call hooks at once, and the constructor has filled in the empty ones except
 * the screenshot hook.
 */
#include "ScriptPlayer.h"

#include <eng/Director.h>
#include <eng/GLView.h>

#include "HostLifecycle.h"
#include "SceneDump.h"
#include "bridge/NativeInterface.h"

namespace runner {

// The flip is its own inverse: in a frame 720 high, y 100 becomes 620 and y 620 becomes 100.
eng::Vec2 windowPointToView(float x, float y, float frameHeight) { return {x, frameHeight - y}; }

void queueWindowTouch(eng::EventDispatcher::Phase phase, int id, float x, float y) {
    auto* director = eng::Director::getInstance();
    float height = director->getWinSizeInPixels().height;
    director->queueTouch(phase, id, windowPointToView(x, y, height));
}

namespace {

eng::EventDispatcher::Phase phaseOf(ScriptAction::Kind kind) {
    using P = eng::EventDispatcher::Phase;
    switch (kind) {
        case ScriptAction::Kind::Down:
            return P::Began;
        case ScriptAction::Kind::Move:
            return P::Moved;
        case ScriptAction::Kind::Up:
            return P::Ended;
        default:
            return P::Cancelled;
    }
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, Hooks hooks)
    : _script(std::move(script)), _hooks(std::move(hooks)), _cursor(_script) {
    // Testing each hook after the move lets a caller replace one and keep the other defaults, and
    // lets runActionsAt call these four without a check.
    if (!_hooks.dump)
        _hooks.dump = [] {
            if (eng::trace::enabled()) eng::trace::event("dump", dumpEventFields());
        };
    if (!_hooks.background) _hooks.background = [] { enterBackground(); };
    if (!_hooks.foreground) _hooks.foreground = [] { enterForeground(); };
    if (!_hooks.imageSaved) _hooks.imageSaved = [](bool saved) { onHostImageDownloaded(saved); };
}

bool ScriptPlayer::runActionsAt(uint64_t step, std::string& error) {
    using Kind = ScriptAction::Kind;
    _due.clear();
    _cursor.take(step, _due);
    for (const ScriptAction& a : _due) {
        switch (a.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
            case Kind::Cancel:
                queueWindowTouch(phaseOf(a.kind), a.finger, a.x, a.y);
                break;
            case Kind::Dump:
                _hooks.dump();
                break;
            case Kind::Screenshot: {
                // This text survives only when no hook is set, since the || then skips the call; a
                // hook that fails can put its own reason here.
                std::string why = "screenshots are not available";
                if (!_hooks.screenshot || !_hooks.screenshot(a.name, why)) {
                    error = _script.file + ":" + std::to_string(a.line) + ": screenshot " + a.name + ": " + why;
                    // Stopping here leaves the later actions due at this step unrun, while touches
                    // queued before it stay queued.
                    return false;
                }
                break;
            }
            case Kind::Background:
                _hooks.background();
                break;
            case Kind::Foreground:
                _hooks.foreground();
                break;
            case Kind::ImageSaved:
                _hooks.imageSaved(a.saved);
                break;
            case Kind::Drag:  // the cursor hands out its touches instead
                break;
        }
    }
    return true;
}

}  // namespace runner
