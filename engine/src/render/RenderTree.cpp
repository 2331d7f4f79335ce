/*
 * Visits a node tree from its root; a null root draws nothing.
 */
#include "eng/Node.h"
#include "eng/Renderer.h"

namespace eng {

void Renderer::drawNodeTree(Node* root, const AffineTransform& base) {
    if (root) root->visit(this, base, 255);
}

}  // namespace eng
