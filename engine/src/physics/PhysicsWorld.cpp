// The physics world of a physics scene: steps the simulation, filters and reports contacts,
// and applies after each step whatever the game changed while the step was running.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "eng/Director.h"
#include "eng/Physics.h"
#include "eng/Scheduler.h"

namespace eng {

namespace {
constexpr float kPtm = PhysicsWorld::PTM_RATIO;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

PhysicsShape* shapeOf(b2Fixture* f) { return reinterpret_cast<PhysicsShape*>(f->GetUserData().pointer); }

bool masksMeet(const PhysicsShape* a, const PhysicsShape* b, int (PhysicsShape::*mask)() const) {
    uint32_t catA = uint32_t(a->getCategoryBitmask()), catB = uint32_t(b->getCategoryBitmask());
    return (catA & uint32_t((b->*mask)())) != 0 && (catB & uint32_t((a->*mask)())) != 0;
}
bool collides(const PhysicsShape* a, const PhysicsShape* b) {
    return masksMeet(a, b, &PhysicsShape::getCollisionBitmask);
}
bool testsContact(const PhysicsShape* a, const PhysicsShape* b) {
    return masksMeet(a, b, &PhysicsShape::getContactTestBitmask);
}
}  // namespace

// The simulation and its callbacks. Contact callbacks run inside b2World::Step, so nothing
// here changes the simulation; the game's reactions are applied by the world after the step.
struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
    explicit Impl(PhysicsWorld* owner_)
        : owner(owner_), world(b2Vec2(DEFAULT_GRAVITY.x / kPtm, DEFAULT_GRAVITY.y / kPtm)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
    }

    // A contact exists (and is tracked) when the shapes collide or want to hear about it.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        PhysicsShape* a = shapeOf(fa);
        PhysicsShape* b = shapeOf(fb);
        if (!a || !b) return false;  // a body that left the world during this step
        return collides(a, b) || testsContact(a, b);
    }

    void BeginContact(b2Contact* c) override {
        PhysicsShape* a = shapeOf(c->GetFixtureA());
        PhysicsShape* b = shapeOf(c->GetFixtureB());
        if (!a || !b || !testsContact(a, b)) return;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        PhysicsContact::Data data;
        data.pointCount = std::min(c->GetManifold()->pointCount, 2);
        for (int i = 0; i < data.pointCount; ++i) data.points[i] = Vec2(wm.points[i].x * kPtm, wm.points[i].y * kPtm);
        data.normal = Vec2(wm.normal.x, wm.normal.y);
        reported.insert(c);
        if (!owner->dispatchBegin(a, b, data)) passThrough.insert(c);
    }

    void EndContact(b2Contact* c) override {
        bool wasReported = reported.erase(c) > 0;
        passThrough.erase(c);
        // Contacts also end when a body is destroyed or changes type outside the step; the
        // game is not called from inside those.
        if (!wasReported || !inStep) return;
        PhysicsShape* a = shapeOf(c->GetFixtureA());
        PhysicsShape* b = shapeOf(c->GetFixtureB());
        if (a && b) owner->dispatchSeparate(a, b);
    }

    void PreSolve(b2Contact* c, const b2Manifold*) override {
        PhysicsShape* a = shapeOf(c->GetFixtureA());
        PhysicsShape* b = shapeOf(c->GetFixtureB());
        if (!a || !b || !collides(a, b) || passThrough.count(c)) c->SetEnabled(false);
    }

    PhysicsWorld* owner;
    b2World world;
    std::unordered_set<b2Contact*> reported;     // begin was sent
    std::unordered_set<b2Contact*> passThrough;  // begin answered false
    std::vector<b2Body*> doomed;                 // left the world during the step
    bool inStep = false;
};

PhysicsWorld::PhysicsWorld(PhysicsScene* scene) : _scene(scene), _impl(std::make_unique<Impl>(this)) {}

PhysicsWorld::~PhysicsWorld() {
    // The simulation goes away with its bodies; the game's bodies stay with their nodes.
    for (PhysicsBody* b : _bodies) {
        for (auto& s : b->_shapes) s->_fixtures.clear();
        b->_b2 = nullptr;
        b->_world = nullptr;
        b->_pendingApply = false;
    }
    _bodies.clear();
}

void PhysicsWorld::setGravity(const Vec2& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    _impl->world.SetGravity(b2Vec2(g.x / kPtm, g.y / kPtm));
    // Sleeping bodies would not notice the change.
    for (b2Body* b = _impl->world.GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

Vec2 PhysicsWorld::getGravity() const {
    b2Vec2 g = _impl->world.GetGravity();
    return {g.x * kPtm, g.y * kPtm};
}

void PhysicsWorld::addContactListener(EventListenerPhysicsContact* listener, Node* owner) {
    if (!listener) return;
    for (auto& l : _listeners)
        if (l.listener.get() == listener) return;
    // The scene itself is never retained by its own world (it owns the world).
    Node* kept = owner == _scene ? nullptr : owner;
    _listeners.push_back({RefPtr<EventListenerPhysicsContact>(listener), RefPtr<Node>(kept)});
}

void PhysicsWorld::removeContactListener(EventListenerPhysicsContact* listener) {
    std::erase_if(_listeners, [&](const Listener& l) { return l.listener.get() == listener; });
}

b2World* PhysicsWorld::simulation() const { return &_impl->world; }

bool PhysicsWorld::isLocked() const { return _impl->world.IsLocked(); }

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (body->_world == this) return;
    if (body->_world) body->_world->removeBody(body);
    body->_world = this;
    _bodies.push_back(body);
    if (isLocked())
        _pendingCreate.push_back(body);
    else
        body->createIn(&_impl->world);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body->_world != this) return;
    std::erase(_bodies, body);
    std::erase(_pendingCreate, body);
    std::erase(_pendingApply, body);
    body->_pendingApply = false;
    if (b2Body* sim = body->releaseSimulation()) {
        if (isLocked())
            _impl->doomed.push_back(sim);  // still inside Step: destroyed right after it
        else
            _impl->world.DestroyBody(sim);
    }
    body->_world = nullptr;
}

