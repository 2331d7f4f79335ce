// The last step of every action factory. Internal to the action library.
#pragma once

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

}  // namespace eng::detail
