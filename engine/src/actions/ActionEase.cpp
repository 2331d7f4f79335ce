/*
 * Bends linear progress along easing curves and wraps another interval action so that it plays
 * along such a curve. The wrapper takes over the inner action's duration, and its update() hands
 * the bent progress on, so the inner action does the visible work. Set-up has to succeed before a
 * start, because starting uses the inner action without a check. Cloning copies the inner action
 * as well, while reversing pairs a reversed inner action with the mirrored curve.
 */
#include "eng/ActionEase.h"

#include <cmath>

#include "actions/Create.h"
#include "eng/Math.h"

namespace eng {

// --- curves ---------------------------------------------------------------------------------------

namespace ease {
namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;  // overshoot of about 10 %
// Each half of the in-out curve is scaled by 0.5, which would halve the overshoot too; raising the
// constant to about 2.59 brings the dip back to roughly 10 %.
constexpr float kBackInOut = kBack * 1.525f;

// Every curve starts exactly at 0 and ends exactly at 1, whatever the rounding inside.
float pinned(float t, float v) { return t == 0.0f ? 0.0f : (t == 1.0f ? 1.0f : v); }
// Progress can lie outside 0 to 1 when one easing drives another. A negative base has no real
// power for a fractional rate, so the sign is taken out first and put back: out(1.1, 2) gives 1 +
// 0.01 = 1.01.
float power(float t, float rate) { return t < 0.0f ? -math::pow(-t, rate) : math::pow(t, rate); }
}  // namespace

float in(float t, float rate) { return pinned(t, power(t, rate)); }
// The in curve turned around, 1 - in(1 - t): with rate 2, in(0.25) is 0.0625 and out(0.75) is
// 0.9375.
float out(float t, float rate) { return pinned(t, 1.0f - power(1.0f - t, rate)); }
float inOut(float t, float rate) {
    // Two half-size copies that meet at 0.5. With rate 2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t
    // = 0.75 gives 1 - 0.125 = 0.875.
    return pinned(t, t < 0.5f ? 0.5f * power(2.0f * t, rate) : 1.0f - 0.5f * power(2.0f - 2.0f * t, rate));
}

// A quarter of a cosine wave, slow at the start: t = 0.5 gives 1 - 0.707 = 0.293.
float sineIn(float t) { return pinned(t, 1.0f - math::cos(t * kPi * 0.5f)); }
float sineOut(float t) { return pinned(t, math::sin(t * kPi * 0.5f)); }
float sineInOut(float t) { return pinned(t, 0.5f * (1.0f - math::cos(t * kPi))); }

// The cubic dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
// Inner actions must therefore accept progress outside 0 to 1.
float backIn(float t) { return pinned(t, t * t * ((kBack + 1.0f) * t - kBack)); }
float backOut(float t) {
    // Shifting t to the range -1 to 0 makes this backIn mirrored, so t = 0.5 overshoots to about
    // 1.088.
    float u = t - 1.0f;
    return pinned(t, u * u * ((kBack + 1.0f) * u + kBack) + 1.0f);
}
float backInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return pinned(t, 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut));
    // The second half runs u from -1 to 0. Its bracket is -1 + 2 at the start and 0 + 2 at the
    // end, which after halving gives 0.5 and 1, so it joins the first half without a jump.
    u -= 2.0f;
    return pinned(t, 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f));
}

float bounceOut(float t) {
    // Four parabolas, each bounce a quarter as high as the one before.
    constexpr float k = 7.5625f;
    // The branch limits are where neighbouring parabolas both reach 1. At t = 1 / 2.75 the first
    // gives 7.5625 / 2.75² = 1, and the second gives 0.25 + 0.75 = 1. Changing k or 2.75 alone
    // would tear the curve apart.
    float v;
    if (t < 1.0f / 2.75f) {
        v = k * t * t;
    } else if (t < 2.0f / 2.75f) {
        // u is measured from the middle of the bounce, where the value is lowest: 0.75 here, then
        // 0.9375 and 0.984375 in the later branches.
        float u = t - 1.5f / 2.75f;
        v = k * u * u + 0.75f;
    } else if (t < 2.5f / 2.75f) {
        float u = t - 2.25f / 2.75f;
        v = k * u * u + 0.9375f;
    } else {
        float u = t - 2.625f / 2.75f;
        v = k * u * u + 0.984375f;
    }
    return pinned(t, v);
}
float bounceIn(float t) { return pinned(t, 1.0f - bounceOut(1.0f - t)); }
float bounceInOut(float t) {
    // Both halves meet at 0.5, since bounceOut(0) is pinned to 0. The strict comparison sends t =
    // 0.5 itself to the second half.
    return pinned(t, t < 0.5f ? 0.5f * bounceIn(2.0f * t) : 0.5f * bounceOut(2.0f * t - 1.0f) + 0.5f);
}

