/*
 * Keeps an interval action's elapsed time in double precision and lets composite actions notice
 * when a child's callback stops or restarts them. step adds up the time, and advanceTo passes it
 * to run, which returns the time left over at the end or a negative value while unfinished.
 * Starting and stopping change _generation, so code that calls into a child saves it first and
 * checks it afterwards.
 */
#include "eng/Actions.h"

namespace eng {

bool PreciseInterval::initWithExactDuration(double seconds) {
    if (!initWithDuration(float(seconds))) return false;
    _exactDuration = seconds;
    return true;
}

bool PreciseInterval::startChild(FiniteTimeAction* child, bool& started, uint64_t generation) {
    if (!started) {
        // Set before the call, so a stop triggered from inside the child's start already finds it
        // started and ends it.
        started = true;
        child->startWithTarget(_target);
    }
    return !interrupted(generation);
}

bool PreciseInterval::stopChild(FiniteTimeAction* child, bool& started, uint64_t generation) {
    if (started) {
        started = false;
        child->stop();
    }
    return !interrupted(generation);
}

void PreciseInterval::startWithTarget(Node* target) {
    if (_running) {
        // Started again while running: what runs now ends first.
        ++_generation;
        onStop();
    }
    ActionInterval::startWithTarget(target);
    ++_generation;
    _running = true;
}

void PreciseInterval::stop() {
    if (_running) {
        _running = false;
        ++_generation;
        onStop();
    }
    ActionInterval::stop();
}

void PreciseInterval::step(float dt) {
    if (!_running || _done) return;
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += double(dt);
    }
    advanceTo(_elapsed);
}

double PreciseInterval::advanceTo(double seconds) {
    if (!_running) return -1.0;
    if (_done) return 0.0;
    _elapsed = seconds;
    uint64_t generation = _generation;
    double left = run(seconds);
    // Leaving here keeps an interrupted run from marking a freshly restarted action as done.
    if (interrupted(generation)) return -1.0;
    if (left >= 0.0) _done = true;
    return left;
}

}  // namespace eng
