/*
 * Maps a touch into a layer's coordinates in two dependent conversions.
 */
#include "core/FrameTouches.h"

#include <eng/Director.h>
#include <eng/Node.h>
#include <eng/Touch.h>

using namespace eng;

namespace frame {

Vec2 touchPoint(const Node* layer, const Touch* touch) {
    // The layer conversion takes GL coordinates, so this comes first.
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return layer->convertToNodeSpace(gl);
}

}  // namespace frame
