/*
 * Plays child actions one after another, with _index marking the current one. In run, each child
 * starts where the previous one really ended, kept in _childStart; in update, bent time is
 * compared with the planned start times that init stored in the slots. Either way a child is
 * started when its turn comes and stopped when it finishes, and the loop ends if a callback
 * interrupts the sequence.
 */
#include "actions/ChildDriver.h"
#include "actions/Create.h"
#include "eng/Actions.h"

namespace eng {

using detail::kTimeEpsilon;

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    return detail::finishCreate(s, s->init(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0.0;
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped; an empty list gives a sequence of zero duration whose run ends
        // at once with all its time left over.
        if (!a) continue;
        Slot slot;
        slot.action = RefPtr<FiniteTimeAction>(a);
        slot.start = total;
        slot.duration = detail::exactDuration(a);
        total += slot.duration;
        _slots.push_back(std::move(slot));
    }
    return initWithExactDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    // Runs before the resets because a restart calls onStop, which needs the old _index and
    // started flag to stop the current child.
    PreciseInterval::startWithTarget(target);
    _index = 0;
    _childStart = 0.0;
    for (Slot& s : _slots) s.started = false;
}

double Sequence::run(double seconds) {
    uint64_t generation = _generation;
    while (_index < _slots.size()) {
        Slot& s = _slots[_index];
        if (!startChild(s.action.get(), s.started, generation)) return -1.0;
        double left = detail::advanceChild(s.action.get(), seconds - _childStart);
        if (interrupted(generation)) return -1.0;
        if (left < 0.0) return -1.0;
        // The next child starts where this one really ended, so time it ran over carries on.
        ++_index;
        // If a 0.5 s child is advanced to 0.7 s and leaves 0.2 s, the next one starts at 0.5 s and
        // receives those 0.2 s in this same step.
        _childStart = seconds - left;
        if (!stopChild(s.action.get(), s.started, generation)) return -1.0;
    }
    return seconds - _childStart;
}

void Sequence::update(float t) {
    if (!_running || _index >= _slots.size()) return;
    uint64_t generation = _generation;
    const size_t n = _slots.size();
    double time = double(t) * getExactDuration();
    // Time bent backwards past the child running now holds at its start: finished children are
    // not run again.
    if (_index > 0 && time < _slots[_index].start) time = _slots[_index].start;
    size_t reach = _index;  // the last child that has started by `time`
    while (reach + 1 < n && _slots[reach + 1].start <= time + kTimeEpsilon) ++reach;
    for (;;) {
        Slot& s = _slots[_index];
        if (!startChild(s.action.get(), s.started, generation)) return;
        bool passing = _index < reach;
        // A child that time has jumped over still gets its full duration, so it reaches its end
        // state before the next one starts. With starts at 0, 0.5 and 1.0 s and a time of 1.2 s,
        // the first two play to their ends and the third gets 0.2 s.
        double local = passing ? s.duration : time - s.start;
        bool openEnd = !passing && _index + 1 == n;
        bool finished = detail::warpChild(s.action.get(), local, openEnd);
        if (interrupted(generation) || !finished) return;
        ++_index;
        if (!stopChild(s.action.get(), s.started, generation) || _index >= n || _index > reach) return;
    }
}

void Sequence::onStop() {
    // After the last child _index equals the slot count, and there is nothing left to stop.
    if (_index < _slots.size()) stopChild(_slots[_index].action.get(), _slots[_index].started, _generation);
}

Sequence* Sequence::clone() const { return create(detail::copiesOf(_slots)); }

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it) {
        FiniteTimeAction* r = detail::asAction(it->action->reverse());
        // One child without a reverse means the whole sequence has none.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

}  // namespace eng
