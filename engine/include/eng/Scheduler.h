// The scheduler: per-frame updates and timed callbacks, run once a frame by the director.
//
// Order within a frame: per-frame updates (in the order they were scheduled), then timers
// (in the order they were scheduled), then actions. A timer fires when its accumulated time
// reaches its interval; a one-shot timer is a timer with no repeat. Callbacks are keyed by
// (target, key); scheduling a key again replaces its interval. Paused targets are skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class ActionManager;

class Scheduler {
public:
    using Func = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFFu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `func(dt)` every frame for `target`.
    void scheduleUpdate(void* target, Func func, bool paused);
    void unscheduleUpdate(void* target);
    /// Runs `func` every `interval` seconds, `repeat` times after the first (REPEAT_FOREVER
    /// for ever), the first time after `delay` (+ interval when delay is 0... see .cpp).
    void schedule(void* target, const std::string& key, Func func, float interval, unsigned repeat, float delay,
                  bool paused);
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
