/*
 * Picks wrong numbers by redrawing until one is unused, then puts the answer over one of them.
 */
#include "core/FrameChoices.h"

#include <eng/Random.h>

using namespace eng;

namespace frame {

std::array<int, 4> fourChoicesWith(int answer) {
    bool used[21] = {};
    // Must lie in 0..20, the table's range.
    used[answer] = true;
    int drawn[5] = {};
    for (int found = 0; found < 5;) {
        int candidate = random(1, 20);
        if (used[candidate]) continue;
        used[candidate] = true;
        drawn[found++] = candidate;
    }
    std::array<int, 4> choices{drawn[0], drawn[1], drawn[2], drawn[3]};
    choices[random(1, 4) - 1] = answer;
    return choices;
}

}  // namespace frame
