// The scheduler: per-frame updates and timed callbacks, run once a frame by the director.
//
// The contract:
//  - Order within a frame: per-frame updates (in the order they were scheduled), then
//    timers (in the order they were first scheduled), then actions. Something scheduled
//    during a frame's updates or timers may first run in that frame's later passes or in
//    the next frame; never twice in one frame.
//  - A per-frame update, and a timer with interval 0, runs every frame and is passed the
//    frame's dt (1/60 s in headless runs), from its first call on.
//  - A timer's clock starts in the first frame it sees (that frame adds no time). It fires
//    in the frame where the time accumulated since the clock started (or since its last
//    firing, the overshoot carried over) reaches its delay, then its interval; at most once a
//    frame. A one-shot is a timer with no repeat.
//  - A timer's callback is passed the time that passed since its last call (for the first
//    call, since its clock started): the frame's dt for a timer shorter than a frame, about
//    the interval for longer ones, the delay for a one-shot.
//  - Callbacks are keyed by (target, key). Scheduling a key that is already scheduled
//    replaces it: the new callback, interval, repeat and delay, counted from now (the old
//    countdown is dropped). A callback may unschedule or reschedule itself while it runs.
//  - Paused targets are skipped (their time stands still); unscheduleAll() forgets a target.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class ActionManager;
class Ref;

class Scheduler {
public:
    using Func = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFFu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `func(dt)` every frame for `target`. `holder` (the node, when the target is one)
    /// is retained while its callback runs, so a callback may remove its own node.
    void scheduleUpdate(void* target, Func func, bool paused, Ref* holder = nullptr);
    void unscheduleUpdate(void* target);
    /// Runs `func` every `interval` seconds, `repeat` times after the first (REPEAT_FOREVER
    /// for ever), the first time after `delay` (after `interval` when delay is 0). Replaces
    /// and restarts a timer already scheduled under (target, key).
    void schedule(void* target, const std::string& key, Func func, float interval, unsigned repeat, float delay,
                  bool paused, Ref* holder = nullptr);
    void unschedule(void* target, const std::string& key);
    void unscheduleAll(void* target);
    bool isScheduled(void* target, const std::string& key) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /// Advances everything by dt seconds.
    void update(float dt);
    ActionManager* getActionManager() const { return _actions.get(); }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::unique_ptr<ActionManager> _actions;
};

}  // namespace eng
