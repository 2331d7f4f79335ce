/*
 * Changes a node's position, scale, rotation, skew or opacity over time. The first update() after
 * a start calls begin() to read the node's current values, and each update then calls apply() to
 * write the value for progress t. Moves, jumps and the relative turns and skews go through a
 * stacking helper that keeps changes made by others, while the remaining actions write absolute
 * values. Progress may leave 0 to 1 under an easing, so apply() has to cope with that.
 */
#include <algorithm>
#include <cmath>

#include "actions/Create.h"
#include "eng/Actions.h"
#include "eng/Math.h"
#include "eng/Node.h"

namespace eng {

namespace {
// Sets both rotation axes at once when they agree (through the node's overridable setter).
void setRotationAxes(Node* n, float x, float y) {
    if (x == y) {
        n->setRotation(x);
    } else {
        n->setRotationSkewX(x);
        n->setRotationSkewY(y);
    }
}

void setScaleAxes(Node* n, float x, float y) {
    // An exact comparison is enough for uniform tweens, as both axes then go through the same
    // arithmetic on the same numbers.
    if (x == y) {
        n->setScale(x);
    } else {
        n->setScaleX(x);
        n->setScaleY(y);
    }
}

// A node's rotation and skew angles, x and y, as a pair.
Vec2 rotationAxes(const Node* n) { return {n->getRotationSkewX(), n->getRotationSkewY()}; }
Vec2 skewAxes(const Node* n) { return {n->getSkewX(), n->getSkewY()}; }

// Also refuses NaN, which would otherwise reach the node with the first write and spread through
// later sums.
bool finite(float v) { return std::isfinite(v); }
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// --- PropertyAction -------------------------------------------------------------------------------

void PropertyAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The node is not read yet. Changes between the start and the first update are therefore part
    // of the starting value, and a restart reads it afresh.
    _begun = false;
}

void PropertyAction::update(float t) {
    if (!_target) return;
    if (!_begun) {
        _begun = true;
        // Has to come before apply(), which builds on the start values stored here.
        begin();
    }
    apply(t);
}

// --- DelayTime ------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    return detail::finishCreate(a, a->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const { return create(_duration); }
// Waiting has no direction, so the reverse is the same delay.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// --- MoveBy / MoveTo ------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    return detail::finishCreate(a, a->initWithDelta(duration, delta));
}

bool MoveBy::initWithDelta(float duration, const Vec2& delta) {
    // Checked before anything is stored; a failure makes create() free the object and return null.
    if (!finite(delta) || !initWithDuration(duration)) return false;
    _delta = delta;
    return true;
}

void MoveBy::begin() {
    _start = _target->getPosition();
    // Gives the helper its baseline, so that the first write is compared with the position just
    // read.
    _stacked.begin(_start);
}

// From (10, 0) with delta (100, 0), t = 0.25 gives (35, 0).
Vec2 MoveBy::positionAt(float t) const { return _start + _delta * t; }

void MoveBy::apply(float t) {
    // Whatever moved the target since our last write (another action, the game) is kept.
    _target->setPosition(_stacked.over(positionAt(t), _target->getPosition()));
    // Reads the position back instead of reusing the computed one, so a node that stores it
    // differently is not taken for one that was moved by others.
    _stacked.wrote(_target->getPosition());
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
// Moves back by the same distance from wherever the node is when the reverse starts, not to a
// remembered place.
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    // The real distance depends on where the node is at the first update, so zero stands in until
    // begin().
    bool ok = a->initWithDelta(duration, Vec2::ZERO) && finite(position);
    a->_end = position;
    return detail::finishCreate(a, ok);
}

void MoveTo::begin() {
    MoveBy::begin();
    // The base call must come first because it reads _start. clone() uses _end, so this derived
    // delta does not leak into copies.
    _delta = _end - _start;
}

// Works from both end points instead of adding up a delta, so the target stays the position that
// was asked for.
Vec2 MoveTo::positionAt(float t) const { return {math::lerp(_start.x, _end.x, t), math::lerp(_start.y, _end.y, t)}; }

MoveTo* MoveTo::clone() const { return create(_duration, _end); }

// --- ScaleTo / ScaleBy ----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    return detail::finishCreate(a, a->initWithScale(duration, scaleX, scaleY));
}

bool ScaleTo::initWithScale(float duration, float sx, float sy) {
    if (!finite(sx) || !finite(sy) || !initWithDuration(duration)) return false;
    _endX = sx;
    _endY = sy;
    return true;
}

void ScaleTo::begin() {
    _startX = _target->getScaleX();
    _startY = _target->getScaleY();
}

