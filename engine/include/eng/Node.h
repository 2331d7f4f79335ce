// Node: the element of the scene graph.
//
// A node has a transform (position, anchor point as a fraction of its content size,
// scale per axis, rotation in degrees clockwise, skew), opacity, visibility, a tag and a
// name, and ordered children. Children draw in ascending z; equal z in the order they
// were added; negative z draws behind the parent's own picture. A node owns its children
// (it retains them) and runs actions and scheduled callbacks once it is part of the
// running scene; those set up before it is running start when it enters.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Action;
class PhysicsBody;
class Renderer;
class Scene;
class Touch;

/// Something attached to a node that follows it (a physics body): told when the node
/// moves, enters or leaves the running scene.
class NodeAttachment : public Ref {
public:
    virtual void onNodeMoved() {}
    virtual void onNodeEnter() {}
    virtual void onNodeExit() {}
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ENG_CREATE_FUNC(Node)
    ~Node() override;
    virtual bool init() { return true; }

    /// Engine type shown in dumps ("Node", "Sprite", "Layer", ...).
    virtual const char* getTypeName() const { return "Node"; }
    /// The game's class name for its own layers (null for plain engine nodes).
    virtual const char* getClassName() const { return nullptr; }

    // --- transform --------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return _anchor; }
    Vec2 getAnchorPointInPoints() const { return {_anchor.x * _contentSize.width, _anchor.y * _contentSize.height}; }
    /// When set (layers, scenes), the position is the bottom-left corner while scale and
    /// rotation still turn about the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorForPosition; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float s) {
        _scaleX = _scaleY = s;
        dirty();
    }
    void setScale(float sx, float sy) {
        _scaleX = sx;
        _scaleY = sy;
        dirty();
    }
    virtual void setScaleX(float s) {
        _scaleX = s;
        dirty();
    }
    virtual void setScaleY(float s) {
        _scaleY = s;
        dirty();
    }
    /// Uniform scale (the x scale when the axes differ).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    /// Rotation in degrees, clockwise; sets both rotation axes.
    virtual void setRotation(float degrees) {
        _rotationX = _rotationY = degrees;
        dirty();
    }
    float getRotation() const { return _rotationX; }
    void setRotationSkewX(float d) {
        _rotationX = d;
        dirty();
    }
    void setRotationSkewY(float d) {
        _rotationY = d;
        dirty();
    }
    float getRotationSkewX() const { return _rotationX; }
    float getRotationSkewY() const { return _rotationY; }

    void setSkewX(float d) {
        _skewX = d;
        dirty();
    }
    void setSkewY(float d) {
        _skewY = d;
        dirty();
    }
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    /// Transform from this node's space into its parent's space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    /// A world point in this node's space; (NaN, NaN), inside no rectangle, when the node is
    /// squeezed flat (a scale of 0 on it or a parent).
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    /// Converts a touch (its GL location) into this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// Axis-aligned box of the content rectangle in the parent's space.
    Rect getBoundingBox() const;
    /// Axis-aligned box of the content rectangle in world (window) points.
    Rect getWorldBoundingBox() const;

    // --- appearance ---------------------------------------------------------------
    virtual void setOpacity(uint8_t o) { _opacity = o; }
    uint8_t getOpacity() const { return _opacity; }
    /// Opacity after the parents' when they cascade it (0..255).
    uint8_t getDisplayedOpacity() const;
    /// When on, this node's opacity multiplies into its children's drawing.
    void setCascadeOpacityEnabled(bool on) { _cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    virtual void setColor(const Color3B& c) { _color = c; }
    const Color3B& getColor() const { return _color; }
    virtual void setVisible(bool v) { _visible = v; }
    bool isVisible() const { return _visible; }

    // --- identity -------------------------------------------------------------------
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& n) { _name = n; }
    const std::string& getName() const { return _name; }

    // --- hierarchy ------------------------------------------------------------------
    /// Adds and retains `child`; refused (and logged) when it already has a parent, is this
    /// node or one of its ancestors.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByTag(int tag) const {
        return static_cast<T>(getChildByTag(tag));
    }
    template <class T>
    T getChildByName(const std::string& name) const {
        return static_cast<T>(getChildByName(name));
    }
    /// Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZ; }
    /// The scene this node belongs to, or null.
    Scene* getScene() const;
    /// True while the node is part of the running scene.
    bool isRunning() const { return _running; }

    // --- lifecycle (engine callbacks) ---------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops all actions and scheduled callbacks, here and in every child.
    virtual void cleanup();

    // --- actions --------------------------------------------------------------------------
    /// Runs `action` on this node; returns it, or null when refused (an action already
    /// running on a node is refused and logged: run a clone() on a second node; a held node
    /// refuses every action).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    /// Number of top-level actions this node runs (a sequence counts once).
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------------------
    using SchedulerFunc = std::function<void(float)>;
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    /// Calls `func` every `interval` seconds (0 = every frame), for ever, under `key`.
    void schedule(const SchedulerFunc& func, float interval, const std::string& key);
    /// Calls `func` every `interval` s, `repeat` more times after the first, after `delay`.
    void schedule(const SchedulerFunc& func, float interval, unsigned repeat, float delay, const std::string& key);
    /// Calls `func` once after `delay` seconds.
    void scheduleOnce(const SchedulerFunc& func, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    /// Stops (and later resumes) this node's actions, schedules and touch listeners.
    void pause();
    void resume();
    /// Holds this node and its subtree still for good: their actions stop (a clip an action
    /// plays stops with it), their schedules and touch listeners no longer run, an action run
    /// on them later is refused, and a node added under them later is held as it enters.
    /// The director holds a scene that has asked for the next one (see Director.h).
    void hold();
    /// True once the node was held, or entered under a held parent.
    bool isHeld() const { return _held; }

    // --- drawing --------------------------------------------------------------------------------
    /// Draws this node and its children with the parent's world transform.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
    /// Draws this node's own picture; nodes without one draw nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity);

    /// Adds the fields of this node's own kind to a scene dump (a sprite's picture, a
    /// label's text); the common fields are written by whoever dumps.
    virtual void describe(nlohmann::ordered_json& fields) const { (void)fields; }

    // --- physics (implemented by the physics module) ---------------------------------------------
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const;
    NodeAttachment* getAttachment() const { return _attachment.get(); }
    void setAttachment(NodeAttachment* a);

    /// Order in which this node was added among its siblings (ties in z).
    unsigned getOrderOfArrival() const { return _orderOfArrival; }

    /// Goes up whenever any node gains, loses or reorders children (touch order caches).
    static uint64_t getTreeVersion() { return s_treeVersion; }
    /// Numbers this node and its subtree in drawing order from `next` (hidden ones too) and
    /// marks them with `pass`; the touch dispatcher asks front-most first by these numbers.
    void numberInDrawingOrder(uint32_t pass, uint32_t& next);
    /// The drawing number of the last pass that reached this node, or false.
    bool drawingNumber(uint32_t pass, uint32_t& number) const {
        number = _drawNumber;
        return _drawPass == pass;
    }

protected:
    Node();
    void dirty() { _transformDirty = true; }
    void sortChildren() const;
    /// Calls `visitChild` for each child in drawing order, holding them all (see Node.cpp).
    template <class F>
    void walkChildren(F&& visitChild);
    /// Lets go of a child already taken out of the child list: it leaves the running scene (if it
    /// is in it), its actions and schedules end when `cleanup` asks so, and it loses its parent.
    void detachChild(Node* child, bool cleanup);

    Vec2 _position;
    Vec2 _anchor;
    Size _contentSize;
    float _scaleX = 1.0f, _scaleY = 1.0f;
    float _rotationX = 0.0f, _rotationY = 0.0f;
    float _skewX = 0.0f, _skewY = 0.0f;
    bool _ignoreAnchorForPosition = false;
    uint8_t _opacity = 255;
    bool _cascadeOpacity = false;
    Color3B _color;
    bool _visible = true;
    int _tag = INVALID_TAG;
    std::string _name;
    int _localZ = 0;
    unsigned _orderOfArrival = 0;
    Node* _parent = nullptr;
    mutable std::vector<Node*> _children;
    mutable bool _childrenDirty = false;
    bool _running = false;
    bool _held = false;
    mutable bool _transformDirty = true;
    mutable AffineTransform _transform;
    RefPtr<NodeAttachment> _attachment;
    uint32_t _drawPass = 0, _drawNumber = 0;
    static uint64_t s_treeVersion;
};

}  // namespace eng
