#include "eng/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "eng/Action.h"
#include "eng/Node.h"

namespace eng {

struct ActionManager::Impl {
    struct Entry {
        RefPtr<Node> target;  // a node with actions stays alive while they run
        std::vector<Action*> actions;  // retained; null once removed
        bool paused = false;
    };
    // Entries in the order their targets first got an action, for a reproducible step order.
    std::vector<Entry*> order;
    std::unordered_map<const Node*, Entry*> byTarget;
    bool updating = false;

    Entry* find(const Node* n) const {
        auto it = byTarget.find(n);
        return it == byTarget.end() ? nullptr : it->second;
    }

    void removeAt(Entry* e, size_t i) {
        Action* a = e->actions[i];
        if (!a) return;
        e->actions[i] = nullptr;
        a->stop();
        a->release();
    }

    // Drops empty entries and removed slots (never while actions are being stepped).
    void compact() {
        for (size_t i = 0; i < order.size();) {
            Entry* e = order[i];
            std::erase(e->actions, nullptr);
            if (e->actions.empty()) {
                byTarget.erase(e->target.get());
                order.erase(order.begin() + long(i));
                delete e;  // may release the last reference to the target
            } else {
                ++i;
            }
        }
    }
};

ActionManager::ActionManager() : _impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    for (Impl::Entry* e : _impl->order) {
        for (Action* a : e->actions)
            if (a) a->release();
        delete e;
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl::Entry* e = _impl->find(target);
    if (!e) {
        e = new Impl::Entry();
        e->target = RefPtr<Node>(target);
        e->paused = paused;
        _impl->order.push_back(e);
        _impl->byTarget[target] = e;
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Entry* e = _impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) _impl->removeAt(e, i);
    if (!_impl->updating) _impl->compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl::Entry* e = _impl->find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] == action) {
            _impl->removeAt(e, i);
            break;
        }
    if (!_impl->updating) _impl->compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Entry* e = _impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            _impl->removeAt(e, i);
            break;
        }
    if (!_impl->updating) _impl->compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Impl::Entry* e = _impl->find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Impl::Entry* e = _impl->find(target);
    if (!e) return 0;
    return size_t(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Entry* e = _impl->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Entry* e = _impl->find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    Impl& m = *_impl;
    bool outer = !m.updating;
    m.updating = true;
    // Actions added during this pass (to any target) are stepped in this pass too: an action
    // started by a callback begins in the frame it was started.
    for (size_t ti = 0; ti < m.order.size(); ++ti) {
        Impl::Entry* e = m.order[ti];
        if (e->paused) continue;
        for (size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (!a) continue;
            a->retain();
            a->step(dt);
            if (e->actions[i] == a && a->isDone()) m.removeAt(e, i);
            a->release();
            if (e->paused) break;
        }
    }
    if (outer) {
        m.updating = false;
        m.compact();
    }
}

}  // namespace eng
