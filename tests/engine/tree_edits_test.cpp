// Walks over a tree that changes under them (lifecycle, updates, timers, actions, touches,
// drawing), what goes with a node when it goes, and the misuses refused at the API's edge.
#include <eng/Actions.h>
#include <eng/Renderer.h>

#include <functional>
#include <map>

#include "TestSupport.h"

using namespace eng;
using testing_support::CountedNode;
using testing_support::RunningSceneTest;

namespace {

std::vector<std::string>* g_journal = nullptr;

/// A node that writes "<name>:<hook>" for every lifecycle call and drawing, and runs the
/// edit set for a hook when that hook reaches it.
class Hooked : public Node {
public:
    static Hooked* create(const std::string& name) {
        auto* n = new Hooked();
        n->_label = name;
        n->autorelease();
        ++alive;
        return n;
    }
    ~Hooked() override { --alive; }
    std::map<std::string, std::function<void()>> edits;
    static int alive;

    void onEnter() override {
        Node::onEnter();
        hook("enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        hook("enterDone");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        hook("exitStart");
    }
    void onExit() override {
        Node::onExit();
        hook("exit");
    }
    void cleanup() override {
        Node::cleanup();
        hook("cleanup");
    }
    void draw(Renderer*, const AffineTransform&, uint8_t) override { hook("draw"); }

private:
    void hook(const std::string& what) {
        if (g_journal) g_journal->push_back(_label + ":" + what);
        auto it = edits.find(what);
        if (it == edits.end()) return;
        auto edit = std::move(it->second);
        edits.erase(it);  // once
        edit();
    }
    std::string _label;
};
int Hooked::alive = 0;

class TreeEditsTest : public RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        Hooked::alive = 0;
        CountedNode::alive = 0;
        g_journal = &journal;
    }
    void TearDown() override {
        g_journal = nullptr;
        RunningSceneTest::TearDown();
    }
    /// parent p with children a, b, c (b held by nobody else, so removing it frees it).
    void build() {
        p = Hooked::create("p");
        a = Hooked::create("a");
        b = Hooked::create("b");
        c = Hooked::create("c");
        p->addChild(a);
        p->addChild(b);
        p->addChild(c);
        d = Hooked::create("d");
        dHeld = RefPtr<Node>(d);
        pHeld = RefPtr<Node>(p);
        drainReleasePool();  // from here the tree alone holds a, b and c
    }
    /// The edit a hook of `a` makes: b removed (and freed), d added, c moved to the front.
    std::function<void()> edit() {
        return [this] {
            p->removeChild(b);
            p->addChild(d);
            c->setLocalZOrder(-1);
        };
    }
    int count(const std::string& entry) const { return int(std::count(journal.begin(), journal.end(), entry)); }

    std::vector<std::string> journal;
    Hooked *p = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    RefPtr<Node> dHeld, pHeld;
};

}  // namespace

TEST_F(TreeEditsTest, LifecycleWalksSkipAChildThatLeftAndCallEachChildOnce) {
    struct Case {
        const char* hook;
        bool entering;  // the walk runs when p enters (else when p leaves with cleanup)
    };
    for (const Case& k : {Case{"enter", true}, Case{"enterDone", true}, Case{"exitStart", false}, Case{"exit", false},
                          Case{"cleanup", false}}) {
        SCOPED_TRACE(k.hook);
        journal.clear();
        build();
        if (!k.entering) scene->addChild(p);
        a->edits[k.hook] = edit();
        journal.clear();
        if (k.entering)
            scene->addChild(p);
        else
            p->removeFromParent();
        EXPECT_EQ(Hooked::alive, 4);  // p, a, c, d: b went when it was removed
        EXPECT_EQ(count("c:" + std::string(k.hook)), 1);
        EXPECT_EQ(count("a:" + std::string(k.hook)), 1);
        // d came in running while p ran, and entered exactly once; leaving, it exits once.
        EXPECT_LE(count("d:enter"), 1);
        EXPECT_LE(count("d:exit"), 1);
        EXPECT_EQ(p->getChildrenCount(), 3u);
        if (!k.entering) {
            EXPECT_FALSE(d->isRunning());
        } else {
            EXPECT_TRUE(d->isRunning());
            EXPECT_TRUE(c->isRunning());
            p->removeFromParent();
        }
        pHeld.reset();
        frames(1);
    }
    EXPECT_EQ(Hooked::alive, 1);  // only d, still held here
}

