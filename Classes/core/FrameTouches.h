// A touch in a mini-game: its location converted into the layer's own space, where every
// bounding-box test of the game is made.
#pragma once

#include <eng/Types.h>

namespace eng {
class Node;
class Touch;
}  // namespace eng

namespace frame {

/// The touch's location (view coordinates) converted to GL and then into `layer`'s space.
eng::Vec2 touchPoint(const eng::Node* layer, const eng::Touch* touch);

}  // namespace frame
