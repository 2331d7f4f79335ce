// Physics: rigid bodies attached to nodes, simulated by one world per physics scene.
//
// STEP BY STEP
//  1. Make the scene with PhysicsScene::createWithPhysics() and set its world's gravity:
//     scene->getPhysicsWorld()->setGravity(Vec2(0, 0)).
//  2. Make a body (PhysicsBody::createCircle / createBox / createEdgeBox / createEdgeSegment),
//     set its bitmasks and velocity, and attach it: node->setPhysicsBody(body).
//  3. When the node enters the running physics scene the body joins the world, placed at the
//     node's anchor point in world space, turned and scaled as the node is on screen. After
//     every step the node follows the body (position and rotation); setting the node's
//     position (or moving its parent) moves the body. When the node leaves the scene the body
//     leaves the world; its velocity is kept for a later return.
//  4. Contacts: an EventListenerPhysicsContact whose onContactBegin is called once when two
//     shapes start touching, registered with world->addContactListener(listener, ownerNode).
//
// UNITS. The game works in design points, seconds and degrees (clockwise, like nodes). The
// simulation runs in metres at one fixed ratio, PhysicsWorld::PTM_RATIO = 32 points per
// metre, which keeps the game's objects (balloons of ~40 points, a 1024 x 768 room) in the
// size range the solver is tuned for. Every value passed in or read out is in points:
// positions in world points, velocities in points/s, gravity in points/s^2. Angular
// velocity is radians/s, positive counter-clockwise (the usual physics convention); body and
// node rotation read in degrees clockwise.
//
// FILTERING. Every shape has a category, a collision and a contact-test bitmask (defaults
// all bits, all bits, none). Two shapes collide when each one's category meets the other's
// collision mask; their contact is reported when each one's category meets the other's
// contact-test mask. Shapes that do not collide but do test for contact pass through each
// other and are still reported. onContactBegin returning false makes that pair pass through
// each other until they separate. Restitution of a pair is the larger of the two, friction
// the geometric mean.
//
// SAFETY. Callbacks run inside the world's step. Removing nodes, adding bodies, moving
// nodes or changing a body's type or filters there is safe: whatever the simulation cannot
// take in the middle of a step is applied right after it, before nodes are updated.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/Layer.h"
#include "eng/Node.h"
#include "eng/Types.h"

// Opaque simulation types (defined only inside the engine's physics sources).
class b2Body;
class b2Fixture;
class b2World;

namespace eng {

class PhysicsBody;
class PhysicsScene;
class PhysicsWorld;

/// Density (kg per square metre), restitution (0 = no bounce, 1 = full) and friction.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
};

/// One piece of a body's outline. Shapes are made and owned by their body.
class PhysicsShape {
public:
    enum class Type { CIRCLE, BOX, EDGE_SEGMENT, EDGE_BOX };

    Type getType() const { return _type; }
    PhysicsBody* getBody() const { return _body; }
    const PhysicsMaterial& getMaterial() const { return _material; }
    /// Centre offset from the body's origin, in the node's unscaled points.
    const Vec2& getOffset() const { return _offset; }
    /// Circle radius (0 for other shapes), unscaled points.
    float getRadius() const { return _radius; }
    /// Box / edge-box size, unscaled points.
    const Size& getSize() const { return _size; }
    /// Edge thickness of edge shapes, points.
    float getBorderWidth() const { return _border; }

    void setCategoryBitmask(int bits);
    int getCategoryBitmask() const { return int(_category); }
    void setCollisionBitmask(int bits);
    int getCollisionBitmask() const { return int(_collision); }
    void setContactTestBitmask(int bits);
    int getContactTestBitmask() const { return int(_contactTest); }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    PhysicsShape(PhysicsBody* body, Type type, const PhysicsMaterial& material, const Vec2& offset);
    void filtersChanged();

    PhysicsBody* _body;
    Type _type;
    PhysicsMaterial _material;
    Vec2 _offset;
    float _radius = 0.0f;
    Size _size;
    Vec2 _a, _b;  // edge segment ends
    float _border = 1.0f;
    uint32_t _category = 0xFFFFFFFFu;
    uint32_t _collision = 0xFFFFFFFFu;
    uint32_t _contactTest = 0u;
    int _tag = 0;
    std::vector<b2Fixture*> _fixtures;  // while the body is in a world
};

