// Physics scenes: gravity, bounces, kept velocities, bitmask filtering and contact reports,
// node and body following each other, and removing nodes from inside contact callbacks.
#include <eng/Physics.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = PhysicsScene::createWithPhysics();
        world = scene->getPhysicsWorld();
        runScene(scene);
    }

    /// A node carrying a circle body, added to `parent` at `pos` (parent space).
    Node* ball(Node* parent, Vec2 pos, float radius = 16.0f, PhysicsMaterial m = PhysicsMaterial(1, 0.5f, 0)) {
        Node* n = Node::create();
        n->setPosition(pos);
        n->setPhysicsBody(PhysicsBody::createCircle(radius, m));
        parent->addChild(n);
        return n;
    }

    /// Walls around the whole window on a node at its centre (as the mini-games build them).
    Node* walls(Node* parent, PhysicsMaterial m) {
        Node* n = Node::create();
        n->setPosition(512, 384);
        n->setPhysicsBody(PhysicsBody::createEdgeBox(Size(1024, 768), m, 2));
        parent->addChild(n);
        return n;
    }

    PhysicsScene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsTest, BodyFallsUnderGravityAndMovesItsNode) {
    world->setGravity(Vec2(0, -320));
    Layer* layer = Layer::create();
    layer->setPosition(100, 50);  // the node's position is in the layer's space
    scene->addChild(layer);
    Node* n = ball(layer, Vec2(200, 600));
    EXPECT_EQ(n->getPhysicsBody()->getPosition(), Vec2(300, 650));

    frames(60);
    // Analytic: y = 650 - g t^2 / 2 after one second; stepping in whole frames is within
    // half a frame's worth of fall.
    Vec2 at = n->getPhysicsBody()->getPosition();
    EXPECT_NEAR(at.y, 650.0f - 160.0f, 5.0f);
    EXPECT_NEAR(at.x, 300.0f, 0.01f);
    EXPECT_NEAR(n->getPhysicsBody()->getVelocity().y, -320.0f, 3.0f);
    EXPECT_NEAR(n->getPositionX(), at.x - 100.0f, 0.01f);
    EXPECT_NEAR(n->getPositionY(), at.y - 50.0f, 0.01f);
}

TEST_F(PhysicsTest, RestitutionDecidesTheBounceOffAnEdgeBox) {
    world->setGravity(Vec2(0, -320));
    struct Case {
        float restitution, density;  // density 0 is the balloons' material: still a solid body
    };
    for (Case c : {Case{0, 1}, Case{0.5f, 1}, Case{1, 1}, Case{1, 0}}) {
        float e = c.restitution;
        SCOPED_TRACE(testing::Message() << "restitution " << e << ", density " << c.density);
        Node* box = walls(scene, PhysicsMaterial(0.1f, e, 0));
        Node* n = ball(scene, Vec2(512, 200), 16, PhysicsMaterial(c.density, e, 0));
        float impact = 0, rebound = 0;
        for (int i = 0; i < 90; ++i) {  // falls 183 points in ~1.07 s, then bounces
            frames(1);
            float vy = n->getPhysicsBody()->getVelocity().y;
            if (rebound == 0 && vy < impact) impact = vy;
            if (impact < 0 && vy > rebound) rebound = vy;
        }
        ASSERT_LT(impact, -300.0f);
        EXPECT_NEAR(rebound / -impact, e, 0.1f);
        EXPECT_GT(n->getPositionY(), 16.0f - 1.0f);  // never through the floor
        box->removeFromParent();
        n->removeFromParent();
    }
}

TEST_F(PhysicsTest, WithoutGravityAVelocityIsKept) {
    struct Case {
        const char* name;
        Vec2 gravity;
        bool bodyGravity;
    };
    for (const Case& c :
         {Case{"zero world gravity", Vec2(0, 0), true}, Case{"body ignores gravity", Vec2(0, -500), false}}) {
        SCOPED_TRACE(c.name);
        world->setGravity(c.gravity);
        Node* n = Node::create();
        n->setPosition(300, 400);
        auto* body = PhysicsBody::createCircle(10);
        body->setGravityEnable(c.bodyGravity);
        body->setVelocity(Vec2(120, -60));  // set before the node enters the world
        n->setPhysicsBody(body);
        scene->addChild(n);
        frames(60);
        EXPECT_NEAR(body->getVelocity().x, 120.0f, 0.01f);
        EXPECT_NEAR(body->getVelocity().y, -60.0f, 0.01f);
        EXPECT_NEAR(n->getPositionX(), 420.0f, 0.5f);
        EXPECT_NEAR(n->getPositionY(), 340.0f, 0.5f);
        n->removeFromParent();
    }
}

