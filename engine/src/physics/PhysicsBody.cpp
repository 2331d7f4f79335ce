// Physics bodies and their shapes: what the game sets on them, how they join and leave the
// simulation with their node, and how node and simulated body follow each other.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "eng/Log.h"
#include "eng/Math.h"
#include "eng/Physics.h"

namespace eng {

namespace {
constexpr float kPtm = PhysicsWorld::PTM_RATIO;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadToDeg = 180.0f / kPi;
// Smallest circle radius / box half-extent, points: a shape sized from a missing picture
// (0 x 0) still takes part instead of breaking the solver.
constexpr float kMinExtent = 0.5f;
// Node movements below these are rounding, not moves.
constexpr float kMoveTolerance = 1e-3f;  // points
constexpr float kTurnTolerance = 1e-5f;  // radians
constexpr float kScaleTolerance = 1e-4f;

// Box2D works in metres and the rest of this code in points, so positions, velocities, impulses
// and forces pass through here or toPoints when they cross over.
b2Vec2 toMetres(const Vec2& p) { return {p.x / kPtm, p.y / kPtm}; }
Vec2 toPoints(const b2Vec2& m) { return {m.x * kPtm, m.y * kPtm}; }
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(const Size& s) { return std::isfinite(s.width) && std::isfinite(s.height); }

// Brings an angle into the range -pi up to but not including pi, so two headings on either side of
// the seam compare as close. 3.5 gives fmod(6.64, 6.28) = 0.36, then -2.78. fmod keeps the sign of
// its input, so a negative remainder gets a full turn added: -3.5 gives -0.36, then 5.92, then
// 2.78.
float wrapAngle(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0) a += 2.0f * kPi;
    return a - kPi;
}

/// Reports a value the game passed that cannot be simulated (once per kind).
void rejectValue(const char* what, float value) {
    logOnce(std::string("physics.value.") + what,
            std::string("physics: ") + what + " " + std::to_string(value) + " is not usable; using the smallest size");
}

// Negative, infinite and NaN values are logged and become kMinExtent. Small valid ones are raised
// without a message, so 0.2 gives 0.5 and -3 gives 0.5 plus a log entry.
float usableExtent(const char* what, float v) {
    if (!std::isfinite(v) || v < 0.0f) {
        rejectValue(what, v);
        return kMinExtent;
    }
    return std::max(v, kMinExtent);
}

PhysicsMaterial usableMaterial(const PhysicsMaterial& m) {
    // The finite test has to come first, because std::max(NaN, 0.0f) would hand the NaN back and
    // it would reach the solver.
    auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    return {clean(m.density), clean(m.restitution), clean(m.friction)};
}

/// Where the node is on screen: its anchor point in world points, its rotation
/// (radians, counter-clockwise) and its scale per axis.
struct WorldFrame {
    Vec2 position;
    float angle = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
};

// Splits the node's world transform into the parts a simulated body can take. The angle is the
// direction of the transformed x axis. The scales are the lengths of the transformed axes, so they
// are zero or positive and carry no sign for a flipped node.
WorldFrame frameOf(const Node* node) {
    AffineTransform t = node->getNodeToWorldTransform();
    WorldFrame f;
    f.position = t.apply(node->getAnchorPointInPoints());
    f.angle = math::atan2(t.b, t.a);
    f.scaleX = math::hypot(t.a, t.b);
    f.scaleY = math::hypot(t.c, t.d);
    // A single NaN handed to Box2D would spread to whatever the body touches, so the whole frame
    // falls back to the origin, no turn and scale 1.
    if (!finite(f.position) || !std::isfinite(f.angle)) {
        logOnce("physics.frame", "physics: a body's node has no usable position on screen; placing it at (0, 0)");
        f = WorldFrame{};
    }
    return f;
}
}  // namespace

// --- shapes -----------------------------------------------------------------------------------

