#include "eng/Touch.h"

#include <algorithm>
#include <map>
#include <unordered_map>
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

struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListenerTouchOneByOne>> listeners;  // in the order they were added
    struct Finger {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimed;
    };
    std::map<int, Finger> fingers;
    std::unordered_map<const Node*, size_t> drawIndex;  // scratch, reused between touches

    void indexScene(Node* n, size_t& next) {
        // Drawing order: children with negative z, the node itself, then the rest.
        const auto& kids = n->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) indexScene(kids[i], next);
        drawIndex[n] = next++;
        for (; i < kids.size(); ++i) indexScene(kids[i], next);
    }

    static bool live(const EventListenerTouchOneByOne* l) {
        Node* n = l->getNode();
        if (!l->isEnabled() || !l->_registered || !n || !n->isRunning()) return false;
        return !Director::getInstance()->getScheduler()->isTargetPaused(n);
    }
};

EventDispatcher::EventDispatcher() : _impl(new Impl()) {}
EventDispatcher::~EventDispatcher() { delete _impl; }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    listener->_registered = true;
    _impl->listeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener) return;
    listener->_registered = false;
    std::erase_if(_impl->listeners, [&](const auto& l) { return l.get() == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::erase_if(_impl->listeners, [&](const auto& l) {
        if (l->_node != node) return false;
        l->_registered = false;
        l->_node = nullptr;
        return true;
    });
}

size_t EventDispatcher::getListenerCount() const { return _impl->listeners.size(); }

void EventDispatcher::resetTouches() { _impl->fingers.clear(); }

void EventDispatcher::dispatchTouch(Phase phase, int id, const Vec2& viewPoint, Node* scene) {
    Impl& d = *_impl;
    if (phase == Phase::Began) {
        Impl::Finger& f = d.fingers[id];
        f.touch = RefPtr<Touch>(new Touch(id, viewPoint));
        f.touch->release();  // the RefPtr holds the only reference
        f.claimed.clear();
        if (!scene) return;
        d.drawIndex.clear();
        size_t next = 0;
        d.indexScene(scene, next);
        // Front-most first: highest drawing index; several listeners on one node, newest first.
        std::vector<std::pair<size_t, size_t>> order;  // (draw index, listener position)
        for (size_t i = 0; i < d.listeners.size(); ++i) {
            auto it = d.drawIndex.find(d.listeners[i]->getNode());
            if (it != d.drawIndex.end()) order.emplace_back(it->second, i);
        }
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) {
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        });
        std::vector<RefPtr<EventListenerTouchOneByOne>> asked;
        for (auto& [idx, pos] : order) asked.push_back(d.listeners[pos]);
        RefPtr<Touch> touch = f.touch;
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
        return;
    }

    auto it = d.fingers.find(id);
    if (it == d.fingers.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    touch->moveTo(viewPoint);
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimed = it->second.claimed;
    if (phase != Phase::Moved) d.fingers.erase(it);
    for (auto& l : claimed) {
        if (!Impl::live(l.get())) continue;
        RefPtr<Node> keep(l->getNode());  // a handler may remove its own node
        switch (phase) {
            case Phase::Moved: if (l->onTouchMoved) l->onTouchMoved(touch.get()); break;
            case Phase::Ended: if (l->onTouchEnded) l->onTouchEnded(touch.get()); break;
            case Phase::Cancelled: if (l->onTouchCancelled) l->onTouchCancelled(touch.get()); break;
            default: break;
        }
    }
}

}  // namespace eng
