// Easings: wrappers that bend the progress of an interval action over its duration.
//
//   button->runAction(EaseBounceOut::create(ScaleTo::create(0.3f, 1.1f)));
//
// An easing lasts as long as the action it wraps, starts and stops it with itself, and hands it
// the eased progress f(t) with f(0) = 0 and f(1) = 1. Back and elastic curves leave [0, 1] on the
// way (the wrapped action then overshoots its goal and comes back); bounce curves touch the end
// several times. Easing a sequence or spawn bends the time of all of it.
//
// Curves: In (rate), Out (rate), InOut (rate), SineIn/Out/InOut, BackIn/Out/InOut,
// BounceIn/Out/InOut, ElasticIn/Out/InOut (period, default 0.3). Each curve is also available
// as a plain function in namespace eng::ease for code that eases by hand.
#pragma once

#include "eng/Action.h"
#include "eng/Ref.h"

namespace eng {

namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace ease

/// Base of the easings: holds the wrapped action and hands it ease(t).
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// The eased progress for progress t.
    virtual float ease(float t) const = 0;
    ActionEase* clone() const override = 0;
    /// The reversed action under the mirrored curve (In <-> Out); null when the action has none.
    ActionEase* reverse() const override = 0;
    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    bool initWithAction(ActionInterval* inner);
    RefPtr<ActionInterval> _inner;
    bool _innerRunning = false;  // between starting the wrapped action and stopping it
};

/// An easing with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }

protected:
    bool initWithRate(ActionInterval* inner, float rate);
    float _rate = 2.0f;
};

/// An elastic easing with its period (0.3 by default; smaller swings faster).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }

protected:
    bool initWithPeriod(ActionInterval* inner, float period);
    float _period = 0.3f;
};

/// t^rate: starts slowly.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    EaseIn* clone() const override;
    ActionEase* reverse() const override;
};

/// 1 - (1 - t)^rate: ends slowly.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    EaseOut* clone() const override;
    ActionEase* reverse() const override;
};

/// EaseIn over the first half, EaseOut over the second.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    EaseInOut* clone() const override;
    ActionEase* reverse() const override;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineIn* clone() const override;
    ActionEase* reverse() const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineOut* clone() const override;
    ActionEase* reverse() const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseSineInOut* clone() const override;
    ActionEase* reverse() const override;
};

/// Backs up a little (below 0) before going.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;
};

/// Overshoots the goal a little (above 1) and settles back.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;
};

/// Backs up at the start and overshoots at the end.
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBackInOut* clone() const override;
    ActionEase* reverse() const override;
};

/// Bounces off the start a few times, growing, before going.
class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceIn* clone() const override;
    ActionEase* reverse() const override;
};

/// Arrives and bounces on the goal, each bounce smaller (never past it).
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceOut* clone() const override;
    ActionEase* reverse() const override;
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    float ease(float t) const override;
    EaseBounceInOut* clone() const override;
    ActionEase* reverse() const override;
};

/// Swings ever wider around the start before going.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;
};

/// Shoots past the goal and swings around it, ever narrower.
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
};

/// Elastic in over the first half, elastic out over the second.
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticInOut* clone() const override;
    ActionEase* reverse() const override;
};

}  // namespace eng
