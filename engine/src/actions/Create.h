// The last step of every action factory. Internal to the action library.
#pragma once

#include <vector>

#include "eng/Action.h"

namespace eng::detail {

/// Hands a freshly made object to the release pool when its set-up succeeded, else frees it.
template <class T>
T* finishCreate(T* object, bool ok) {
    if (!ok) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

/// A copy of a child action made by clone() or reverse(), as a finite-time action (null if none).
template <class T = FiniteTimeAction, class A>
T* asAction(A* made) {
    return dynamic_cast<T*>(made);
}

/// Fresh copies of a composite's children, in their order (each slot holds its child in `action`).
template <class Slots>
std::vector<FiniteTimeAction*> copiesOf(const Slots& slots) {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(slots.size());
    for (const auto& s : slots) copies.push_back(asAction(s.action->clone()));
    return copies;
}

}  // namespace eng::detail