TEST_F(PhysicsTest, BitmasksDecideCollisionAndContactReports) {
    struct Case {
        const char* name;
        int aCollision, aContactTest, bCategory, bContactTest;
        bool answer;  // what onContactBegin returns
        bool collides;
        int reports;
    };
    const Case cases[] = {
        {"default masks collide silently", -1, 0, -1, 0, true, true, 0},
        {"both test for contact", -1, 1, -1, 1, true, true, 1},
        {"only one side tests for contact", -1, 1, -1, 0, true, true, 0},
        {"collision mask misses the category: reported, passes", 2, 1, 1, 1, true, false, 1},
        {"callback answers false: passes through", -1, 1, -1, 1, false, false, 1},
    };
    world->setGravity(Vec2(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reports = 0;
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](PhysicsContact& contact) {
            ++reports;
            EXPECT_NE(contact.getNodeA(), nullptr);
            EXPECT_NE(contact.getNodeB(), nullptr);
            return c.answer;
        };
        world->addContactListener(listener, scene);

        Node* a = ball(scene, Vec2(300, 400), 20);
        a->getPhysicsBody()->setCollisionBitmask(c.aCollision);
        a->getPhysicsBody()->setContactTestBitmask(c.aContactTest);
        a->getPhysicsBody()->setVelocity(Vec2(200, 0));
        Node* b = Node::create();
        b->setPosition(500, 400);
        auto* wall = PhysicsBody::createBox(Size(40, 40));
        wall->setDynamic(false);
        wall->setCategoryBitmask(c.bCategory);
        wall->setContactTestBitmask(c.bContactTest);
        b->setPhysicsBody(wall);
        scene->addChild(b);

        frames(120);  // meets the wall after ~0.8 s; passing through takes several frames
        if (c.collides)
            EXPECT_LT(a->getPositionX(), 460.0f);
        else
            EXPECT_GT(a->getPositionX(), 650.0f);
        EXPECT_EQ(reports, c.reports);
        EXPECT_NEAR(b->getPositionX(), 500.0f, 0.01f);  // not dynamic: never pushed

        world->removeContactListener(listener);
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(PhysicsTest, NodeAndBodyFollowEachOther) {
    world->setGravity(Vec2(0, 0));
    Layer* layer = Layer::create();
    layer->setPosition(100, 0);
    scene->addChild(layer);
    Node* n = ball(layer, Vec2(200, 300));
    PhysicsBody* body = n->getPhysicsBody();

    n->setPosition(250, 320);  // the body moves at once
    EXPECT_EQ(body->getPosition(), Vec2(350, 320));
    layer->setPosition(150, 0);  // a moving parent carries the body at the next step
    frames(1);
    EXPECT_NEAR(body->getPosition().x, 400.0f, 0.01f);
    EXPECT_NEAR(n->getPositionX(), 250.0f, 0.01f);

    // A body turning counter-clockwise turns its node to negative (counter-clockwise) degrees.
    body->setAngularVelocity(3.14159265f / 2.0f);
    frames(60);
    EXPECT_NEAR(n->getRotation(), -90.0f, 2.0f);
    EXPECT_NEAR(body->getRotation(), -90.0f, 2.0f);

    body->setRotationEnable(false);
    frames(10);
    EXPECT_NEAR(n->getRotation(), -90.0f, 2.0f);
}

TEST_F(PhysicsTest, EdgeBoxIsSqueezedWithItsLayer) {
    // The balloon game squeezes its layer horizontally; its walls must squeeze with it.
    world->setGravity(Vec2(0, 0));
    Layer* layer = Layer::create();
    layer->setScaleX(0.5f);  // about the window centre: walls at world x 256 and 768
    scene->addChild(layer);
    walls(layer, PhysicsMaterial(0.1f, 1, 0));
    Node* n = ball(scene, Vec2(512, 384), 16, PhysicsMaterial(1, 1, 0));
    n->getPhysicsBody()->setVelocity(Vec2(400, 0));
    float maxX = 0, minX = 1024;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        maxX = std::max(maxX, n->getPositionX());
        minX = std::min(minX, n->getPositionX());
    }
    EXPECT_NEAR(maxX, 768.0f - 17.0f, 3.0f);  // ball radius plus half the border
    EXPECT_NEAR(minX, 256.0f + 17.0f, 3.0f);
}

TEST_F(PhysicsTest, BodiesJoinTheWorldWithTheirNodeAndLeaveWithIt) {
    world->setGravity(Vec2(0, 0));
    RefPtr<Node> n(Node::create());
    n->setPosition(100, 100);
    RefPtr<PhysicsBody> kept(PhysicsBody::createCircle(10));  // read after it is replaced
    PhysicsBody* body = kept.get();
    n->setPhysicsBody(body);
    EXPECT_EQ(n->getPhysicsBody(), body);
    EXPECT_TRUE(world->getAllBodies().empty());

    scene->addChild(n.get());
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(body->getWorld(), world);
    body->setVelocity(Vec2(60, 0));
    frames(30);

    n->removeFromParent();
    EXPECT_TRUE(world->getAllBodies().empty());
    EXPECT_EQ(body->getWorld(), nullptr);
    float leftAt = n->getPositionX();
    frames(30);
    EXPECT_EQ(n->getPositionX(), leftAt);  // out of the world nothing moves it

    scene->addChild(n.get());  // comes back with its velocity
    frames(30);
    EXPECT_NEAR(n->getPositionX(), leftAt + 30.0f, 0.5f);

    // A second body replaces the first, which leaves the world.
    auto* other = PhysicsBody::createBox(Size(10, 10));
    n->setPhysicsBody(other);
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getAllBodies()[0], other);
    EXPECT_EQ(body->getNode(), nullptr);
    n->removeFromParent();
}

