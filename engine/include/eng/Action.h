// Actions: changes of a node over time, run by the engine every frame.
//
// An action is started on a target with startWithTarget(), advanced with step(dt) once a
// frame, and stopped with stop() when it is done or cancelled (stopping a node's actions
// calls stop() on each). Interval actions have a duration and receive their progress
// t in [0, 1] through update(t); instant actions do their work once in update(1).
// Sequences, spawns and repeats combine them; see Actions.h for the concrete kinds.
#pragma once

#include "eng/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is cancelled; it no longer has a target after.
    virtual void stop();
    /// Advances by dt seconds of game time.
    virtual void step(float dt) { (void)dt; }
    /// Applies progress t in [0, 1].
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int t) { _tag = t; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

/// An action with a duration (seconds).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.0f;
};

/// An action that lasts its duration; progress runs from 0 (first frame) to 1.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Seconds since the action started.
    double getElapsed() const { return _elapsed; }

protected:
    double _elapsed = 0.0;
    bool _firstTick = true;
    bool _done = false;
};

/// An action that does its work at once (duration 0).
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool _done = false;
};

}  // namespace eng
