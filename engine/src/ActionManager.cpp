#include "eng/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "eng/Action.h"
#include "eng/Log.h"
#include "eng/Node.h"

namespace eng {

struct ActionManager::Impl {
    struct Entry {
        Node* target;                  // not owned: a node takes its actions with it when it goes (~Node)
        std::vector<Action*> actions;  // retained; null once removed
        bool paused = false;
    };
    // Entries in the order their targets first got an action, for a reproducible step order.
    std::vector<Entry*> order;
    std::unordered_map<const Node*, Entry*> byTarget;
    bool updating = false;

    static bool hasLive(const Entry* e) {
        for (const Action* a : e->actions)
            if (a) return true;
        return false;
    }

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
                byTarget.erase(e->target);
                order.erase(order.begin() + long(i));
                delete e;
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

bool ActionManager::isRunning(const Action* action) const {
    if (!action) return false;
    Impl::Entry* e = _impl->find(action->getOriginalTarget());
    return e && std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end();
}

bool ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return false;
    if (isRunning(action)) {
        // Restarting it here would move it off the node it runs on (or step it twice).
        logAt(LogLevel::Warning, "runAction: refused, the action already runs on a node (run a clone() instead)");
        return false;
    }
    Impl::Entry* e = _impl->find(target);
    if (!e) {
        e = new Impl::Entry();
        e->target = target;
        e->paused = paused;
        _impl->order.push_back(e);
        _impl->byTarget[target] = e;
    } else if (!_impl->hasLive(e)) {
        // What is left of a node that went (at this address) during this frame's pass.
        e->paused = paused;
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
    return true;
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
        // A node that went during this pass has left only empty slots (and a stale pointer).
        if (e->paused || !m.hasLive(e)) continue;
        // The node is held while its actions step: an action that removes it from its
        // parent must not free it mid-step. Released after, it may go (and its entry empties).
        RefPtr<Node> hold(e->target);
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
