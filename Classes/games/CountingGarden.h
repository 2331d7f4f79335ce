// The garden of the number-counting game, which its number picker shows too: the back
// picture with the drifting clouds, the three swaying branches, the front picture and the
// two swaying flowers. Each scene adds the pieces in its own order (the picker puts its
// tile board between the front picture and the flowers).
#pragma once

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace garden {

/// "number_count_bg_back.png" at the window centre, scale `s`, z 0.
eng::Sprite* addBack(eng::Node* layer, float s);
/// "number_count_bg_front.png" at the window centre, scale `s`, z 50.
eng::Sprite* addFront(eng::Node* layer, float s);
/// The three branches at the edges, each swaying -5 degrees and back (5 s each way), for ever.
void addBranches(eng::Node* layer, float s);
/// The two flowers at the right, swaying on their stems (5 s each way), for ever.
void addFlowers(eng::Node* layer, float s);

}  // namespace garden
