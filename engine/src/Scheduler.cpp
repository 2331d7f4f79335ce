#include "eng/Scheduler.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "eng/ActionManager.h"
#include "eng/Ref.h"

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-7;
}

struct Scheduler::Impl {
    struct Update {
        void* target;
        Func func;
        bool paused;
        Ref* holder = nullptr;
        bool removed = false;
    };
    struct Timer {
        void* target;
        std::string key;
        Func func;
        double interval;
        unsigned repeat;  // further runs after the first (REPEAT_FOREVER: for ever)
        double delay;
        bool paused;
        Ref* holder = nullptr;
        bool removed = false;
        bool firstTick = true;
        bool delayDone = false;
        double elapsed = 0.0;    // towards the next firing
        double sinceCall = 0.0;  // since the last call (or since the clock started)
        unsigned runs = 0;
    };
    std::vector<Update> updates;
    std::vector<Timer> timers;
    std::unordered_set<void*> pausedTargets;
    bool inUpdate = false;

    void compact() {
        std::erase_if(updates, [](const Update& u) { return u.removed; });
        std::erase_if(timers, [](const Timer& t) { return t.removed; });
    }

    // Pauses or resumes every timer and update of a target, and those scheduled for it later.
    void setTargetPaused(void* target, bool paused) {
        if (paused)
            pausedTargets.insert(target);
        else
            pausedTargets.erase(target);
        for (auto& t : timers)
            if (t.target == target) t.paused = paused;
        for (auto& u : updates)
            if (u.target == target) u.paused = paused;
    }
};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()), _actions(std::make_unique<ActionManager>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, Func func, bool paused, Ref* holder) {
    for (auto& u : _impl->updates)
        if (u.target == target && !u.removed) return;
    _impl->updates.push_back({target, std::move(func), paused || _impl->pausedTargets.count(target) > 0, holder});
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : _impl->updates)
        if (u.target == target) u.removed = true;
    if (!_impl->inUpdate) _impl->compact();
}

void Scheduler::schedule(void* target, const std::string& key, Func func, float interval, unsigned repeat, float delay,
                         bool paused, Ref* holder) {
    const bool pausedNow = paused || _impl->pausedTargets.count(target) > 0;
    Impl::Timer fresh{
        target,    key,   std::move(func), std::max(0.0, double(interval)), repeat, std::max(0.0, double(delay)),
        pausedNow, holder};
    for (auto& t : _impl->timers) {
        if (t.target == target && t.key == key && !t.removed) {
            // Scheduling a key again replaces it: the new callback, interval, repeat and
            // delay, counted from now. The slot keeps its place in the firing order.
            t = std::move(fresh);
            return;
        }
    }
    _impl->timers.push_back(std::move(fresh));
}

void Scheduler::unschedule(void* target, const std::string& key) {
    for (auto& t : _impl->timers)
        if (t.target == target && t.key == key) t.removed = true;
    if (!_impl->inUpdate) _impl->compact();
}

void Scheduler::unscheduleAll(void* target) {
    for (auto& t : _impl->timers)
        if (t.target == target) t.removed = true;
    for (auto& u : _impl->updates)
        if (u.target == target) u.removed = true;
    _impl->pausedTargets.erase(target);
    if (!_impl->inUpdate) _impl->compact();
}

bool Scheduler::isScheduled(void* target, const std::string& key) const {
    for (auto& t : _impl->timers)
        if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

void Scheduler::pauseTarget(void* target) { _impl->setTargetPaused(target, true); }

void Scheduler::resumeTarget(void* target) { _impl->setTargetPaused(target, false); }

bool Scheduler::isTargetPaused(void* target) const { return _impl->pausedTargets.count(target) > 0; }

void Scheduler::update(float dt) {
    Impl& s = *_impl;
    bool outer = !s.inUpdate;
    s.inUpdate = true;

    // Per-frame updates, in the order they were scheduled (new ones wait for the next frame).
    for (size_t i = 0, n = s.updates.size(); i < n; ++i) {
        if (s.updates[i].removed || s.updates[i].paused) continue;
        Func f = s.updates[i].func;  // the callback may unschedule itself
        RefPtr<Ref> hold(s.updates[i].holder);
        f(dt);
    }

    // Timers. A timer's first frame starts its clock; it fires once its time is reached.
    for (size_t i = 0; i < s.timers.size(); ++i) {
        if (s.timers[i].removed || s.timers[i].paused) continue;
        Impl::Timer& t0 = s.timers[i];
        if (t0.firstTick) {
            t0.firstTick = false;
            t0.elapsed = 0.0;
            t0.sinceCall = 0.0;
        } else {
            t0.elapsed += dt;
            t0.sinceCall += dt;
        }
        // At most one firing per frame keeps callbacks in step with frames.
        double due = t0.delayDone ? t0.interval : (t0.delay > 0.0 ? t0.delay : t0.interval);
        if (t0.elapsed + kTimeEpsilon < due) continue;
        t0.elapsed -= due;
        if (t0.elapsed < 0) t0.elapsed = 0;
        t0.delayDone = true;
        bool last = t0.repeat != REPEAT_FOREVER && t0.runs >= t0.repeat;
        ++t0.runs;
        if (last) t0.removed = true;
        // The callback is told the time since its last call; a timer that runs every frame
        // is told the frame's time from its first call on, like a per-frame update.
        float arg = float(t0.interval <= 0.0 && t0.sinceCall <= 0.0 ? double(dt) : t0.sinceCall);
        t0.sinceCall = 0.0;
        Func f = t0.func;  // the vector may grow, or the key be rescheduled, while it runs
        RefPtr<Ref> hold(t0.holder);
        f(arg);
    }

    _actions->update(dt);

    if (outer) {
        s.inUpdate = false;
        s.compact();
    }
}

}  // namespace eng
