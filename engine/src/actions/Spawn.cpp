/*
 * Runs several actions side by side on one target and lasts as long as the longest. The children
 * are started together at the first run() or update(), not when the spawn itself starts. run()
 * drives them by exact seconds and reports leftover time, while update() follows progress bent by
 * an easing. A child may stop or restart the spawn from within a call, so the generation number is
 * taken on entry and checked after child calls.
 */
#include <algorithm>

#include "actions/ChildDriver.h"
#include "actions/Create.h"
#include "eng/Actions.h"

namespace eng {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    return detail::finishCreate(s, s->init(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    double longest = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // One action object cannot run twice side by side: a repeated one runs as a copy.
        bool repeated = std::any_of(_slots.begin(), _slots.end(), [a](const Slot& s) { return s.action.get() == a; });
        // A copy that cannot be made leaves the child out, just as a null entry does.
        FiniteTimeAction* own = repeated ? detail::asAction(a->clone()) : a;
        if (!own) continue;
        Slot slot;
        slot.action = RefPtr<FiniteTimeAction>(own);
        slot.duration = detail::exactDuration(own);
        longest = std::max(longest, slot.duration);
        _slots.push_back(std::move(slot));
    }
    // Children of 1 s and 3 s give a spawn of 3 s.
    return initWithExactDuration(longest);
}

bool Spawn::beginChildren(uint64_t generation) {
    // Set before the children start, so a nested call does not start them again.
    _begun = true;
    for (Slot& s : _slots)
        if (!startChild(s.action.get(), s.started, generation)) return false;
    return true;
}

bool Spawn::endsWithSpawn(const Slot& slot) const {
    const double total = getExactDuration();
    // Compared with a tolerance that grows with the length, because durations summed in different
    // ways can differ in their last digits.
    return slot.duration >= total - 1e-9 * std::max(1.0, total);
}

void Spawn::startWithTarget(Node* target) {
    PreciseInterval::startWithTarget(target);
    _begun = false;
    for (Slot& s : _slots) {
        s.started = false;
        s.finished = false;
        s.finishedAt = 0.0;
    }
}

double Spawn::run(double seconds) {
    uint64_t generation = _generation;
    if (!_begun && !beginChildren(generation)) return -1.0;
    bool all = true;
    double lastEnd = 0.0;
    for (Slot& s : _slots) {
        if (!s.finished) {
            double left = detail::advanceChild(s.action.get(), seconds);
            if (interrupted(generation)) return -1.0;
            if (left >= 0.0) {
                s.finished = true;
                // Works out when the child really ended: 1.05 s with 0.05 s left over gives 1.0 s.
                s.finishedAt = seconds - left;
                if (!stopChild(s.action.get(), s.started, generation)) return -1.0;
            } else {
                all = false;
            }
        }
        if (s.finished) lastEnd = std::max(lastEnd, s.finishedAt);
    }
    // The leftover counts from the last child to end: with ends at 1 s and 3 s, 3.02 s returns
    // 0.02 s.
    return all ? seconds - lastEnd : -1.0;
}

void Spawn::update(float t) {
    if (!_running) return;
    uint64_t generation = _generation;
    if (!_begun && !beginChildren(generation)) return;
    const double total = getExactDuration();
    const double time = double(t) * total;
    for (Slot& s : _slots) {
        // A finished child has been stopped, so it is not driven again even if bent time falls
        // back before its end.
        if (s.finished) continue;
        // The longest children end with the spawn and follow bent time past both ends; shorter
        // ones are clamped to their own span and finish when they reach its end.
        bool longest = endsWithSpawn(s);
        double local = longest ? time : std::clamp(time, 0.0, s.duration);
        // With an open end the child keeps running and is stopped in onStop(). A child without
        // duration is excluded, so it still finishes when the whole spawn has length 0.
        bool finished = detail::warpChild(s.action.get(), local, longest && s.duration > 0.0);
        if (interrupted(generation)) return;
        if (finished) {
            s.finished = true;
            if (!stopChild(s.action.get(), s.started, generation)) return;
        }
    }
}

void Spawn::onStop() {
    for (Slot& s : _slots) {
        // Finished children were stopped when they ended, so only those still running are stopped
        // here.
        if (s.started && !s.finished) {
            s.finished = true;
            stopChild(s.action.get(), s.started, _generation);
        }
    }
}

Spawn* Spawn::clone() const { return create(detail::copiesOf(_slots)); }

Spawn* Spawn::reverse() const {
    // Played backwards, a shorter child ends with the spawn, so it waits for its turn first.
    const double total = getExactDuration();
    std::vector<FiniteTimeAction*> reversed;
    for (const Slot& s : _slots) {
        FiniteTimeAction* r = detail::asAction(s.action->reverse());
        // One child without a reverse makes the whole spawn irreversible.
        if (!r) return nullptr;
        // A 1 s child in a 3 s spawn waits 2 s first and then plays backwards.
        if (!endsWithSpawn(s)) r = Sequence::create(DelayTime::create(float(total - s.duration)), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

}  // namespace eng
