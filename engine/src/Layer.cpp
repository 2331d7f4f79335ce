/*
 * Gives layers and scenes the director's window size as it stands at init, and names a scene after
 * its first child, in drawing order, that has a class name.
 */
#include "eng/Layer.h"

#include "eng/Director.h"

namespace eng {

namespace {
void fillWindow(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

bool Layer::init() {
    fillWindow(this);
    return true;
}

bool Scene::init() {
    fillWindow(this);
    return true;
}

const char* Scene::getGameLayerName() const {
    for (Node* c : getChildren())
        if (const char* n = c->getClassName()) return n;
    return nullptr;
}

}  // namespace eng