PhysicsShape::PhysicsShape(PhysicsBody* body, Type type, const PhysicsMaterial& material, const Vec2& offset)
    : _body(body), _type(type), _material(usableMaterial(material)), _offset(finite(offset) ? offset : Vec2::ZERO) {
    // A new shape starts with the body's current masks. Later calls on the shape change it alone,
    // while the setters on the body overwrite the masks of all its shapes.
    _category = body->_category;
    _collision = body->_collision;
    _contactTest = body->_contactTest;
}

void PhysicsShape::setCategoryBitmask(int bits) {
    _category = uint32_t(bits);
    filtersChanged();
}
void PhysicsShape::setCollisionBitmask(int bits) {
    _collision = uint32_t(bits);
    filtersChanged();
}
void PhysicsShape::setContactTestBitmask(int bits) {
    _contactTest = uint32_t(bits);
    filtersChanged();
}

// The masks live on the shape and are not copied into the fixtures, so storing one is not enough:
// Refilter makes Box2D look again at pairs it has already judged. During a step this has to wait,
// and applyDeferred then refilters the whole body.
void PhysicsShape::filtersChanged() {
    if (!_body->_b2) return;
    if (_body->worldLocked()) {
        _body->deferApply();
        return;
    }
    for (b2Fixture* f : _fixtures) f->Refilter();
}

// --- making bodies ---------------------------------------------------------------------------

PhysicsBody* PhysicsBody::create() {
    auto* b = new PhysicsBody();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    PhysicsBody* b = create();
    b->addCircle(radius, material, offset);
    return b;
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    PhysicsBody* b = create();
    b->addBox(size, material, offset);
    return b;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float borderWidth,
                                        const Vec2& offset) {
    PhysicsBody* b = create();
    b->addEdgeBox(size, material, borderWidth, offset);
    // Edges have no area and so no mass of their own. Non-dynamic here means kinematic: collisions
    // do not push the border, but it still follows its node or a set velocity.
    b->setDynamic(false);
    return b;
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float borderWidth) {
    PhysicsBody* body = create();
    body->addEdgeSegment(a, b, material, borderWidth);
    body->setDynamic(false);
    return body;
}

PhysicsBody::~PhysicsBody() {
    if (_world) _world->removeBody(this);
}

// Takes ownership; the returned pointer stays valid while the body keeps the shape, even when the
// vector grows.
PhysicsShape* PhysicsBody::addShape(std::unique_ptr<PhysicsShape> shape) {
    PhysicsShape* s = shape.get();
    _shapes.push_back(std::move(shape));
    if (_b2) {
        if (worldLocked()) {
            // Fixtures cannot be created or destroyed while the world is stepping, so the flag
            // leaves the rebuild to applyDeferred. Until then the new shape is in _shapes but has
            // no fixtures.
            _rebuildShapes = true;
            deferApply();
        } else {
            // buildFixtures makes fixtures for every shape, not just the new one, so the old ones
            // must go first or the earlier shapes would be simulated twice. Mass comes last
            // because it depends on the finished set.
            destroyFixtures();
            buildFixtures();
            applyMass();
        }
    }
    return s;
}

PhysicsShape* PhysicsBody::addCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    std::unique_ptr<PhysicsShape> s(new PhysicsShape(this, PhysicsShape::Type::CIRCLE, material, offset));
    s->_radius = usableExtent("circle radius", radius);
    return addShape(std::move(s));
}

PhysicsShape* PhysicsBody::addBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    std::unique_ptr<PhysicsShape> s(new PhysicsShape(this, PhysicsShape::Type::BOX, material, offset));
    // The limit applies here to the full side, and buildFixtures applies it again to the half
    // side. A width of 0 becomes 0.5, its half 0.25 is raised to 0.5, and at scale 1 the box ends
    // up 1 point wide.
    s->_size = Size(usableExtent("box width", size.width), usableExtent("box height", size.height));
    return addShape(std::move(s));
}