TEST_F(TreeEditsTest, DrawingWalkSurvivesADrawThatEditsTheTree) {
    auto renderer = Renderer::createSoftware(64, 48);
    Director::getInstance()->setRenderer(renderer.get());
    build();
    scene->addChild(p);
    a->edits["draw"] = edit();
    journal.clear();
    frames(1);  // draws at its end
    EXPECT_EQ(count("b:draw"), 0);
    EXPECT_EQ(count("c:draw"), 1);
    EXPECT_EQ(Hooked::alive, 4);
    journal.clear();
    frames(1);  // the next frame draws the new order: c (now behind p), p, a, d
    EXPECT_EQ(journal, (std::vector<std::string>{"c:draw", "p:draw", "a:draw", "d:draw"}));
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(TreeEditsTest, UpdatesAndTimersSurviveCallbacksThatEditTheTree) {
    build();
    scene->addChild(p);
    int bCalls = 0, dCalls = 0;
    a->scheduleOnce(
        [this, &dCalls](float) {
            edit()();
            d->schedule([&dCalls](float) { ++dCalls; }, 0.0f, "d");
        },
        0.0f, "a");
    b->schedule([&bCalls](float) { ++bCalls; }, 0.0f, "b");
    // A callback that removes its own node, then reads it: the node is held while it runs.
    c->schedule(
        [this](float) {
            c->removeFromParent();
            c->setPosition(1, 1);
        },
        0.0f, "c");
    frames(1);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(Hooked::alive, 3);  // b went at once, c when its callback returned
    frames(2);
    EXPECT_GE(dCalls, 2);

    // A per-frame update that frees its own node.
    struct SelfRemover : CountedNode {
        void update(float) override {
            removeFromParent();
            setPosition(2, 2);  // still alive until the call returns
        }
    };
    auto* r = new SelfRemover();
    r->autorelease();
    scene->addChild(r);
    r->scheduleUpdate();
    const int before = CountedNode::alive;
    frames(1);
    EXPECT_EQ(CountedNode::alive, before - 1);
}

TEST_F(TreeEditsTest, ActionsSurviveStepsThatEditTheTreeOrRemoveTheirOwnNode) {
    build();
    scene->addChild(p);
    b->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(10, 0))));
    a->runAction(Sequence::create(CallFunc::create([this] {
                                      edit()();
                                      d->runAction(MoveBy::create(1.0f, Vec2(0, 10)));
                                      a->removeFromParent();  // its own node, mid-sequence
                                  }),
                                  MoveBy::create(0.5f, Vec2(5, 5)), nullptr));
    frames(1);
    EXPECT_EQ(Hooked::alive, 3);  // p, c, d: b and a are gone with their actions
    frames(61);
    EXPECT_NEAR(d->getPositionY(), 10.0f, 1e-3f);
}

TEST_F(TreeEditsTest, TouchWalkSurvivesAHandlerThatEditsTheTree) {
    build();
    scene->addChild(p);
    std::vector<std::string> asked;
    auto listen = [&](Node* n, const std::string& name, std::function<void()> then = nullptr) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&asked, name, then](Touch*) {
            asked.push_back(name);
            if (then) then();
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    };
    listen(b, "b");
    listen(c, "c");
    listen(d, "d");
    listen(a, "a");
    // Asked front-most first: c, b, a. c's handler removes b, adds d, reorders a to the back.
    listen(c, "c2", [this] {
        p->removeChild(b);
        p->addChild(d);
        a->setLocalZOrder(-5);
    });
    down(10, 10);
    frames(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"c2", "c", "a"}));
    EXPECT_EQ(Hooked::alive, 4);
    up(10, 10);
    frames(1);
    // The next touch sees the new order: d in front, then c, a behind.
    asked.clear();
    down(10, 10);
    frames(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"d", "c2", "c", "a"}));
}

TEST_F(TreeEditsTest, ANodeThatNeverEntersGoesWithItsActionsAndSchedules) {
    CountedNode* n = CountedNode::create();
    n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
    n->schedule([](float) {}, 0.5f, "tick");
    EXPECT_EQ(CountedNode::alive, 1);
    frames(1);  // the release pool lets go of it; nothing else holds it
    EXPECT_EQ(CountedNode::alive, 0);
    frames(2);
}

TEST_F(TreeEditsTest, ASceneReplacedTwiceInOneFrameIsFreed) {
    auto makeScene = [] {
        Scene* s = Scene::create();
        CountedNode* layer = CountedNode::create();
        s->addChild(layer);
        // What a game sets up before it runs: actions and schedules waiting for the enter.
        layer->runAction(
            RepeatForever::create(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] {}), nullptr)));
        layer->scheduleOnce([](float) {}, 1.5f, "OpenScene");
        return s;
    };
    auto* d = Director::getInstance();
    d->replaceScene(makeScene(), 0.5f);
    d->replaceScene(makeScene(), 0.5f);  // replaces the first before it ever ran
    EXPECT_EQ(CountedNode::alive, 2);
    frames(1);
    EXPECT_EQ(CountedNode::alive, 1);  // the first has gone; the second runs
    d->replaceScene(Scene::create(), 0.0f);
    frames(2);
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(TreeEditsTest, MisusesAreRefusedAndLogged) {
    // One action run on two nodes stays on the first.
    Node* other = Node::create();
    scene->addChild(other);
    auto* move = MoveBy::create(1.0f, Vec2(60, 0));
    RefPtr<Action> held(move);  // to run it again once it is done
    EXPECT_EQ(node->runAction(move), move);
    EXPECT_EQ(other->runAction(move), nullptr);
    EXPECT_EQ(node->runAction(move), nullptr);  // nor twice on one
    seconds(1.1);
    EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
    EXPECT_EQ(testing_support::logLinesWith(events("log"), "runAction: refused"), 2);
    // Done, it may run again.
    EXPECT_EQ(other->runAction(move), move);

    // A node cannot be its own child, nor the child of one of its descendants.
    Node* child = Node::create();
    Node* grandchild = Node::create();
    node->addChild(child);
    child->addChild(grandchild);
    node->addChild(node);
    grandchild->addChild(node);
    other->addChild(child);  // it has a parent already
    EXPECT_EQ(node->getParent(), scene);
    EXPECT_EQ(child->getParent(), node);
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(testing_support::logLinesWith(events("log"), "addChild: refused"), 3);
}
