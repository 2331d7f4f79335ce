// The four numbers a game offers to choose from, the answer among them.
#pragma once

#include <array>

namespace frame {

/// Four numbers to choose from, `answer` among them: five other numbers of 1..20, all
/// different, are drawn in turn (the fifth is drawn but never shown); then one of the four
/// places, drawn from 1..4, is given to `answer`.
std::array<int, 4> fourChoicesWith(int answer);

}  // namespace frame