float elasticIn(float t, float period) {
    float u = t - 1.0f;
    // A quarter period of shift puts the sine at -1 when u is 0, so the swing with the largest
    // amplitude arrives exactly at 1. At the other end the factor is 2^-10, about 0.001, and
    // pinned() removes that remainder.
    float shift = period / 4.0f;
    return pinned(t, -math::pow(2.0f, 10.0f * u) * math::sin((u - shift) * 2.0f * kPi / period));
}
// elasticIn mirrored: it starts at 1 - 1 = 0 and swings around 1 with fading amplitude. A smaller
// period means more swings in the same time.
float elasticOut(float t, float period) {
    float shift = period / 4.0f;
    return pinned(t, math::pow(2.0f, -10.0f * t) * math::sin((t - shift) * 2.0f * kPi / period) + 1.0f);
}
float elasticInOut(float t, float period) {
    // u runs from -1 to 1 with its peak amplitude in the middle; at u = 0 the wave is -1, so both
    // formulas give 0.5 there.
    float u = 2.0f * t - 1.0f;
    float shift = period / 4.0f;
    float wave = math::sin((u - shift) * 2.0f * kPi / period);
    if (u < 0.0f) return pinned(t, -0.5f * math::pow(2.0f, 10.0f * u) * wave);
    return pinned(t, 0.5f * math::pow(2.0f, -10.0f * u) * wave + 1.0f);
}
}  // namespace ease

// --- ActionEase -----------------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* inner) {
    // The null test comes first because the next operand reads the duration. The inner action
    // itself is kept, not a copy, so it should not be run elsewhere at the same time.
    if (!inner || !initWithDuration(inner->getDuration())) return false;
    _inner = RefPtr<ActionInterval>(inner);
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
    // Set only once the inner action has been started, so update() and stop() leave it alone
    // before that.
    _innerRunning = true;
}

