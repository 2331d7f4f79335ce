/*
 * Turns a composite's local time into calls on one child. The drivers branch on whether the child
 * is a PreciseInterval and whether it has a duration. Time within kTimeEpsilon of an ordinary
 * child's end counts as the end, so summed frames do not leave it just short.
 */
#include "actions/ChildDriver.h"

#include <algorithm>

#include "eng/Actions.h"

namespace eng::detail {

double exactDuration(const FiniteTimeAction* action) {
    if (auto* p = dynamic_cast<const PreciseInterval*>(action)) return p->getExactDuration();
    return double(action->getDuration());
}

double advanceChild(FiniteTimeAction* action, double local) {
    if (auto* p = dynamic_cast<PreciseInterval*>(action)) return p->advanceTo(std::max(0.0, local));
    double d = double(action->getDuration());
    if (d <= 0.0) {
        action->step(0.0f);
        return std::max(0.0, local);
    }
    if (local + kTimeEpsilon >= d) {
        action->update(1.0f);
        return std::max(0.0, local - d);
    }
    action->update(float(std::max(0.0, local) / d));
    return -1.0;
}

bool warpChild(FiniteTimeAction* action, double local, bool openEnd) {
    double d = exactDuration(action);
    if (d <= 0.0) {
        // Nothing to bend: it runs once, when it is reached.
        if (auto* p = dynamic_cast<PreciseInterval*>(action)) return p->advanceTo(std::max(0.0, local)) >= 0.0;
        action->step(0.0f);
        return true;
    }
    if (!openEnd && local + kTimeEpsilon >= d) {
        action->update(1.0f);
        return true;
    }
    // Not clamped: with openEnd, 2.2 s into a 2 s child gives 1.1.
    action->update(float(local / d));
    return false;
}

}  // namespace eng::detail
