/*
 * Keeps a tree of reference-counted nodes and passes transforms, opacity, lifecycle calls and
 * drawing from parents to children. A parent owns one reference to a child from addChild() until
 * detachChild() or the destructor; the pointer back to the parent owns nothing. Child order and
 * the local matrix are computed lazily: changes mark them dirty, and the next reader sorts or
 * rebuilds. Lifecycle calls and visit() go through walkChildren(), which lets handlers alter the
 * tree during a walk. The running and held flags decide whether actions and schedules, kept by the
 * Director's managers with the node as target, run, wait paused or are refused.
 */
#include "eng/Node.h"

#include <algorithm>
#include <limits>

#include "eng/Action.h"
#include "eng/ActionManager.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Math.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"

namespace eng {

namespace {
// Raised for each accepted addChild(), so siblings with the same z sort in the order they were
// added.
unsigned g_arrival = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// For destructors and cleanup, which can run when there is no Director: callers test the result
// for null and skip the managers then.
Director* directorIfAlive() { return Director::peekInstance(); }

// Children being walked, held: every walk over children (lifecycle, cleanup, drawing)
// retains them first and pushes them here, so a handler that removes a sibling, adds one
// or reorders them cannot free a child under the walk. One shared stack, so walks allocate
// nothing once it has grown; nested walks push above their parent's segment.
std::vector<Node*>& heldChildren() {
    static std::vector<Node*> stack;
    return stack;
}
}  // namespace

// Raised when children are added or removed, a z order changes or a node is destroyed, so
// comparing it with a saved value shows whether the tree may have changed. It starts at 1, which
// keeps a saved 0 distinct.
uint64_t Node::s_treeVersion = 1;

// Calls visitChild on a snapshot of the children in z order; a child added during the walk is not
// visited by it. The stack is addressed by index because a nested walk may grow the vector and
// move its elements. With three children held at 0 to 2, a walk started inside a visit has base 3
// and cuts the stack back to 3 when it ends.
template <class F>
void Node::walkChildren(F&& visitChild) {
    sortChildren();
    auto& held = heldChildren();
    const size_t base = held.size();
    for (Node* c : _children) {
        c->retain();
        held.push_back(c);
    }
    const size_t end = held.size();
    for (size_t i = base; i < end; ++i) {
        Node* c = held[i];
        if (c->_parent == this) visitChild(c);  // skip a child that has left meanwhile
    }
    // Releasing may free a child that left; its destructor may walk again above `end`.
    for (size_t i = base; i < end; ++i) held[i]->release();
    // Cut back only after the releases: a destructor that walks during them pushes above this
    // segment and so leaves the entries still to be released intact.
    held.resize(base);
}

Node::Node() = default;

Node::~Node() {
    // A node that never entered a scene (or left without cleanup) takes its actions,
    // schedules and listeners with it: nothing else keeps it, or them, alive.
    if (Director* d = directorIfAlive()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAll(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    for (Node* c : _children) {
        // Cleared before the release, since a child that someone else also retains lives on and
        // must not point at a destroyed parent.
        c->_parent = nullptr;
        c->release();
    }
    _children.clear();
    ++s_treeVersion;
}

void Node::setPosition(const Vec2& p) {
    _position = p;
    dirty();
    if (_attachment) _attachment->onNodeMoved();
}

void Node::setAttachment(NodeAttachment* a) {
    // The old attachment gets its exit while still held, because the assignment below may drop its
    // last reference. Null just removes the attachment, and a node that is not running sends
    // neither call until onEnter().
    if (_attachment && _running) _attachment->onNodeExit();
    _attachment = RefPtr<NodeAttachment>(a);
    if (_attachment && _running) _attachment->onNodeEnter();
}

void Node::setAnchorPoint(const Vec2& a) {
    _anchor = a;
    dirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorForPosition = ignore;
    dirty();
}

void Node::setContentSize(const Size& s) {
    _contentSize = s;
    dirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // The matrix is cached even though the method is const, so whatever changes an input used
    // below has to mark it dirty, or callers keep getting the old one.
    if (!_transformDirty) return _transform;
    // parent = T(position [+ anchor when ignored]) * R*S * Skew * T(-anchor)
    Vec2 ap = getAnchorPointInPoints();
    // The sign flip makes positive degrees turn clockwise when y points up: at 90 the x axis maps
    // to (0, -1) and the y axis to (1, 0). Separate X and Y angles turn the two axes
    // independently.
    float rx = -_rotationX * kDegToRad, ry = -_rotationY * kDegToRad;
    float cx = math::cos(rx), sx = math::sin(rx), cy = math::cos(ry), sy = math::sin(ry);
    AffineTransform rs{cy * _scaleX, sy * _scaleX, -sx * _scaleY, cx * _scaleY, 0, 0};
    if (_rotationX == 0.0f && _rotationY == 0.0f) rs = {_scaleX, 0, 0, _scaleY, 0, 0};
    AffineTransform m = rs;
    if (_skewX != 0.0f || _skewY != 0.0f) {
        AffineTransform skew{1.0f, math::tan(_skewY * kDegToRad), math::tan(_skewX * kDegToRad), 1.0f, 0, 0};
        m = rs.after(skew);
    }
    // The translation is chosen so that the anchor lands on origin. With position (100, 100),
    // anchor (50, 20) in points and scale 2, it is (0, 60), and the anchor maps to (100, 100).
    // When the anchor is ignored and the scale is 1, origin is (150, 120) and the translation is
    // (100, 100), so the node's own (0, 0) sits at the position.
    Vec2 origin = _ignoreAnchorForPosition ? _position + ap : _position;
    // m * T(-ap), then translate.
    m.tx = origin.x - (m.a * ap.x + m.c * ap.y);
    m.ty = origin.y - (m.b * ap.x + m.d * ap.y);
    _transform = m;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's matrix is applied after what has been gathered so far, up to and including
    // the root.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    AffineTransform toWorld = getNodeToWorldTransform();
    // A node squeezed flat (scale 0 somewhere up its chain) has no point under the finger:
    // the answer lies in no rectangle.
    if (!toWorld.isInvertible()) {
        float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan};
    }
    return toWorld.inverse().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// The node's own cascade flag plays no part here; the climb stops at the first ancestor that does
// not cascade. Each step rounds down: 128 under a parent of 128 gives 16384 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned o = _opacity;
    for (const Node* p = _parent; p; p = p->_parent) {
        if (!p->_cascadeOpacity) break;
        o = o * p->_opacity / 255u;
    }
    return uint8_t(o);
}

// --- hierarchy -----------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child->_parent) {
        logAt(LogLevel::Warning, "addChild: refused, the node already has a parent (remove it from there first)");
        return;
    }
    // The parent check above already turns away an ancestor that has a parent of its own; this
    // climb catches the root of the tree and the node itself, either of which would close a cycle.
    for (const Node* n = this; n; n = n->_parent)
        if (n == child) {
            logAt(LogLevel::Warning, n == this ? "addChild: refused, a node cannot be its own child"
                                               : "addChild: refused, the node is an ancestor of its new parent");
            return;
        }
    child->retain();
    ++s_treeVersion;
    child->_parent = this;
    child->_localZ = localZOrder;
    child->_orderOfArrival = ++g_arrival;
    _children.push_back(child);
    _childrenDirty = true;
    // The child is fully linked by now, so its handlers can reach the parent and the scene. Under
    // a parent that is not running, it enters later, with the parent's onEnter().
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the add, so that the child's onEnter() already sees its tag.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

// Looks at direct children only. If several share the tag, the one lowest in z wins, then the one
// added first.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->_name == name) return c;
    return nullptr;
}