void PhysicsWorld::deferApply(PhysicsBody* body) {
    if (body->_pendingApply) return;
    body->_pendingApply = true;
    _pendingApply.push_back(body);
}

bool PhysicsWorld::dispatchBegin(PhysicsShape* a, PhysicsShape* b, const PhysicsContact::Data& data) {
    // Keep both sides alive through the callbacks, whatever the game removes in them.
    RefPtr<PhysicsBody> bodyA(a->getBody()), bodyB(b->getBody());
    RefPtr<Node> nodeA(bodyA->getNode()), nodeB(bodyB->getNode());
    PhysicsContact contact(a, b, data);
    std::vector<Listener> listeners = _listeners;
    bool keep = true;
    for (auto& l : listeners) {
        if (!l.listener->isEnabled() || !l.listener->onContactBegin) continue;
        Node* owner = l.owner ? l.owner.get() : _scene;
        if (!owner->isRunning() || owner->getScene() != _scene) continue;
        if (bodyA->getWorld() != this || bodyB->getWorld() != this) break;  // removed by an earlier listener
        if (!l.listener->onContactBegin(contact)) keep = false;
    }
    return keep;
}

void PhysicsWorld::dispatchSeparate(PhysicsShape* a, PhysicsShape* b) {
    RefPtr<PhysicsBody> bodyA(a->getBody()), bodyB(b->getBody());
    RefPtr<Node> nodeA(bodyA->getNode()), nodeB(bodyB->getNode());
    PhysicsContact contact(a, b, PhysicsContact::Data{});
    std::vector<Listener> listeners = _listeners;
    for (auto& l : listeners) {
        if (!l.listener->isEnabled() || !l.listener->onContactSeparate) continue;
        Node* owner = l.owner ? l.owner.get() : _scene;
        if (!owner->isRunning() || owner->getScene() != _scene) continue;
        if (bodyA->getWorld() != this || bodyB->getWorld() != this) break;
        l.listener->onContactSeparate(contact);
    }
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt) || isLocked()) return;
    int steps = 1;
    if (dt > 1.0f / 30.0f) steps = std::min(8, int(std::ceil(dt * 60.0f - 1e-4f)));
    for (int i = 0; i < steps; ++i) stepOnce(dt / float(steps));
}

void PhysicsWorld::stepOnce(float dt) {
    // Nodes moved since the last step (by the game, an action or a moving parent) carry
    // their bodies with them.
    std::vector<PhysicsBody*> bodies = _bodies;
    for (PhysicsBody* b : bodies)
        if (b->_world == this) b->pullFromNode(false);

    _impl->inStep = true;
    _impl->world.Step(dt, kVelocityIterations, kPositionIterations);
    _impl->inStep = false;

    // What the contact callbacks asked for, now that the simulation can take it.
    std::vector<b2Body*> doomed;
    doomed.swap(_impl->doomed);
    for (b2Body* sim : doomed) _impl->world.DestroyBody(sim);
    std::vector<PhysicsBody*> created;
    created.swap(_pendingCreate);
    for (PhysicsBody* b : created)
        if (b->_world == this && !b->_b2) b->createIn(&_impl->world);
    std::vector<PhysicsBody*> changed;
    changed.swap(_pendingApply);
    for (PhysicsBody* b : changed) {
        b->_pendingApply = false;
        if (b->_world == this) b->applyDeferred();
    }

    bodies = _bodies;
    for (PhysicsBody* b : bodies)
        if (b->_world == this) b->pushToNode();
}

// --- the physics scene --------------------------------------------------------------------

PhysicsScene::~PhysicsScene() {
    if (Director* d = Director::peekInstance()) d->removeFrameHook(this);
}

bool PhysicsScene::init() {
    if (!Scene::init()) return false;
    _world.reset(new PhysicsWorld(this));
    return true;
}

void PhysicsScene::onEnter() {
    Scene::onEnter();
    // Frame hooks run after the scheduler, so the step sees this frame's actions and updates.
    Director::getInstance()->addFrameHook(this, [this](float dt) {
        if (!_world || !_world->isAutoStep() || !isRunning()) return;
        if (Director::getInstance()->getScheduler()->isTargetPaused(this)) return;
        _world->step(dt);
    });
}

void PhysicsScene::onExit() {
    Director::getInstance()->removeFrameHook(this);
    Scene::onExit();
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* l = new EventListenerPhysicsContact();
    l->autorelease();
    return l;
}

}  // namespace eng
