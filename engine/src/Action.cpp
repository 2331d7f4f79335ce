#include "eng/Action.h"

#include <algorithm>
#include <cmath>

#include "eng/Node.h"

namespace eng {

namespace {
// Time is summed in whole frames of 1/60 s; a duration reached up to this far is reached.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

void Action::startWithTarget(Node* target) { _originalTarget = _target = target; }

void Action::stop() { _target = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    // A negative or non-finite duration has no meaning; the action is refused.
    if (!std::isfinite(d) || d < 0.0f) return false;
    _duration = d;
    _elapsed = 0.0;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    double t;
    if (_duration <= 0.0f || _elapsed + kTimeEpsilon >= _duration) {
        t = 1.0;
        _done = true;
    } else {
        t = std::clamp(_elapsed / _duration, 0.0, 1.0);
    }
    update(float(t));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1.0f);
}

}  // namespace eng
