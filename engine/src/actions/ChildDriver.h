// How composites drive their children. Internal to the action library.
//
// A child that is a PreciseInterval (another composite, a frame animation) is handed exact time in
// double precision; any other child is handed its progress through update(t). A child without
// duration runs through its own step(), once, so its done flag and its work happen as when it runs
// on its own.
#pragma once

#include "eng/Action.h"

namespace eng::detail {

/// A duration reached up to this far is reached (time is summed in whole frames of 1/60 s).
constexpr double kTimeEpsilon = 1e-7;

/// Duration of an action in seconds, without float rounding where the action knows it.
double exactDuration(const FiniteTimeAction* action);

/// Forward path: brings a started child to `local` seconds after its start. Returns the time past
/// its end once it has finished (it still has to be stopped), or a negative value while it runs.
double advanceChild(FiniteTimeAction* action, double local);

/// Bent-time path (under an easing): puts a started child at `local` seconds. Without `openEnd`
/// a child that reaches its end is finished (returns true); with it, time past the end is handed
/// on as progress above 1 and the child never finishes here. Negative time is handed on as is.
bool warpChild(FiniteTimeAction* action, double local, bool openEnd);

}  // namespace eng::detail
