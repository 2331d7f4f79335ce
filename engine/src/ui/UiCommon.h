// Helpers shared by the engine's touchable UI nodes (menus, sliders).
#pragma once

#include "eng/Node.h"

namespace eng::detail {

/// True when the node and every parent up to the root are visible: only then may the
/// node react to a finger.
inline bool isShownInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

/// Affine transform that maps the unit of a `from`-sized rectangle onto `to` (a quad of a
/// texture rectangle drawn into another rectangle of a node's space).
inline AffineTransform rectToRect(const Size& from, const Rect& to) {
    float sx = from.width > 0.0f ? to.size.width / from.width : 0.0f;
    float sy = from.height > 0.0f ? to.size.height / from.height : 0.0f;
    return {sx, 0.0f, 0.0f, sy, to.origin.x, to.origin.y};
}

}  // namespace eng::detail
