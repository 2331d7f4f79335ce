// Touches and touch listeners.
//
// Each finger is its own Touch. A single-touch listener is bound to a node and asked in
// front-to-back order (the reverse of drawing order); onTouchBegan says whether it claims
// the touch, and only a claiming listener receives that touch's moved, ended and cancelled.
// Claiming does not hide the touch from listeners behind unless the listener swallows.
// A listener whose node is not in the running scene (or is paused) gets nothing.
#pragma once

#include <functional>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    Touch(int id, const Vec2& viewPoint);
    int getId() const { return _id; }
    /// Location in GL coordinates (design points, y up).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    /// Location in view coordinates (y down), as the device reported it.
    const Vec2& getLocationInView() const { return _point; }
    const Vec2& getPreviousLocationInView() const { return _prev; }
    void moveTo(const Vec2& viewPoint) {
        _prev = _point;
        _point = viewPoint;
    }

private:
    int _id;
    Vec2 _start, _prev, _point;
};

class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool s) { _swallow = s; }
    bool isSwallowTouches() const { return _swallow; }
    void setEnabled(bool e) { _enabled = e; }
    bool isEnabled() const { return _enabled; }
    Node* getNode() const { return _node; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool _swallow = false;
    bool _enabled = true;
    Node* _node = nullptr;
    bool _registered = false;
    bool _inList = false;  // still has its slot in the dispatcher's list (removal is lazy)
};

/// Delivers touches to listeners. One instance, owned by the director.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    /// Removes every listener bound to `node` (called when the node goes away); costs only
    /// the node's own listeners, so removing many nodes grows linearly.
    void removeEventListenersForTarget(Node* node);
    size_t getListenerCount() const;

    enum class Phase { Began, Moved, Ended, Cancelled };
    /// Delivers one finger's event (view coordinates) to the listeners of `scene`.
    void dispatchTouch(Phase phase, int id, const Vec2& viewPoint, Node* scene);
    /// Cancels and forgets every finger (scene change).
    void resetTouches();

private:
    struct Impl;
    Impl* _impl;
};

}  // namespace eng