// Writes absolute values, so a scale set by other code during the run is overwritten at the next
// update.
void ScaleTo::apply(float t) { setScaleAxes(_target, math::lerp(_startX, _endX, t), math::lerp(_startY, _endY, t)); }

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* a = new ScaleBy();
    // The end scale is unknown until the node is read, so 1 is passed for now and the factors are
    // checked separately.
    bool ok = a->initWithScale(duration, 1.0f, 1.0f) && finite(factorX) && finite(factorY);
    a->_factorX = factorX;
    a->_factorY = factorY;
    return detail::finishCreate(a, ok);
}

void ScaleBy::begin() {
    ScaleTo::begin();
    // Needs the start values from the base call: a scale of 2 with factor 1.5 ends at 3. A restart
    // multiplies again from the scale reached by then.
    _endX = _startX * _factorX;
    _endY = _startY * _factorY;
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _factorX, _factorY); }

ScaleBy* ScaleBy::reverse() const {
    // Scaling by 0 cannot be undone, so there is no reverse, and composites or easings around it
    // get null as well. Otherwise the reciprocal is used: factor 2 becomes 0.5.
    if (_factorX == 0.0f || _factorY == 0.0f) return nullptr;
    return create(_duration, 1.0f / _factorX, 1.0f / _factorY);
}

// --- RotateBy / RotateTo --------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float degrees) { return create(duration, degrees, degrees); }

RotateBy* RotateBy::create(float duration, float degreesX, float degreesY) {
    auto* a = new RotateBy();
    return detail::finishCreate(a, a->initWithAngles(duration, degreesX, degreesY));
}

bool RotateBy::initWithAngles(float duration, float dx, float dy) {
    if (!finite(dx) || !finite(dy) || !initWithDuration(duration)) return false;
    // The angles are not reduced, so 720 degrees means two full turns, whereas RotateTo takes the
    // short way.
    _delta = {dx, dy};
    return true;
}

void RotateBy::begin() {
    _start = rotationAxes(_target);
    _stacked.begin(_start);
}

void RotateBy::apply(float t) {
    // Both axes are handled as one vector, so a turn made by other code is kept for each axis
    // separately.
    Vec2 angles = _stacked.over(_start + _delta * t, rotationAxes(_target));
    setRotationAxes(_target, angles.x, angles.y);
    _stacked.wrote(rotationAxes(_target));
}

RotateBy* RotateBy::clone() const { return create(_duration, _delta.x, _delta.y); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_delta.x, -_delta.y); }

RotateTo* RotateTo::create(float duration, float degrees) { return create(duration, degrees, degrees); }

RotateTo* RotateTo::create(float duration, float degreesX, float degreesY) {
    auto* a = new RotateTo();
    return detail::finishCreate(a, a->initWithAngles(duration, degreesX, degreesY));
}

bool RotateTo::initWithAngles(float duration, float x, float y) {
    if (!finite(x) || !finite(y) || !initWithDuration(duration)) return false;
    _endX = x;
    _endY = y;
    return true;
}

namespace {
// The angle equal to `current` modulo 360 that lies within half a turn of `goal`; exactly half a
// turn away counts as behind the goal, so that turn goes clockwise (positive).
float nearestStart(float current, float goal) {
    // fmod keeps the sign of the difference, so diff lies between -360 and 360 and one correction
    // is enough. From 350 to 10 it is -340, which becomes 20, and the tween starts at -10.
    float diff = std::fmod(goal - current, 360.0f);
    if (diff > 180.0f) diff -= 360.0f;
    // The <= turns exactly -180 into 180: going from 180 to 0 starts at -180 and turns up to 0.
    if (diff <= -180.0f) diff += 360.0f;
    return goal - diff;
}
}  // namespace

void RotateTo::begin() {
    // The first write may replace the node's angle with an equal one, such as 350 with -10. A goal
    // of 720 from 0 starts at 720, so nothing turns.
    _startX = nearestStart(_target->getRotationSkewX(), _endX);
    _startY = nearestStart(_target->getRotationSkewY(), _endY);
}

void RotateTo::apply(float t) {
    setRotationAxes(_target, math::lerp(_startX, _endX, t), math::lerp(_startY, _endY, t));
}

RotateTo* RotateTo::clone() const { return create(_duration, _endX, _endY); }

// --- SkewBy / SkewTo ------------------------------------------------------------------------------

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    auto* a = new SkewBy();
    return detail::finishCreate(a, a->initWithSkew(duration, deltaSkewX, deltaSkewY));
}

bool SkewBy::initWithSkew(float duration, float dx, float dy) {
    if (!finite(dx) || !finite(dy) || !initWithDuration(duration)) return false;
    // Holds the change in each skew angle; the start is added on every update.
    _delta = {dx, dy};
    return true;
}