PhysicsShape* PhysicsBody::addEdgeBox(const Size& size, const PhysicsMaterial& material, float borderWidth,
                                      const Vec2& offset) {
    std::unique_ptr<PhysicsShape> s(new PhysicsShape(this, PhysicsShape::Type::EDGE_BOX, material, offset));
    // A zero size is kept (it gives no edges); only unusable numbers are replaced.
    s->_size = finite(size) ? Size(std::abs(size.width), std::abs(size.height)) : Size();
    if (!finite(size)) rejectValue("edge box size", size.width);
    s->_border = std::isfinite(borderWidth) ? std::max(borderWidth, 0.0f) : 1.0f;
    return addShape(std::move(s));
}

PhysicsShape* PhysicsBody::addEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                          float borderWidth) {
    std::unique_ptr<PhysicsShape> s(new PhysicsShape(this, PhysicsShape::Type::EDGE_SEGMENT, material, Vec2::ZERO));
    s->_a = finite(a) ? a : Vec2::ZERO;
    s->_b = finite(b) ? b : Vec2::ZERO;
    s->_border = std::isfinite(borderWidth) ? std::max(borderWidth, 0.0f) : 1.0f;
    return addShape(std::move(s));
}

// The pointers are borrowed and follow the order in which the shapes were added.
std::vector<PhysicsShape*> PhysicsBody::getShapes() const {
    std::vector<PhysicsShape*> out;
    out.reserve(_shapes.size());
    for (auto& s : _shapes) out.push_back(s.get());
    return out;
}

// --- what the game sets -------------------------------------------------------------------------

bool PhysicsBody::worldLocked() const { return _world && _world->isLocked(); }

// Callers store their new value in a field before coming here, so applyDeferred can work from the
// fields alone and need not know which setter asked.
void PhysicsBody::deferApply() {
    if (_world) _world->deferApply(this);
}

void PhysicsBody::setDynamic(bool dynamic) {
    _dynamic = dynamic;
    if (!_b2) return;
    if (worldLocked()) return deferApply();
    applyType();
    // SetType makes Box2D recompute the mass from the fixtures, which would lose a mass given
    // through setMass.
    applyMass();
}

void PhysicsBody::setGravityEnable(bool enable) {
    _gravityEnabled = enable;
    if (!_b2) return;
    _b2->SetGravityScale(enable ? 1.0f : 0.0f);
    // Box2D skips sleeping bodies, so one resting in mid-air without gravity would stay there
    // after gravity is switched back on. Setting the scale only changes a number, so no deferral
    // is needed during a step.
    _b2->SetAwake(true);
}

void PhysicsBody::setRotationEnable(bool enable) {
    _rotationEnabled = enable;
    if (!_b2) return;
    if (worldLocked()) return deferApply();
    _b2->SetFixedRotation(!enable);
    // SetFixedRotation also resets the mass data, so the chosen mass has to be applied again.
    applyMass();
}

// In points per second. The field keeps the value for a body that is not simulated yet, and
// createIn starts with it. While simulated, getVelocity reads the live value from Box2D instead.
void PhysicsBody::setVelocity(const Vec2& v) {
    if (!finite(v)) return;
    _velocity = v;
    if (_b2) _b2->SetLinearVelocity(toMetres(v));
}

Vec2 PhysicsBody::getVelocity() const { return _b2 ? toPoints(_b2->GetLinearVelocity()) : _velocity; }

// In radians per second, counter-clockwise, whereas getRotation reports degrees with clockwise
// positive.
void PhysicsBody::setAngularVelocity(float w) {
    if (!std::isfinite(w)) return;
    _angularVelocity = w;
    if (_b2) {
        _b2->SetAngularVelocity(w);
        if (w != 0.0f) _b2->SetAwake(true);
    }
}

float PhysicsBody::getAngularVelocity() const { return _b2 ? _b2->GetAngularVelocity() : _angularVelocity; }

void PhysicsBody::setLinearDamping(float damping) {
    if (!std::isfinite(damping)) return;
    _linearDamping = std::max(damping, 0.0f);
    if (_b2) _b2->SetLinearDamping(_linearDamping);
}