void Node::sortChildren() const {
    if (!_childrenDirty) return;
    // Z order first, then arrival: z values 0, -1, 0 added in that order become -1, then the first
    // 0, then the second.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZ != b->_localZ) return a->_localZ < b->_localZ;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _childrenDirty = false;
}

// The reference is to the live list, so adding or removing a child while looping over it
// invalidates the loop.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return _children;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Taken out of the list before any exit handler runs, so a handler that removes the same child
    // again finds nothing and the reference is not released twice.
    _children.erase(it);
    ++s_treeVersion;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> kids;
    // Emptying the list first means that handlers run by detachChild() see no children, and their
    // own removeChild() calls on siblings still waiting in kids do nothing.
    kids.swap(_children);
    ++s_treeVersion;
    for (Node* c : kids) detachChild(c, cleanup);
}

// The caller has already taken the child off the list. Without cleanup, a running child's actions
// and schedules are only paused by onExit() and resume if it enters again. The release comes last
// because it may destroy the child.
void Node::detachChild(Node* child, bool cleanup) {
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This may free the node itself if the parent held the last reference, so nothing may touch
    // members afterwards.
    if (_parent) _parent->removeChild(this, cleanup);
}

// Hidden nodes are numbered too, unlike in visit(). If next is 5 and the children have z -1 and 0,
// the first gets 5, this node 6 and the second 7.
void Node::numberInDrawingOrder(uint32_t pass, uint32_t& next) {
    // The drawing order of visit(), without drawing: children behind, this node, the rest.
    sortChildren();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZ < 0; ++i) _children[i]->numberInDrawingOrder(pass, next);
    _drawPass = pass;
    _drawNumber = next++;
    for (; i < _children.size(); ++i) _children[i]->numberInDrawingOrder(pass, next);
}