void SkewBy::begin() {
    _start = skewAxes(_target);
    _stacked.begin(_start);
}

void SkewBy::apply(float t) {
    Vec2 skew = _stacked.over(_start + _delta * t, skewAxes(_target));
    _target->setSkewX(skew.x);
    _target->setSkewY(skew.y);
    // Read back after both setters, so that the helper compares complete pairs on the next update.
    _stacked.wrote(skewAxes(_target));
}

SkewBy* SkewBy::clone() const { return create(_duration, _delta.x, _delta.y); }
// Undoes the change relative to the skew at that time.
SkewBy* SkewBy::reverse() const { return create(_duration, -_delta.x, -_delta.y); }

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* a = new SkewTo();
    return detail::finishCreate(a, a->initWithSkew(duration, skewX, skewY));
}

bool SkewTo::initWithSkew(float duration, float x, float y) {
    if (!finite(x) || !finite(y) || !initWithDuration(duration)) return false;
    _endX = x;
    _endY = y;
    return true;
}

void SkewTo::begin() {
    // Starts from the angle as it is; unlike RotateTo, it does not look for a nearer equivalent.
    _startX = _target->getSkewX();
    _startY = _target->getSkewY();
}

void SkewTo::apply(float t) {
    _target->setSkewX(math::lerp(_startX, _endX, t));
    _target->setSkewY(math::lerp(_startY, _endY, t));
}

SkewTo* SkewTo::clone() const { return create(_duration, _endX, _endY); }

// --- JumpBy / JumpTo ------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned jumps) {
    auto* a = new JumpBy();
    return detail::finishCreate(a, a->initWithJump(duration, delta, height, jumps));
}

bool JumpBy::initWithJump(float duration, const Vec2& delta, float height, unsigned jumps) {
    // Zero jumps are accepted and give a plain slide, because the lift stays 0.
    if (!finite(delta) || !finite(height) || !initWithDuration(duration)) return false;
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return true;
}

void JumpBy::begin() {
    _start = _target->getPosition();
    _stacked.begin(_start);
}

Vec2 JumpBy::groundAt(float t) const { return _start + _delta * t; }

void JumpBy::apply(float t) {
    // Each hop is the parabola 4·h·f·(1 − f) over its share f of the time.
    float hops = t * float(_jumps);
    // Only the fraction counts, so each hop starts and lands at lift 0, including at t = 1. With 2
    // jumps, t = 0.25 gives f = 0.5, the top of the first hop, and t = 0.5 gives f = 0, on the
    // ground.
    float f = hops - std::floor(hops);
    // The factor 4 makes the peak equal to _height, since 0.5 * 0.5 is 0.25.
    float lift = _height * 4.0f * f * (1.0f - f);
    // The lift is added to y only, on top of the straight path from groundAt().
    _target->setPosition(_stacked.over(groundAt(t) + Vec2(0.0f, lift), _target->getPosition()));
    _stacked.wrote(_target->getPosition());
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
// The hops look the same in both directions, so only the delta changes sign.
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned jumps) {
    auto* a = new JumpTo();
    bool ok = a->initWithJump(duration, Vec2::ZERO, height, jumps) && finite(position);
    a->_end = position;
    return detail::finishCreate(a, ok);
}

void JumpTo::begin() {
    JumpBy::begin();
    // The base call has just read _start, which this needs.
    _delta = _end - _start;
}

Vec2 JumpTo::groundAt(float t) const { return {math::lerp(_start.x, _end.x, t), math::lerp(_start.y, _end.y, t)}; }

JumpTo* JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }

// --- FadeTo / FadeIn / FadeOut --------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    return detail::finishCreate(a, a->initWithOpacity(duration, opacity));
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    if (!initWithDuration(duration)) return false;
    _to = opacity;
    return true;
}

// Taken from the node, so a fade begins at whatever opacity it has.
void FadeTo::begin() { _from = _target->getOpacity(); }

void FadeTo::apply(float t) {
    float v = math::lerp(float(_from), float(_to), t);
    // An overshooting easing can leave the byte range: from 0 to 255 at t = 1.1 the value rounds
    // to 281, which without the clamp would wrap to 25.
    _target->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}

FadeTo* FadeTo::clone() const { return create(_duration, _to); }

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    // Starts at the current opacity, not at 0, so an already opaque node shows no change.
    return detail::finishCreate(a, a->initWithOpacity(duration, 255));
}

FadeIn* FadeIn::clone() const { return create(_duration); }
// Fades to 0, whatever the opacity was before the fade in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    return detail::finishCreate(a, a->initWithOpacity(duration, 0));
}

FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

}  // namespace eng