// Has no effect outside a simulation, and nothing is kept for later. The final argument wakes a
// sleeping body, which would otherwise ignore the push.
void PhysicsBody::applyImpulse(const Vec2& impulse) {
    if (_b2 && finite(impulse)) _b2->ApplyLinearImpulseToCenter(toMetres(impulse), true);
}

void PhysicsBody::applyForce(const Vec2& force) {
    if (_b2 && finite(force)) _b2->ApplyForceToCenter(toMetres(force), true);
}

void PhysicsBody::setMass(float mass) {
    // Zero, negative and non-finite values all store 0, which means the mass comes from the
    // shapes' densities again.
    _mass = std::isfinite(mass) && mass > 0.0f ? mass : 0.0f;
    if (!_b2) return;
    if (worldLocked()) return deferApply();
    applyMass();
}

float PhysicsBody::getMass() const {
    // Box2D reports 0 for a kinematic body, which matches the answer given below for a body that
    // is not simulated.
    if (_b2) return _b2->GetMass();
    if (!_dynamic) return 0.0f;
    if (_mass > 0.0f) return _mass;
    // What the densities will give, unscaled; a body without area weighs 1 like in the world.
    float m = 0.0f;
    for (auto& s : _shapes) {
        float area = 0.0f;
        if (s->_type == PhysicsShape::Type::CIRCLE) area = kPi * s->_radius * s->_radius;
        if (s->_type == PhysicsShape::Type::BOX) area = s->_size.width * s->_size.height;
        // Density is per square metre, so the area in square points is divided by the ratio twice.
        // Edge shapes add nothing, and overlapping shapes count in full.
        m += area / (kPtm * kPtm) * s->_material.density;
    }
    return m > 0.0f ? m : 1.0f;
}

Vec2 PhysicsBody::getPosition() const {
    if (_b2) return toPoints(_b2->GetPosition());
    return _node ? frameOf(_node).position : Vec2::ZERO;
}

float PhysicsBody::getRotation() const {
    // Box2D turns counter-clockwise in radians and nodes turn clockwise in degrees, hence the
    // minus sign: an angle of pi/2 reads as -90.
    if (_b2) return -_b2->GetAngle() * kRadToDeg;
    return _node ? -frameOf(_node).angle * kRadToDeg : 0.0f;
}

void PhysicsBody::setCategoryBitmask(int bits) {
    _category = uint32_t(bits);
    for (auto& s : _shapes) s->_category = _category;
    refilter();
}

void PhysicsBody::setCollisionBitmask(int bits) {
    _collision = uint32_t(bits);
    for (auto& s : _shapes) s->_collision = _collision;
    refilter();
}

void PhysicsBody::setContactTestBitmask(int bits) {
    _contactTest = uint32_t(bits);
    for (auto& s : _shapes) s->_contactTest = _contactTest;
    refilter();
}

// --- following the node ------------------------------------------------------------------------

void PhysicsBody::onNodeEnter() {
    if (!_node) return;
    auto* scene = dynamic_cast<PhysicsScene*>(_node->getScene());
    if (!scene || !scene->getPhysicsWorld()) {
        logOnce("physics.noworld",
                "physics: a node with a physics body entered a scene without physics; "
                "its body is not simulated");
        return;
    }
    scene->getPhysicsWorld()->addBody(this);
}

void PhysicsBody::onNodeExit() {
    if (_world) _world->removeBody(this);
}

void PhysicsBody::onNodeMoved() {
    // pushToNode sets _syncing while it writes the node, so the simulation's own result is not
    // taken for a move by the game and sent back as a jump.
    if (_syncing || !_b2) return;
    if (worldLocked()) return deferApply();
    pullFromNode(false);
}

// --- the simulated body ------------------------------------------------------------------------

