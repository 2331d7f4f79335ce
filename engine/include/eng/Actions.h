// The engine's concrete actions: timed changes of a node, and the composites that chain them.
//
//   node->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(100, 0)), DelayTime::create(0.5f),
//                                    CallFunc::create([] { ... }), RemoveSelf::create()));
//
// Interval actions (a duration in seconds; progress 0 on their first frame, 1 at the end):
//   DelayTime, MoveBy/MoveTo, ScaleBy/ScaleTo, RotateBy/RotateTo, SkewBy/SkewTo, JumpBy/JumpTo,
//   FadeIn/FadeOut/FadeTo, CardinalSplineBy/CardinalSplineTo. Frame animation: Animate (Animation.h).
// Instant actions (do their work once, in the frame they are reached):
//   Show, Hide, ToggleVisibility, FlipX, FlipY, Place, RemoveSelf, CallFunc, CallFuncN.
// Composites: Sequence, Spawn, Repeat, RepeatForever. Easings wrap an action: ActionEase.h.
//
// Rules every action here keeps:
//  - A factory returns an autoreleased action, or null when it refuses an argument (a negative or
//    non-finite duration, a missing inner action). Composites skip null children, so a refused
//    step never breaks the chain around it.
//  - An action reads its starting values (position, scale, opacity, ...) on its first update, the
//    moment it really starts: an action run on a node that is not yet in the running scene starts
//    from what the node looks like when it enters.
//  - MoveBy, JumpBy, RotateBy and SkewBy are relative and stack: each frame they add only their own
//    change since the previous frame, so two of them (or a move and a shake) on one node add up.
//    MoveTo, JumpTo and the splines are built the same way and stack too. ScaleBy/ScaleTo,
//    RotateTo, SkewTo and FadeTo set their property outright.
//  - clone() makes a fresh, unstarted copy; reverse() makes the action that undoes this one, or
//    returns null where there is none (the "To" actions, Place, RemoveSelf).
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "eng/Action.h"
#include "eng/Types.h"

namespace eng {

// --- interval actions -------------------------------------------------------------------------

/// How a relative action stacks with whatever else changes the same property of its target (another
/// action, the game): it keeps the sum of those changes since it began and writes its own value
/// plus that sum. T is the property's type (a position, or an x/y pair of angles as a Vec2).
template <class T>
class StackedChange {
public:
    /// At the action's start, with the property's value then.
    void begin(const T& now) {
        _carried = T{};
        _written = now;
    }
    /// The value to write for the action's own value `own`, given what the property reads now.
    T over(const T& own, const T& now) {
        _carried += now - _written;
        return own + _carried;
    }
    /// Right after writing, with what the property reads then.
    void wrote(const T& now) { _written = now; }

private:
    T _carried{};  // what others changed the property by since the action began
    T _written{};  // what the action last wrote
};

/// An interval action that changes one property of its target. It reads the target's starting
/// value in begin(), on its first update, and applies progress t in apply(t) (t may leave [0, 1]
/// under an easing that overshoots).
class PropertyAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) final;

protected:
    virtual void begin() = 0;
    virtual void apply(float t) = 0;

private:
    bool _begun = false;
};

/// Waits: does nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

/// Moves the target by a vector over the duration (relative, stacks).
class MoveBy : public PropertyAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    bool initWithDelta(float duration, const Vec2& delta);
    void begin() override;
    void apply(float t) override;
    /// Where this move alone puts the target at progress t.
    virtual Vec2 positionAt(float t) const;

    Vec2 _delta;
    Vec2 _start;
    StackedChange<Vec2> _stacked;
};

/// Moves the target to a point: a MoveBy whose vector is found when it starts, so it stacks with
/// other moves (a shake during the move still lets it arrive where it should once the shake ends).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }

protected:
    void begin() override;
    Vec2 positionAt(float t) const override;
    Vec2 _end;
};