/// A rigid body that moves its node. Attach with Node::setPhysicsBody.
class PhysicsBody : public NodeAttachment {
public:
    /// A body without shapes (add them with addCircle, addBox, ...).
    static PhysicsBody* create();
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                  const Vec2& offset = Vec2::ZERO);
    /// Four edges around a rectangle centred on the body's origin (plus offset); not dynamic.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                      float borderWidth = 1.0f, const Vec2& offset = Vec2::ZERO);
    /// One edge from a to b (body space); not dynamic.
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PhysicsMaterial(),
                                          float borderWidth = 1.0f);
    ~PhysicsBody() override;

    PhysicsShape* addCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                            const Vec2& offset = Vec2::ZERO);
    PhysicsShape* addBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                         const Vec2& offset = Vec2::ZERO);
    PhysicsShape* addEdgeBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                             float borderWidth = 1.0f, const Vec2& offset = Vec2::ZERO);
    PhysicsShape* addEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material = PhysicsMaterial(),
                                 float borderWidth = 1.0f);
    std::vector<PhysicsShape*> getShapes() const;
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.front().get(); }

    /// The node this body moves (null when detached).
    Node* getNode() const { return _node; }
    /// The world the body is simulated in now (null outside one).
    PhysicsWorld* getWorld() const { return _world; }

    /// Dynamic bodies are moved by gravity, forces and collisions; the others only by their
    /// node and their own velocity, and push dynamic bodies without being pushed.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    /// When off, collisions never turn the body (or its node).
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }

    /// Points per second, world space.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Radians per second, positive counter-clockwise.
    void setAngularVelocity(float radiansPerSecond);
    float getAngularVelocity() const;
    /// Velocity lost per second (0 = none).
    void setLinearDamping(float damping);
    float getLinearDamping() const { return _linearDamping; }
    /// Adds an impulse (kg * points/s) at the centre of mass.
    void applyImpulse(const Vec2& impulse);
    /// Pushes with a force (kg * points/s^2) at the centre of mass during the next step.
    void applyForce(const Vec2& force);
    /// Overrides the mass that the shapes' densities give (kg); <= 0 goes back to densities.
    /// A dynamic body whose shapes have no density weighs 1 kg.
    void setMass(float mass);
    float getMass() const;

    /// World position of the body's origin (its node's anchor point), points.
    Vec2 getPosition() const;
    /// World rotation, degrees clockwise.
    float getRotation() const;

    /// Applied to every shape of the body, now and added later.
    void setCategoryBitmask(int bits);
    int getCategoryBitmask() const { return int(_category); }
    void setCollisionBitmask(int bits);
    int getCollisionBitmask() const { return int(_collision); }
    void setContactTestBitmask(int bits);
    int getContactTestBitmask() const { return int(_contactTest); }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    void onNodeMoved() override;
    void onNodeEnter() override;
    void onNodeExit() override;

private:
    friend class Node;
    friend class PhysicsWorld;
    friend class PhysicsShape;
    PhysicsBody() = default;
    PhysicsShape* addShape(std::unique_ptr<PhysicsShape> shape);

    // Simulation side, driven by the world.
    void createIn(b2World* world);
    /// Keeps the velocities, unhooks the shapes and hands back the simulated body.
    b2Body* releaseSimulation();
    void buildFixtures();
    void destroyFixtures();
    /// Applies everything that changed while the world was locked.
    void applyDeferred();
    /// Moves the simulated body to where the node stands now, if the node moved.
    void pullFromNode(bool force);
    /// Moves the node to where the simulated body is.
    void pushToNode();
    void applyType();
    void applyMass();
    void refilter();
    bool worldLocked() const;
    void deferApply();

    Node* _node = nullptr;
    PhysicsWorld* _world = nullptr;
    b2Body* _b2 = nullptr;
    std::vector<std::unique_ptr<PhysicsShape>> _shapes;
    bool _dynamic = true;
    bool _gravityEnabled = true;
    bool _rotationEnabled = true;
    Vec2 _velocity;  // kept while out of a world
    float _angularVelocity = 0.0f;
    float _linearDamping = 0.0f;
    float _mass = 0.0f;  // 0: from densities
    uint32_t _category = 0xFFFFFFFFu;
    uint32_t _collision = 0xFFFFFFFFu;
    uint32_t _contactTest = 0u;
    int _tag = 0;
    bool _syncing = false;        // the world is moving the node
    bool _pendingApply = false;   // state to apply after the current step
    bool _rebuildShapes = false;  // shapes added during a step
    // Where the node stood (world) when the body last matched it.
    Vec2 _lastWorldPos;
    float _lastWorldAngle = 0.0f;  // radians, counter-clockwise
    float _scaleX = 1.0f, _scaleY = 1.0f;
};

