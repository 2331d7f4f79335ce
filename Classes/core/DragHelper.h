// One picture dragged by one finger: the close control's button, a train card, a fishing
// hook or a tracing finger.
//
// The finger that grabbed the picture owns the drag until it is lifted or cancelled; any
// other finger neither moves nor drops it. A cancelled touch (a call coming in, the app
// sent to the background) ends the drag exactly as a lift does, so a game never waits for
// a lift that will not come. The game decides what a release means (a drop on its target,
// or back home) and calls snapBack for the latter.
#pragma once

#include <eng/Ref.h>
#include <eng/Types.h>

#include <optional>

namespace eng {
class Node;
class Touch;
}  // namespace eng

namespace frame {

class Drag {
public:
    /// Starts dragging `item` with `touch` and remembers where the item rests. False, and
    /// nothing changes, when a drag is already on or either is null.
    bool grab(eng::Node* item, const eng::Touch* touch);

    bool active() const { return _item.get() != nullptr; }
    /// True when `touch` is the finger that holds the item.
    bool owns(const eng::Touch* touch) const;
    eng::Node* item() const { return _item.get(); }
    int finger() const { return _finger; }
    /// Where the item rested when it was grabbed.
    eng::Vec2 home() const { return _home; }

    /// Points the item may follow the finger to: strictly inside this rectangle (in the
    /// item's parent's space). A point outside leaves the item where it is.
    void setBounds(eng::Rect open) { _bounds = open; }
    void clearBounds() { _bounds.reset(); }
    /// Only the x of the finger moves the item (its y stays).
    void followXOnly(bool on) { _xOnly = on; }

    /// Moves the item to p (the item's parent's space) when `touch` owns the drag and p is
    /// within the bounds; true when it moved.
    bool follow(const eng::Touch* touch, eng::Vec2 p);

    /// Ends the drag when `touch` owns it, by a lift or a cancel alike, and returns the
    /// item where it now stands; null (and the drag goes on) for any other finger.
    eng::Node* release(const eng::Touch* touch);

    /// Puts the item back where it rested, at once or through a move of `seconds`, and ends
    /// the drag if it is still on.
    void snapBack(float seconds = 0.0f);

    /// Forgets the drag without moving anything (the scene is being left).
    void reset();

    /// True when the bounding boxes of a and b overlap, edges included; both must share
    /// one parent's space.
    static bool overlaps(const eng::Node* a, const eng::Node* b);

private:
    eng::RefPtr<eng::Node> _item;  // held, so a removed picture is never touched freed
    eng::RefPtr<eng::Node> _last;  // the last item, for a snap back after the release
    int _finger = -1;
    eng::Vec2 _home;
    std::optional<eng::Rect> _bounds;
    bool _xOnly = false;
};

}  // namespace frame
