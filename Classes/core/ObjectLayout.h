// The object layout table: where the n objects that show the number n stand, in the
// counting game's variant and in the one balloon pop and bubble touch use.
#pragma once

#include <eng/Types.h>

#include <vector>

namespace frame {

/// The two variants of the layout table: the counting game's, and the one balloon pop and
/// bubble touch use (its rows for 9 and 14 differ).
enum class Layout { Counting, Balloon };
/// Where the n objects of number n stand (design points), object 1 first; empty outside 1..20.
std::vector<eng::Vec2> objectLayout(int n, Layout variant);

}  // namespace frame
