// Runs the actions of every node: one step per frame, removing those that are done.
//
// The manager does not own the nodes: a node's actions end with it (the node's destructor
// removes them), so an action run on a node that never enters a scene does not keep it
// alive. While its actions step, a node is held, so an action may remove its own node.
#pragma once

#include <cstddef>
#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts `action` on `target`; a paused target's actions wait until it is resumed.
    /// Refused (false, logged) when the action already runs, on this or another node.
    bool addAction(Action* action, Node* target, bool paused);
    /// True while `action` is one of the running top-level actions.
    bool isRunning(const Action* action) const;
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    /// Steps every running action by dt.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
