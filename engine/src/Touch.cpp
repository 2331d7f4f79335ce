#include "eng/Touch.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"

namespace eng {

Touch::Touch(int id, const Vec2& viewPoint) : _id(id), _start(viewPoint), _prev(viewPoint), _point(viewPoint) {}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(_point); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prev); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(_start); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

namespace {
// Numbering passes over scenes; never reset, so a node's mark from an older pass (or an
// older director) never passes for a current one.
uint32_t g_orderPass = 0;
}  // namespace

struct EventDispatcher::Impl {
    // In the order they were added; a removed one is marked (not registered, no node) and
    // dropped in one pass later, so removing many nodes costs each one only its own lookup.
    std::vector<RefPtr<EventListenerTouchOneByOne>> listeners;
    std::unordered_multimap<const Node*, EventListenerTouchOneByOne*> byNode;
    size_t removed = 0;
    int dispatching = 0;
    struct Finger {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimed;
    };
    std::map<int, Finger> fingers;
    // The scene's front-to-back order: kept in its nodes from the last numbering and
    // numbered again only when the tree has changed since (Node::getTreeVersion).
    const Node* numberedScene = nullptr;
    uint64_t numberedVersion = 0;
    uint32_t pass = 0;
    // Scratch of touch-downs, reused so a touch allocates nothing once they have grown.
    std::vector<std::pair<uint32_t, size_t>> order;  // (drawing number, listener position)
    std::vector<RefPtr<EventListenerTouchOneByOne>> asked;

    static bool live(const EventListenerTouchOneByOne* l) {
        Node* n = l->getNode();
        if (!l->isEnabled() || !l->_registered || !n || !n->isRunning()) return false;
        return !Director::getInstance()->getScheduler()->isTargetPaused(n);
    }

    void forget(EventListenerTouchOneByOne* l) {
        auto [from, to] = byNode.equal_range(l->_node);
        for (auto it = from; it != to; ++it)
            if (it->second == l) {
                byNode.erase(it);
                break;
            }
        l->_registered = false;
        ++removed;
    }

    void dropRemoved() {
        if (removed == 0 || dispatching > 0) return;
        std::erase_if(listeners, [](const auto& l) {
            if (l->_registered) return false;
            l->_inList = false;
            return true;
        });
        removed = 0;
    }

    void numberScene(Node* scene) {
        if (scene == numberedScene && numberedVersion == Node::getTreeVersion()) return;
        pass = ++g_orderPass;
        uint32_t next = 0;
        scene->numberInDrawingOrder(pass, next);
        numberedScene = scene;
        numberedVersion = Node::getTreeVersion();
    }
};

EventDispatcher::EventDispatcher() : _impl(new Impl()) {}
EventDispatcher::~EventDispatcher() { delete _impl; }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    _impl->dropRemoved();  // a listener added again after removal must not sit twice
    listener->_node = node;
    listener->_registered = true;
    if (listener->_inList) {
        --_impl->removed;  // its old slot (not dropped yet) serves again
    } else {
        listener->_inList = true;
        _impl->listeners.emplace_back(listener);
    }
    _impl->byNode.emplace(node, listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->_registered) return;
    _impl->forget(listener);
    if (_impl->removed > 64 && _impl->removed * 2 > _impl->listeners.size()) _impl->dropRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    Impl& d = *_impl;
    auto [from, to] = d.byNode.equal_range(node);
    if (from == to) return;
    for (auto it = from; it != to; ++it) {
        it->second->_registered = false;
        it->second->_node = nullptr;
        ++d.removed;
    }
    d.byNode.erase(from, to);
    if (d.removed > 64 && d.removed * 2 > d.listeners.size()) d.dropRemoved();
}

size_t EventDispatcher::getListenerCount() const { return _impl->listeners.size() - _impl->removed; }

void EventDispatcher::resetTouches() { _impl->fingers.clear(); }

void EventDispatcher::dispatchTouch(Phase phase, int id, const Vec2& viewPoint, Node* scene) {
    Impl& d = *_impl;
    if (phase == Phase::Began) {
        Impl::Finger& f = d.fingers[id];
        f.touch = RefPtr<Touch>(new Touch(id, viewPoint));
        f.touch->release();  // the RefPtr holds the only reference
        f.claimed.clear();
        if (!scene) return;
        d.dropRemoved();
        d.numberScene(scene);
        // Front-most first: highest drawing number; several listeners on one node, newest first.
        std::vector<std::pair<uint32_t, size_t>> order;
        order.swap(d.order);
        order.clear();
        for (size_t i = 0; i < d.listeners.size(); ++i) {
            const Node* n = d.listeners[i]->getNode();
            uint32_t number = 0;
            if (n && d.listeners[i]->_registered && n->drawingNumber(d.pass, number)) order.emplace_back(number, i);
        }
        std::sort(order.begin(), order.end(),
                  [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });
        std::vector<RefPtr<EventListenerTouchOneByOne>> asked;
        asked.swap(d.asked);
        asked.clear();
        for (auto& [number, pos] : order) asked.push_back(d.listeners[pos]);
        order.swap(d.order);
        RefPtr<Touch> touch = f.touch;
        ++d.dispatching;
        for (auto& l : asked) {
            if (!Impl::live(l.get()) || !l->onTouchBegan) continue;
            RefPtr<Node> keep(l->getNode());  // a handler may remove its own node
            if (l->onTouchBegan(touch.get())) {
                auto fit = d.fingers.find(id);
                if (fit == d.fingers.end()) break;  // touches were reset by the handler
                fit->second.claimed.push_back(l);
                if (l->isSwallowTouches()) break;
            }
        }
        --d.dispatching;
        asked.clear();
        asked.swap(d.asked);
        return;
    }

    auto it = d.fingers.find(id);
    if (it == d.fingers.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    touch->moveTo(viewPoint);
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimed = it->second.claimed;
    if (phase != Phase::Moved) d.fingers.erase(it);
    ++d.dispatching;
    for (auto& l : claimed) {
        if (!Impl::live(l.get())) continue;
        RefPtr<Node> keep(l->getNode());  // a handler may remove its own node
        switch (phase) {
            case Phase::Moved:
                if (l->onTouchMoved) l->onTouchMoved(touch.get());
                break;
            case Phase::Ended:
                if (l->onTouchEnded) l->onTouchEnded(touch.get());
                break;
            case Phase::Cancelled:
                if (l->onTouchCancelled) l->onTouchCancelled(touch.get());
                break;
            default:
                break;
        }
    }
    --d.dispatching;
}

}  // namespace eng