/// Scales the target to a uniform scale or to a scale per axis.
class ScaleTo : public PropertyAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }

protected:
    bool initWithScale(float duration, float sx, float sy);
    void begin() override;
    void apply(float t) override;

    float _endX = 1.0f, _endY = 1.0f;
    float _startX = 1.0f, _startY = 1.0f;
};

/// Multiplies the target's scale by a factor (uniform or per axis) over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    /// The inverse factors; null when a factor is 0.
    ScaleBy* reverse() const override;

protected:
    void begin() override;
    float _factorX = 1.0f, _factorY = 1.0f;
};

/// Turns the target by an angle in degrees, clockwise positive (relative, stacks). The two-angle
/// form turns the rotation's x and y axes separately.
class RotateBy : public PropertyAction {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    bool initWithAngles(float duration, float dx, float dy);
    void begin() override;
    void apply(float t) override;

    Vec2 _delta;  // degrees along x and y
    Vec2 _start;
    StackedChange<Vec2> _stacked;
};

/// Turns the target to an angle in degrees. It takes the shorter way round (at most half a turn;
/// exactly half a turn goes clockwise) and ends on exactly the angle given: it starts from the
/// angle that equals the node's rotation modulo 360 and lies within half a turn of the goal.
class RotateTo : public PropertyAction {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }

protected:
    bool initWithAngles(float duration, float x, float y);
    void begin() override;
    void apply(float t) override;

    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
};

/// Skews the target by angles in degrees along x and y (relative, stacks).
class SkewBy : public PropertyAction {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;

protected:
    bool initWithSkew(float duration, float dx, float dy);
    void begin() override;
    void apply(float t) override;

    Vec2 _delta;  // degrees along x and y
    Vec2 _start;
    StackedChange<Vec2> _stacked;
};

/// Skews the target to angles in degrees.
class SkewTo : public PropertyAction {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    SkewTo* reverse() const override { return nullptr; }

protected:
    bool initWithSkew(float duration, float x, float y);
    void begin() override;
    void apply(float t) override;

    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
};

/// Moves the target by a vector in `jumps` hops of `height` points (relative, stacks). Each hop
/// is a parabola that takes an equal share of the time; a jump by (0, 0) hops on the spot.
class JumpBy : public PropertyAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    bool initWithJump(float duration, const Vec2& delta, float height, unsigned jumps);
    void begin() override;
    void apply(float t) override;

    /// Where the hops touch the ground line at progress t.
    virtual Vec2 groundAt(float t) const;

    Vec2 _delta;
    float _height = 0;
    unsigned _jumps = 1;
    Vec2 _start;
    StackedChange<Vec2> _stacked;
};

/// Jumps the target to a point: a JumpBy whose vector is found when it starts.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }

protected:
    void begin() override;
    Vec2 groundAt(float t) const override;
    Vec2 _end;
};

/// Changes the target's opacity (0..255) to a value over the duration.
class FadeTo : public PropertyAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }

protected:
    bool initWithOpacity(float duration, uint8_t opacity);
    void begin() override;
    void apply(float t) override;

    uint8_t _to = 255;
    uint8_t _from = 255;
};

/// Fades the target to fully opaque (255); its reverse is FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

/// Fades the target to fully transparent (0); its reverse is FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

/// Moves the target along a cardinal spline through the given points (relative, stacks: moves of
/// other actions during the ride add on). Every stretch between two neighbouring points takes an
/// equal share of the duration. Tension 0 gives a Catmull-Rom curve through the points; tension 1
/// gives straight stretches that slow into every point. Starts on the first point; with no points
/// it only waits, with one it stays on it.
class CardinalSplineTo : public PropertyAction {
public:
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);
    CardinalSplineTo* clone() const override;
    /// The same path travelled from its last point back to its first.
    CardinalSplineTo* reverse() const override;
    const std::vector<Vec2>& getPoints() const { return _points; }
    float getTension() const { return _tension; }

    /// Point of the spline at progress t (0 = first point, 1 = last point).
    static Vec2 pointAt(const std::vector<Vec2>& points, float tension, float t);