void Node::setLocalZOrder(int z) {
    if (z == _localZ) return;
    // The arrival number stays as it was, so a node moved to another z takes its place among the
    // nodes there by when it was added.
    _localZ = z;
    ++s_treeVersion;
    if (_parent) _parent->_childrenDirty = true;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    // Null when the topmost node is not a Scene, as in a subtree not yet added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    // Set first, so that a child added by the attachment's onNodeEnter() enters at once and
    // actions started there are not paused.
    _running = true;
    // A node entering a held tree is held with it (what it already runs stops); anywhere
    // else it runs.
    if (_parent && _parent->_held)
        hold();
    else
        resume();
    if (_attachment) _attachment->onNodeEnter();
    // A child added meanwhile has entered through addChild already.
    walkChildren([](Node* c) {
        if (!c->_running) c->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    walkChildren([](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    walkChildren([](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // The node stops before its children do, and a child that has already exited is skipped below.
    pause();
    _running = false;
    if (_attachment) _attachment->onNodeExit();
    walkChildren([](Node* c) {
        if (c->_running) c->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director* d = directorIfAlive()) d->getEventDispatcher()->removeEventListenersForTarget(this);
    walkChildren([](Node* c) { c->cleanup(); });
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
}

void Node::resume() {
    // Keeps a held node paused whoever calls this, onEnter() included.
    if (_held) return;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
}

// Actions are removed for good, while schedules are only paused. The flag is set before the walk
// and also reaches children added later to a running held node, through the check in onEnter().
void Node::hold() {
    _held = true;
    stopAllActions();
    pause();
    walkChildren([](Node* c) { c->hold(); });
}

// --- actions ----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (_held) return nullptr;  // a held node starts nothing (a clip it would play stays silent)
    // On a node that is not running the action is added paused, and resume() in onEnter() starts
    // it. Null tells the caller that the action was not taken.
    if (!Director::getInstance()->getActionManager()->addAction(action, this, !_running)) return nullptr;
    return action;
}

void Node::stopAllActions() {
    if (Director* d = directorIfAlive()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ----------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The callback captures a bare pointer to this node; the destructor's unscheduleAll() is what
    // keeps it from outliving the node.
    Director::getInstance()->getScheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, !_running || _held, this);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::schedule(const SchedulerFunc& func, float interval, const std::string& key) {
    schedule(func, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const SchedulerFunc& func, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, func, interval, repeat, delay, !_running || _held,
                                                      this);
}

void Node::scheduleOnce(const SchedulerFunc& func, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, func, 0.0f, 0, delay, !_running || _held, this);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(const_cast<Node*>(this), key);
}

void Node::unscheduleAllCallbacks() {
    if (Director* d = directorIfAlive()) d->getScheduler()->unscheduleAll(this);
}

// --- drawing --------------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    // Hides the whole subtree, since the children are reached only through the walk below.
    if (!_visible) return;
    AffineTransform world = parentTransform.after(getNodeToParentTransform());
    uint8_t opacity = uint8_t(unsigned(_opacity) * parentOpacity / 255u);
    // Children of a node that does not cascade start again from full opacity, matching the stop in
    // getDisplayedOpacity().
    uint8_t childOpacity = _cascadeOpacity ? opacity : 255;
    // Children behind (negative z), this node's own picture, then the rest; a child's
    // drawing that changes the tree cannot free a sibling under the walk.
    bool drawn = false;
    walkChildren([&](Node* c) {
        if (!drawn && c->_localZ >= 0) {
            draw(renderer, world, opacity);
            drawn = true;
        }
        c->visit(renderer, world, childOpacity);
    });
    // Reached without a draw when there are no children or when all those visited have negative z.
    if (!drawn) draw(renderer, world, opacity);
}

// A plain node has no picture of its own; visit() still draws its children.
void Node::draw(Renderer*, const AffineTransform&, uint8_t) {}

}  // namespace eng