/// Two shapes that started (or stopped) touching, as handed to contact callbacks.
class PhysicsContact {
public:
    struct Data {
        Vec2 points[2];  ///< world points
        int pointCount = 0;
        Vec2 normal;  ///< from shape A towards shape B
    };

    PhysicsShape* getShapeA() const { return _a; }
    PhysicsShape* getShapeB() const { return _b; }
    PhysicsBody* getBodyA() const { return _a->getBody(); }
    PhysicsBody* getBodyB() const { return _b->getBody(); }
    /// The bodies' nodes (null only for a body detached inside an earlier callback).
    Node* getNodeA() const { return _a->getBody()->getNode(); }
    Node* getNodeB() const { return _b->getBody()->getNode(); }
    const Data& getContactData() const { return _data; }

private:
    friend class PhysicsWorld;
    PhysicsContact(PhysicsShape* a, PhysicsShape* b, const Data& data) : _a(a), _b(b), _data(data) {}
    PhysicsShape* _a;
    PhysicsShape* _b;
    Data _data;
};

/// Contact callbacks, bound to a node: called only while that node is in the running scene.
class EventListenerPhysicsContact : public Ref {
public:
    static EventListenerPhysicsContact* create();
    /// A new contact; return false to let the two shapes pass through each other.
    std::function<bool(PhysicsContact&)> onContactBegin;
    /// A reported contact ended during a step (its data holds no points). Not sent when a
    /// body leaves the world or changes type.
    std::function<void(PhysicsContact&)> onContactSeparate;
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

private:
    EventListenerPhysicsContact() = default;
    bool _enabled = true;
};

/// The simulation of one physics scene. Made by PhysicsScene; never by the game.
class PhysicsWorld {
public:
    static constexpr float PTM_RATIO = 32.0f;  ///< points per metre
    /// Gravity of a new world, points/s^2.
    static constexpr Vec2 DEFAULT_GRAVITY{0.0f, -98.0f};

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Points per second squared.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const;

    /// Registers `listener`, bound to `owner` (the world keeps both alive until removed or
    /// until the scene goes away). A listener registered twice is called once.
    void addContactListener(EventListenerPhysicsContact* listener, Node* owner);
    void removeContactListener(EventListenerPhysicsContact* listener);
    size_t getContactListenerCount() const { return _listeners.size(); }

    /// Bodies in the simulation now, in the order they joined.
    const std::vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsScene* getScene() const { return _scene; }

    /// When on (the default), the scene steps the world once every frame with the frame's dt.
    void setAutoStep(bool on) { _autoStep = on; }
    bool isAutoStep() const { return _autoStep; }
    /// Advances the simulation by dt seconds and moves the nodes. Frames longer than 1/30 s
    /// are split into equal steps of at most 1/60 s (at most 8), so a stall does not let
    /// fast bodies jump through walls.
    void step(float dt);

private:
    friend class PhysicsScene;
    friend class PhysicsBody;
    friend class PhysicsShape;
    struct Impl;
    explicit PhysicsWorld(PhysicsScene* scene);

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    bool isLocked() const;
    void deferApply(PhysicsBody* body);
    b2World* simulation() const;
    bool dispatchBegin(PhysicsShape* a, PhysicsShape* b, const PhysicsContact::Data& data);
    void dispatchSeparate(PhysicsShape* a, PhysicsShape* b);
    void stepOnce(float dt);

    PhysicsScene* _scene;
    std::unique_ptr<Impl> _impl;
    std::vector<PhysicsBody*> _bodies;
    std::vector<PhysicsBody*> _pendingCreate;  // joined during a step
    std::vector<PhysicsBody*> _pendingApply;   // changed during a step
    struct Listener {
        RefPtr<EventListenerPhysicsContact> listener;
        RefPtr<Node> owner;
    };
    std::vector<Listener> _listeners;
    bool _autoStep = true;
};

/// A scene with a physics world, stepped once a frame while the scene runs.
class PhysicsScene : public Scene {
public:
    ENG_CREATE_FUNC(PhysicsScene)
    /// Same as create(): a scene whose world has DEFAULT_GRAVITY until set otherwise.
    static PhysicsScene* createWithPhysics() { return create(); }
    ~PhysicsScene() override;
    bool init() override;
    PhysicsWorld* getPhysicsWorld() const { return _world.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    PhysicsScene() = default;

private:
    std::unique_ptr<PhysicsWorld> _world;
};

}  // namespace eng