void ActionEase::stop() {
    if (_innerRunning) {
        // Cleared before the call, so a stop() that comes back here while the inner action is
        // stopping does not stop it twice.
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // ease() may return values below 0 or above 1, and they are passed on unclamped. After stop()
    // the flag keeps late updates away from the inner action.
    if (_innerRunning) _inner->update(ease(t));
}

bool EaseRateAction::initWithRate(ActionInterval* inner, float rate) {
    // The finite test is needed as well as the sign test, since NaN <= 0 is false. The rate must
    // be positive for the curve to run from 0 up to 1.
    if (!std::isfinite(rate) || rate <= 0.0f || !initWithAction(inner)) return false;
    _rate = rate;
    return true;
}

bool EaseElastic::initWithPeriod(ActionInterval* inner, float period) {
    // The elastic curves divide by the period, so zero is refused along with negative and
    // non-finite values.
    if (!std::isfinite(period) || period <= 0.0f || !initWithAction(inner)) return false;
    _period = period;
    return true;
}

namespace {
// Gives null when the copy is null or not an interval action; create() then fails too, so clone()
// returns null instead of a wrapper without content.
ActionInterval* copyOf(const ActionInterval* a) { return detail::asAction<ActionInterval>(a->clone()); }
// Null is passed along in the same way: an easing around a ScaleBy with factor 0 has no reverse,
// and its own reverse() returns null.
ActionInterval* reverseOf(const ActionInterval* a) { return detail::asAction<ActionInterval>(a->reverse()); }
}  // namespace

// --- the curves as actions ------------------------------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* e = new EaseIn();
    // A failed set-up frees the new object and returns null; otherwise it goes to the release
    // pool, so a caller that keeps it needs a reference of its own.
    return detail::finishCreate(e, e->initWithRate(action, rate));
}
float EaseIn::ease(float t) const { return ease::in(t, _rate); }
EaseIn* EaseIn::clone() const { return create(copyOf(_inner.get()), _rate); }
// Playing f backwards needs the curve 1 - f(1 - t), which for in() is out() with the same rate.
// Using EaseIn again would put the slow part at the wrong end.
ActionEase* EaseIn::reverse() const { return EaseOut::create(reverseOf(_inner.get()), _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseOut();
    return detail::finishCreate(e, e->initWithRate(action, rate));
}
float EaseOut::ease(float t) const { return ease::out(t, _rate); }
EaseOut* EaseOut::clone() const { return create(copyOf(_inner.get()), _rate); }
ActionEase* EaseOut::reverse() const { return EaseIn::create(reverseOf(_inner.get()), _rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseInOut();
    return detail::finishCreate(e, e->initWithRate(action, rate));
}
float EaseInOut::ease(float t) const { return ease::inOut(t, _rate); }
EaseInOut* EaseInOut::clone() const { return create(copyOf(_inner.get()), _rate); }
// This curve is its own mirror: its values at 0.25 and 0.75 add up to 1, so reversing keeps the
// class.
ActionEase* EaseInOut::reverse() const { return EaseInOut::create(reverseOf(_inner.get()), _rate); }

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    auto* e = new EaseSineIn();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseSineIn::ease(float t) const { return ease::sineIn(t); }
EaseSineIn* EaseSineIn::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseSineIn::reverse() const { return EaseSineOut::create(reverseOf(_inner.get())); }

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    auto* e = new EaseSineOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseSineOut::ease(float t) const { return ease::sineOut(t); }
EaseSineOut* EaseSineOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseSineOut::reverse() const { return EaseSineIn::create(reverseOf(_inner.get())); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* e = new EaseSineInOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseSineInOut::ease(float t) const { return ease::sineInOut(t); }
EaseSineInOut* EaseSineInOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseSineInOut::reverse() const { return EaseSineInOut::create(reverseOf(_inner.get())); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* e = new EaseBackIn();
    return detail::finishCreate(e, e->initWithAction(action));
}
// A MoveBy of 100 units under this curve stands near -8.8 at half time, moving backwards before it
// goes forwards.
float EaseBackIn::ease(float t) const { return ease::backIn(t); }
EaseBackIn* EaseBackIn::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBackIn::reverse() const { return EaseBackOut::create(reverseOf(_inner.get())); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* e = new EaseBackOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseBackOut::ease(float t) const { return ease::backOut(t); }
EaseBackOut* EaseBackOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBackOut::reverse() const { return EaseBackIn::create(reverseOf(_inner.get())); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
    auto* e = new EaseBackInOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseBackInOut::ease(float t) const { return ease::backInOut(t); }
EaseBackInOut* EaseBackInOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBackInOut::reverse() const { return EaseBackInOut::create(reverseOf(_inner.get())); }

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
    auto* e = new EaseBounceIn();
    return detail::finishCreate(e, e->initWithAction(action));
}
// For progress from 0 to 1 the bounce curves stay within 0 to 1, unlike the back and elastic ones.
float EaseBounceIn::ease(float t) const { return ease::bounceIn(t); }
EaseBounceIn* EaseBounceIn::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBounceIn::reverse() const { return EaseBounceOut::create(reverseOf(_inner.get())); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* e = new EaseBounceOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseBounceOut::ease(float t) const { return ease::bounceOut(t); }
EaseBounceOut* EaseBounceOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBounceOut::reverse() const { return EaseBounceIn::create(reverseOf(_inner.get())); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) {
    auto* e = new EaseBounceInOut();
    return detail::finishCreate(e, e->initWithAction(action));
}
float EaseBounceInOut::ease(float t) const { return ease::bounceInOut(t); }
EaseBounceInOut* EaseBounceInOut::clone() const { return create(copyOf(_inner.get())); }
ActionEase* EaseBounceInOut::reverse() const { return EaseBounceInOut::create(reverseOf(_inner.get())); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticIn();
    return detail::finishCreate(e, e->initWithPeriod(action, period));
}
float EaseElasticIn::ease(float t) const { return ease::elasticIn(t, _period); }
EaseElasticIn* EaseElasticIn::clone() const { return create(copyOf(_inner.get()), _period); }
// The period goes along with the mirrored curve, so the reverse swings at the same rhythm.
ActionEase* EaseElasticIn::reverse() const { return EaseElasticOut::create(reverseOf(_inner.get()), _period); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticOut();
    return detail::finishCreate(e, e->initWithPeriod(action, period));
}
float EaseElasticOut::ease(float t) const { return ease::elasticOut(t, _period); }
EaseElasticOut* EaseElasticOut::clone() const { return create(copyOf(_inner.get()), _period); }
ActionEase* EaseElasticOut::reverse() const { return EaseElasticIn::create(reverseOf(_inner.get()), _period); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticInOut();
    return detail::finishCreate(e, e->initWithPeriod(action, period));
}
float EaseElasticInOut::ease(float t) const { return ease::elasticInOut(t, _period); }
EaseElasticInOut* EaseElasticInOut::clone() const { return create(copyOf(_inner.get()), _period); }
ActionEase* EaseElasticInOut::reverse() const { return EaseElasticInOut::create(reverseOf(_inner.get()), _period); }

}  // namespace eng