TEST_F(PhysicsTest, BodyInASceneWithoutPhysicsStaysStill) {
    Scene* plain = Scene::create();
    Director::getInstance()->replaceScene(plain);
    frames(1);
    Node* n = ball(plain, Vec2(100, 200));
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
    EXPECT_EQ(n->getPhysicsBody()->getWorld(), nullptr);
    bool logged = false;
    for (auto& e : events("log"))
        logged |= e.fields["text"].get<std::string>().find("without physics") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PhysicsTest, RemovingAndAddingNodesInsideAContactCallbackIsSafe) {
    world->setGravity(Vec2(0, 0));
    Node* a = ball(scene, Vec2(300, 400), 20);
    Node* b = ball(scene, Vec2(360, 400), 20);
    a->setName("a");
    for (Node* n : {a, b}) n->getPhysicsBody()->setContactTestBitmask(1);
    a->getPhysicsBody()->setVelocity(Vec2(300, 0));
    Node* added = nullptr;
    int calls = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& contact) {
        ++calls;
        Node* na = contact.getNodeA();
        Node* nb = contact.getNodeB();
        na->removeFromParent();
        nb->removeFromParent();
        // Both nodes stay readable until the callback returns.
        EXPECT_TRUE(na->getName() == "a" || nb->getName() == "a");
        added = ball(scene, Vec2(700, 400), 20);
        added->getPhysicsBody()->setVelocity(Vec2(-30, 0));
        return true;
    };
    world->addContactListener(listener, scene);

    frames(30);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getAllBodies()[0]->getNode(), added);
    float x = added->getPositionX();
    frames(30);
    EXPECT_NEAR(added->getPositionX(), x - 15.0f, 0.5f);  // the new body runs normally
}

TEST_F(PhysicsTest, ContactListenerOfANodeOutsideTheSceneIsNotCalled) {
    world->setGravity(Vec2(0, 0));
    RefPtr<Layer> owner(Layer::create());
    int calls = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) { return ++calls, true; };
    world->addContactListener(listener, owner.get());
    Node* a = ball(scene, Vec2(300, 400), 20);
    Node* b = ball(scene, Vec2(360, 400), 20);
    for (Node* n : {a, b}) n->getPhysicsBody()->setContactTestBitmask(1);
    a->getPhysicsBody()->setVelocity(Vec2(300, 0));
    frames(30);
    EXPECT_EQ(calls, 0);

    scene->addChild(owner.get());
    a->setPosition(300, 400);
    a->getPhysicsBody()->setVelocity(Vec2(300, 0));
    b->getPhysicsBody()->setVelocity(Vec2(0, 0));
    b->setPosition(360, 400);
    frames(30);
    EXPECT_EQ(calls, 1);
}

}  // namespace