protected:
    bool initWithPoints(float duration, const std::vector<Vec2>& points, float tension);
    void begin() override;
    void apply(float t) override;
    /// Where the path is at progress t, before other actions' moves are added.
    virtual Vec2 pathAt(float t) const;

    std::vector<Vec2> _points;
    float _tension = 0;
    StackedChange<Vec2> _stacked;  // other actions' moves during the ride
};

/// A cardinal spline whose points are offsets from where the target stands when it starts.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, const std::vector<Vec2>& points, float tension);
    CardinalSplineBy* clone() const override;
    /// The same path back to the start, relative to where this one ends.
    CardinalSplineBy* reverse() const override;

protected:
    void begin() override;
    Vec2 pathAt(float t) const override;
    Vec2 _origin;
};

// --- instant actions --------------------------------------------------------------------------

/// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

/// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

/// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

/// Mirrors a sprite left to right (true) or shows it unmirrored (false); other nodes are left as
/// they are.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

private:
    bool _flipped = false;
};

/// Mirrors a sprite top to bottom (true) or shows it unmirrored (false).
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

private:
    bool _flipped = false;
};

/// Puts the target at a point at once.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override { return nullptr; }

private:
    Vec2 _position;
};

/// Removes the target from its parent; with cleanup (the default) its actions and schedules end
/// too, including the sequence this action stands in.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override { return nullptr; }

private:
    bool _cleanup = true;
};

/// Calls a function. A call has no direction, so its reverse is a copy.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

private:
    std::function<void()> _func;
};

/// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> func);
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

private:
    std::function<void(Node*)> _func;
};

// --- composites -------------------------------------------------------------------------------

/// An interval action that keeps its time in double precision and can be brought to an exact time
/// by the action that holds it, so that long chains and huge repeat counts neither drift nor lose
/// frames. Composites and frame animations are built on it.
///
/// Two ways in: step(dt) / advanceTo(seconds) move forward in time; each child is started right
/// before its first update, updated, and stopped in the frame it finishes, and the time it runs
/// past its end carries into what follows. update(t) is used by easings and other wrappers that
/// bend time: t may go back and forth and leave [0, 1]; the child that ends with the whole action
/// follows such overshoot and is stopped together with the whole action.
class PreciseInterval : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    /// Stops the children running now, in order; does nothing when not running.
    void stop() final;
    void step(float dt) override;
    /// Brings the action to `seconds` after its start (never earlier than the last call). Returns
    /// the time past its end once it has finished, or a negative value while it still runs.
    double advanceTo(double seconds);
    /// Duration in seconds without float rounding (getDuration() is rounded).
    double getExactDuration() const { return _exactDuration; }

protected:
    /// Sets the duration in seconds, kept exactly; refuses what initWithDuration refuses (a
    /// negative or non-finite duration, also one too long for a float).
    bool initWithExactDuration(double seconds);
    /// The forward path of advanceTo(); same contract.
    virtual double run(double seconds) = 0;
    /// Stops the children that run now.
    virtual void onStop() {}
    /// True when this action was stopped or restarted (by a child's callback) after `generation`
    /// was read: the caller must return at once without touching its state.
    bool interrupted(uint64_t generation) const { return generation != _generation; }
    /// How a composite starts and stops a child, with `started` telling whether it runs now:
    /// startChild starts it on the target unless it runs, stopChild stops it if it runs. Both
    /// return false when that stopped or restarted this action (see interrupted()).
    bool startChild(FiniteTimeAction* child, bool& started, uint64_t generation);
    bool stopChild(FiniteTimeAction* child, bool& started, uint64_t generation);

    uint64_t _generation = 0;
    bool _running = false;

