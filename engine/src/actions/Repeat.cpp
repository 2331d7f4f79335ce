/*
 * Plays one inner action over and over, a fixed number of times or without end. Real time comes in
 * through run, which plays as many rounds as fit and carries each round's leftover into the next;
 * bent time comes in through update, which works out the round from the fraction t. Both share
 * _rounds and _innerStarted, and give up as soon as a child's callback stops or restarts the
 * repeat.
 */
#include <cmath>
#include <limits>

#include "actions/ChildDriver.h"
#include "actions/Create.h"
#include "eng/Actions.h"

namespace eng {

bool RepeatBase::initWithAction(FiniteTimeAction* inner, uint64_t times, bool forever) {
    if (!inner) return false;
    _round = detail::exactDuration(inner);
    // An endless repeat reports the length of one round, so in update a t of 1 means one round,
    // not the end.
    double total = forever ? _round : _round * double(times);
    if (!initWithExactDuration(total)) return false;
    _inner = RefPtr<FiniteTimeAction>(inner);
    _times = times;
    _forever = forever;
    return true;
}

void RepeatBase::startWithTarget(Node* target) {
    // Must come before the resets: if the repeat is still running, this calls onStop, which needs
    // the old _innerStarted to stop the inner action.
    PreciseInterval::startWithTarget(target);
    _rounds = 0;
    _roundStart = 0.0;
    _innerStarted = false;
    _throttled = false;
}

bool RepeatBase::finishRound(double seconds, double leftover) {
    uint64_t generation = _generation;
    ++_rounds;
    // With 0.5 s rounds, a second round checked at 1.2 s leaves 0.2 s over, so the third starts at
    // 1.0 s and no time is lost.
    _roundStart = seconds - leftover;
    return stopChild(_inner.get(), _innerStarted, generation);
}

double RepeatBase::run(double seconds) {
    uint64_t generation = _generation;
    if (_throttled) {
        // The rounds held back last frame start now; the time that passed meanwhile is not made up.
        _throttled = false;
        _roundStart = seconds;
    }
    // Endless rounds without duration would never use up the time and the loop would not end, so
    // they get one round per step.
    const unsigned cap = (_forever && _round <= 0.0) ? 1u : kMaxRoundsPerStep;
    unsigned roundsNow = 0;
    for (;;) {
        // Reports the time past the end of the last round; with zero times this returns before the
        // inner action is ever started.
        if (!_forever && _rounds >= _times) return seconds - _roundStart;
        if (!startChild(_inner.get(), _innerStarted, generation)) return -1.0;
        double left = detail::advanceChild(_inner.get(), seconds - _roundStart);
        if (interrupted(generation) || left < 0.0) return -1.0;
        if (!finishRound(seconds, left)) return -1.0;
        // If the capped round was also the last one, the loop goes on instead, so that the check
        // at its top can report the end.
        if (++roundsNow >= cap && (_forever || _rounds < _times)) {
            _throttled = true;
            return -1.0;
        }
    }
}

void RepeatBase::update(float t) {
    if (!_running) return;
    if (!_forever && _rounds >= _times) return;
    uint64_t generation = _generation;
    if (_round <= 0.0) {
        // Rounds without duration cannot be bent; they run as they would unbent.
        run(0.0);
        return;
    }
    // Cannot wrap for zero times, because the check of _rounds against _times has already
    // returned.
    const uint64_t last = _forever ? std::numeric_limits<uint64_t>::max() : _times - 1;
    double time = double(t) * getExactDuration();
    double whole = std::floor(time / _round);
    // Compared as doubles before the cast, since converting a value too large for uint64_t is
    // undefined. For three rounds of 0.5 s, t = 1 gives whole = 3, which is held to round 2 with a
    // local time of 0.5 s, the end of the last round.
    uint64_t round = whole <= 0.0 ? 0 : (whole >= double(last) ? last : uint64_t(whole));
    if (round < _rounds) {
        // Bent back into a finished round: hold at the start of the round running now.
        round = _rounds;
        time = double(round) * _round;
    }
    unsigned passed = 0;
    while (_rounds < round) {
        if (!startChild(_inner.get(), _innerStarted, generation)) return;
        detail::warpChild(_inner.get(), _round, false);
        if (interrupted(generation) || !finishRound(0.0, 0.0)) return;
        if (++passed >= kMaxRoundsPerStep) {
            _rounds = round;  // a jump over more rounds than that skips the rest
            break;
        }
    }
    if (!startChild(_inner.get(), _innerStarted, generation)) return;
    double local = time - double(round) * _round;
    // Only the first round may see time before its start; later ones are held at zero, which also
    // absorbs rounding.
    if (round > 0 && local < 0.0) local = 0.0;
    bool finished = detail::warpChild(_inner.get(), local, round == last && !_forever);
    if (interrupted(generation)) return;
    if (finished) finishRound(0.0, 0.0);
}

void RepeatBase::onStop() { stopChild(_inner.get(), _innerStarted, _generation); }

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    return detail::finishCreate(r, r->initWithAction(action, times, false));
}

Repeat* Repeat::clone() const { return create(detail::asAction(_inner->clone()), unsigned(_times)); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = detail::asAction(_inner->reverse());
    return r ? create(r, unsigned(_times)) : nullptr;
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* r = new RepeatForever();
    return detail::finishCreate(r, r->initWithAction(action, 1, true));
}

RepeatForever* RepeatForever::clone() const { return create(detail::asAction(_inner->clone())); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = detail::asAction(_inner->reverse());
    return r ? create(r) : nullptr;
}

}  // namespace eng