void PhysicsBody::createIn(b2World* world) {
    // Needs a node, because frameOf reads it unchecked, and a world that is not in a step, because
    // Box2D does not create bodies then.
    WorldFrame f = frameOf(_node);
    b2BodyDef def;
    def.type = _dynamic ? b2_dynamicBody : b2_kinematicBody;
    def.position = toMetres(f.position);
    def.angle = f.angle;
    def.linearVelocity = toMetres(_velocity);
    def.angularVelocity = _angularVelocity;
    def.linearDamping = _linearDamping;
    def.gravityScale = _gravityEnabled ? 1.0f : 0.0f;
    def.fixedRotation = !_rotationEnabled;
    // Lets code that is handed the Box2D body find its way back to this object; releaseSimulation
    // clears it.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _b2 = world->CreateBody(&def);
    // This is the frame node and body last agreed on. pullFromNode and pushToNode both measure
    // movement against it.
    _lastWorldPos = f.position;
    _lastWorldAngle = f.angle;
    // buildFixtures reads the scales, so they must be set before it runs.
    _scaleX = f.scaleX;
    _scaleY = f.scaleY;
    _rebuildShapes = false;
    buildFixtures();
    applyMass();
}

// Detaches this object from its simulated body and returns that body without destroying it, which
// is left to the caller. The velocities are saved first, so a later createIn carries on with the
// same motion. Returns null if there was no simulated body.
b2Body* PhysicsBody::releaseSimulation() {
    b2Body* sim = _b2;
    if (!sim) return nullptr;
    _velocity = toPoints(sim->GetLinearVelocity());
    _angularVelocity = sim->GetAngularVelocity();
    // Unhook first: callbacks still running in this step must not reach this body.
    sim->GetUserData().pointer = 0;
    for (b2Fixture* f = sim->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
    // The fixtures belong to the Box2D body and go with it, so only the pointers to them are
    // dropped.
    for (auto& s : _shapes) s->_fixtures.clear();
    _b2 = nullptr;
    return sim;
}

// Creates fixtures from the stored shapes at the current scale. Box2D has no scale of its own, so
// the node's scale is worked into every size and offset. Offsets count from the node's anchor
// point, where the body sits. Call it only when the shapes' fixture lists are empty.
void PhysicsBody::buildFixtures() {
    float sx = _scaleX, sy = _scaleY, mean = 0.5f * (sx + sy);
    auto scaled = [&](const Vec2& p) { return b2Vec2(p.x * sx / kPtm, p.y * sy / kPtm); };
    for (auto& s : _shapes) {
        b2FixtureDef fd;
        fd.density = s->_material.density;
        fd.friction = s->_material.friction;
        fd.restitution = s->_material.restitution;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(s.get());
        auto edge = [&](const Vec2& a, const Vec2& b) {
            b2Vec2 va = scaled(a), vb = scaled(b);
            if (b2Distance(va, vb) < b2_linearSlop) return;  // a zero-sized side
            b2EdgeShape e;
            e.SetTwoSided(va, vb);
            // The radius thickens the line on both sides, so it is half the border: a border of 4
            // points at scale 1 reaches 2 points each way. Box2D's own skin thickness is the lower
            // limit for thin or zero borders.
            e.m_radius = std::max(b2_polygonRadius, 0.5f * s->_border * mean / kPtm);
            fd.shape = &e;
            // CreateFixture copies the shape, so the local edge may go out of scope afterwards.
            // The circle and box below rely on the same thing.
            s->_fixtures.push_back(_b2->CreateFixture(&fd));
        };
        switch (s->_type) {
            case PhysicsShape::Type::CIRCLE: {
                b2CircleShape c;
                // A Box2D circle cannot become an ellipse, so uneven scales are averaged: radius
                // 10 at scales 2 and 1 gives 15. The minimum is checked again because a small
                // scale can shrink a valid radius to nothing.
                c.m_radius = std::max(kMinExtent, s->_radius * mean) / kPtm;
                c.m_p = scaled(s->_offset);
                fd.shape = &c;
                s->_fixtures.push_back(_b2->CreateFixture(&fd));
                break;
            }
            case PhysicsShape::Type::BOX: {
                b2PolygonShape p;
                float hx = std::max(kMinExtent, 0.5f * s->_size.width * sx) / kPtm;
                float hy = std::max(kMinExtent, 0.5f * s->_size.height * sy) / kPtm;
                // The box is aligned with the body's own axes; the node's rotation is already in
                // the body's angle.
                p.SetAsBox(hx, hy, scaled(s->_offset), 0.0f);
                fd.shape = &p;
                s->_fixtures.push_back(_b2->CreateFixture(&fd));
                break;
            }
            case PhysicsShape::Type::EDGE_BOX: {
                float hw = 0.5f * s->_size.width, hh = 0.5f * s->_size.height;
                Vec2 o = s->_offset;
                Vec2 bl(o.x - hw, o.y - hh), br(o.x + hw, o.y - hh), tr(o.x + hw, o.y + hh), tl(o.x - hw, o.y + hh);
                edge(bl, br);
                edge(br, tr);
                edge(tr, tl);
                edge(tl, bl);
                break;
            }
            case PhysicsShape::Type::EDGE_SEGMENT:
                edge(s->_a, s->_b);
                break;
        }
    }
}

// Must run while the world is unlocked. The lists are emptied straight away because the destroyed
// fixtures' pointers are no longer valid.
void PhysicsBody::destroyFixtures() {
    for (auto& s : _shapes) {
        for (b2Fixture* f : s->_fixtures) _b2->DestroyFixture(f);
        s->_fixtures.clear();
    }
}

void PhysicsBody::applyType() { _b2->SetType(_dynamic ? b2_dynamicBody : b2_kinematicBody); }

void PhysicsBody::applyMass() {
    // Starts again from the densities. Without this, GetMassData would return a mass set by an
    // earlier call, and setMass(0) could not undo it.
    _b2->ResetMassData();
    if (_b2->GetType() != b2_dynamicBody) return;
    b2MassData md;
    _b2->GetMassData(&md);
    if (md.mass <= 0.0f) {
        // Shapes without density (the balloons' material has none) would make a body that
        // nothing can push; it weighs 1 kg, spread like its shapes.
        md = b2MassData{};
        for (b2Fixture* f = _b2->GetFixtureList(); f; f = f->GetNext()) {
            b2MassData one;
            // Measures each shape as if its density were 1, so the areas decide the centre and the
            // inertia.
            f->GetShape()->ComputeMass(&one, 1.0f);
            md.mass += one.mass;
            md.center += one.mass * one.center;
            md.I += one.I;
        }
        // Edges have no area, so a dynamic body made only of them skips this and keeps its centre
        // at the origin and zero inertia. Otherwise the sums are divided by the total to give the
        // values for 1 kg.
        if (md.mass > 0.0f) {
            md.center *= 1.0f / md.mass;
            md.I /= md.mass;
        }
        md.mass = 1.0f;
    }
    if (_mass > 0.0f) {
        // Inertia grows in proportion to mass, so it is scaled before the old mass is overwritten.
        // With mass 1 and inertia 0.5, a set mass of 4 gives inertia 2. The centre stays where it
        // is.
        md.I *= _mass / md.mass;
        md.mass = _mass;
    }
    _b2->SetMassData(&md);
}

void PhysicsBody::refilter() {
    if (!_b2) return;
    if (worldLocked()) return deferApply();
    for (auto& s : _shapes)
        for (b2Fixture* f : s->_fixtures) f->Refilter();
}

// Brings the simulated body in line with the fields once the world is unlocked. Changing the type,
// the fixed rotation or the fixtures makes Box2D recompute the mass, so applyMass must follow all
// three. A body released in the meantime needs nothing, since createIn reads the same fields.
void PhysicsBody::applyDeferred() {
    if (!_b2) return;
    applyType();
    _b2->SetFixedRotation(!_rotationEnabled);
    if (_rebuildShapes) {
        _rebuildShapes = false;
        destroyFixtures();
        buildFixtures();
    }
    applyMass();
    refilter();
    pullFromNode(false);
}

// Takes over position, angle and scale from the node. With force set, the body is placed again
// even if the node has not moved.
void PhysicsBody::pullFromNode(bool force) {
    if (!_b2 || !_node) return;
    WorldFrame f = frameOf(_node);
    // Above scale 1 the tolerance grows with the scale: at scale 5 a change must exceed 0.0005.
    // This avoids rebuilding all fixtures over rounding in the transform.
    bool rescaled = std::abs(f.scaleX - _scaleX) > kScaleTolerance * std::max(1.0f, _scaleX) ||
                    std::abs(f.scaleY - _scaleY) > kScaleTolerance * std::max(1.0f, _scaleY);
    if (rescaled) {
        _scaleX = f.scaleX;
        _scaleY = f.scaleY;
        destroyFixtures();
        buildFixtures();
        applyMass();
    }
    // Compares with the last agreed frame, not with where the body is now. If a step has moved the
    // body but the node has not followed yet, the node still matches that frame and the body is
    // not pulled back.
    bool moved = force || f.position.distance(_lastWorldPos) > kMoveTolerance ||
                 std::abs(wrapAngle(f.angle - _lastWorldAngle)) > kTurnTolerance;
    if (!moved) return;
    _b2->SetTransform(toMetres(f.position), f.angle);
    // SetTransform does not wake a body, so without this a sleeping one would hang at its new
    // place. Its velocity is left as it was.
    _b2->SetAwake(true);
    _lastWorldPos = f.position;
    _lastWorldAngle = f.angle;
}

// Writes the simulated position and angle to the node, converting from world space to the parent's
// space.
void PhysicsBody::pushToNode() {
    if (!_b2 || !_node) return;
    Vec2 pos = toPoints(_b2->GetPosition());
    float angle = _b2->GetAngle();
    bool moved = pos.distance(_lastWorldPos) > 1e-4f;
    bool turned = std::abs(wrapAngle(angle - _lastWorldAngle)) > 1e-6f;
    // Returns without updating the last agreed frame, so a drift too small for one step adds up
    // until it passes the limit and the node follows.
    if (!moved && !turned) return;
    Node* parent = _node->getParent();
    _syncing = true;
    if (moved) {
        Vec2 local = parent ? parent->convertToNodeSpace(pos) : pos;
        // Layers place their bottom-left corner; the body sits on their anchor point.
        if (_node->isIgnoreAnchorPointForPosition()) local -= _node->getAnchorPointInPoints();
        _node->setPosition(local);
    }
    if (turned) {
        float parentAngle = 0.0f;
        if (parent) {
            AffineTransform pt = parent->getNodeToWorldTransform();
            parentAngle = math::atan2(pt.b, pt.a);
        }
        // A node's rotation is relative to its parent and clockwise, so the difference is taken in
        // reverse. With the parent at 30 degrees and the body at 90, both counter-clockwise, the
        // node gets -60.
        _node->setRotation((parentAngle - angle) * kRadToDeg);
    }
    _syncing = false;
    // Recorded so that the next pullFromNode does not see the step's own movement as a move by the
    // game.
    _lastWorldPos = pos;
    _lastWorldAngle = angle;
}

// --- the node's side ---------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    RefPtr<NodeAttachment> keep(_attachment);  // the old body stays alive while it leaves
    RefPtr<PhysicsBody> incoming(body);        // and the new one while it moves over
    auto* old = dynamic_cast<PhysicsBody*>(_attachment.get());
    // Setting the same body again changes nothing, so it does not leave and re-enter the
    // simulation. A null body carries on and removes the current attachment.
    if (body && body == old) return;
    // A body moves one node: take it off the node it was on.
    if (body && body->_node && body->_node != this) body->_node->setPhysicsBody(nullptr);
    // Must come before the attachment is set, because onNodeEnter gives up when _node is null and
    // the body would not join the world.
    if (body) body->_node = this;
    setAttachment(body);
    // Cleared last, so the old body still knows its node while it is being detached. The call
    // above that takes a body off another node ends here too, which is how its _node becomes null.
    if (old) old->_node = nullptr;
}

// Gives null both when nothing is attached and when the attachment is of another kind.
PhysicsBody* Node::getPhysicsBody() const { return dynamic_cast<PhysicsBody*>(_attachment.get()); }

}  // namespace eng