private:
    double _exactDuration = 0.0;
};

/// Runs actions one after another. A child that takes no time (an instant action, a 0 s interval)
/// runs exactly once at the moment it is reached, also several in a row, first or last.
class Sequence : public PreciseInterval {
public:
    template <class... A>
    requires(std::is_convertible_v<A, FiniteTimeAction*>&&...) static Sequence* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    /// Null entries are skipped; an empty sequence takes no time and does nothing.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Sequence* clone() const override;
    /// The reversed children in reverse order; null when a child has no reverse.
    Sequence* reverse() const override;
    size_t getActionCount() const { return _slots.size(); }

protected:
    double run(double seconds) override;
    void onStop() override;

private:
    struct Slot {
        RefPtr<FiniteTimeAction> action;
        double start = 0.0;     // start in the sequence's own time
        double duration = 0.0;  // exact duration
        bool started = false;   // between its startWithTarget and its stop
    };
    bool init(const std::vector<FiniteTimeAction*>& actions);

    std::vector<Slot> _slots;
    size_t _index = 0;         // child running now
    double _childStart = 0.0;  // when the child running now started (forward path)
};

/// Runs actions side by side; it lasts as long as the longest. All start in its first frame, in
/// order; each is stopped in the frame it finishes.
class Spawn : public PreciseInterval {
public:
    template <class... A>
    requires(std::is_convertible_v<A, FiniteTimeAction*>&&...) static Spawn* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    /// Null entries are skipped; an action given twice runs as two copies.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Spawn* clone() const override;
    /// The reversed children side by side; null when a child has no reverse.
    Spawn* reverse() const override;
    size_t getActionCount() const { return _slots.size(); }

protected:
    double run(double seconds) override;
    void onStop() override;

private:
    struct Slot {
        RefPtr<FiniteTimeAction> action;
        double duration = 0.0;
        bool started = false;
        bool finished = false;
        double finishedAt = 0.0;
    };
    bool init(const std::vector<FiniteTimeAction*>& actions);
    /// Starts every child, in order, in the spawn's first frame. False when a child's start
    /// stopped or restarted the spawn.
    bool beginChildren(uint64_t generation);
    /// True for the children as long as the spawn itself: they end with it.
    bool endsWithSpawn(const Slot& slot) const;

    std::vector<Slot> _slots;
    bool _begun = false;
};

/// Shared machinery of Repeat and RepeatForever: runs one action round after round, starting it
/// afresh each round and carrying the time the last round ran over into the next. A round that
/// takes no time never freezes a frame: RepeatForever runs such a round once a frame, Repeat at
/// most kMaxRoundsPerStep rounds a frame (the rest follow in the next frames).
class RepeatBase : public PreciseInterval {
public:
    static constexpr unsigned kMaxRoundsPerStep = 10000;

    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner.get(); }
    /// Rounds finished so far in this run.
    uint64_t getRoundsDone() const { return _rounds; }

protected:
    bool initWithAction(FiniteTimeAction* inner, uint64_t times, bool forever);
    double run(double seconds) override;
    void onStop() override;

    RefPtr<FiniteTimeAction> _inner;
    uint64_t _times = 1;
    bool _forever = false;
    double _round = 0.0;  // exact duration of one round

private:
    bool finishRound(double seconds, double leftover);
    uint64_t _rounds = 0;
    double _roundStart = 0.0;
    bool _innerStarted = false;
    bool _throttled = false;
};

/// Runs an action `times` times. The count is unsigned; 4294967295 rounds run for ever in practice
/// (time is kept in double, so neither the count nor the clock loses precision). 0 rounds do
/// nothing.
class Repeat : public RepeatBase {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    unsigned getTimes() const { return unsigned(_times); }
};

/// Runs an action round after round until it is stopped; it is never done. Its duration is that
/// of one round.
class RepeatForever : public RepeatBase {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
};

}  // namespace eng
