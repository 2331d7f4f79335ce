/*
 * Tracks one finger dragging one node, from grab through follow to release or snapBack. A set
 * _item is what marks the drag as active, while _last outlives the release so that snapBack can
 * still find the node. The finger is matched by its id in owns(), which follow and release consult
 * before they change anything.
 */
#include "core/DragHelper.h"

#include <eng/Actions.h>
#include <eng/Node.h>
#include <eng/Touch.h>

using namespace eng;

namespace frame {

bool Drag::grab(Node* item, const Touch* touch) {
    if (active() || !item || !touch) return false;
    _item = item;
    _last = item;
    _finger = touch->getId();
    _home = item->getPosition();
    return true;
}

bool Drag::owns(const Touch* touch) const { return active() && touch && touch->getId() == _finger; }

bool Drag::follow(const Touch* touch, Vec2 p) {
    if (!owns(touch)) return false;
    if (_bounds) {
        const Rect& b = *_bounds;
        if (!(p.x > b.getMinX() && p.x < b.getMaxX())) return false;
        // In x-only mode the finger's height is not tested, because it is never applied to the
        // item.
        if (!_xOnly && !(p.y > b.getMinY() && p.y < b.getMaxY())) return false;
    }
    if (_xOnly)
        _item->setPositionX(p.x);
    else
        _item->setPosition(p);
    return true;
}

Node* Drag::release(const Touch* touch) {
    if (!owns(touch)) return nullptr;
    Node* item = _item.get();  // _last still holds it
    _item.reset();
    _finger = -1;
    return item;
}

void Drag::snapBack(float seconds) {
    Node* item = _item ? _item.get() : _last.get();
    _item.reset();
    _finger = -1;
    if (!item) return;
    if (seconds > 0.0f)
        item->runAction(MoveTo::create(seconds, _home));
    else
        item->setPosition(_home);
}

void Drag::reset() {
    _item.reset();
    _last.reset();
    _finger = -1;
}

bool Drag::overlaps(const Node* a, const Node* b) {
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

}  // namespace frame
