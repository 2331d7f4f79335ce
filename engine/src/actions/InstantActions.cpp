/*
 * Actions that do their work in a single update() call and ignore the progress passed to it. The
 * factories go through made() and then store the parameters, clone() builds a new object from
 * those parameters, and reverse(), where defined here, returns an action with the opposite effect
 * or, for callbacks, the same one. Without a target the node actions do nothing.
 */
#include "actions/Create.h"
#include "eng/Actions.h"
#include "eng/Node.h"
#include "eng/Sprite.h"

namespace eng {

namespace {
template <class T>
T* made() {
    // Set-up cannot fail here, so the factories use the result without a null test.
    return detail::finishCreate(new T(), true);
}
}  // namespace

Show* Show::create() { return made<Show>(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return made<Hide>(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return made<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// Toggling undoes itself, so the reverse is simply another toggle.
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

FlipX* FlipX::create(bool flipped) {
    auto* a = made<FlipX>();
    a->_flipped = flipped;
    return a;
}
void FlipX::update(float) {
    // The cast gives null for a target that is no Sprite, and the action then has no effect.
    if (auto* s = dynamic_cast<Sprite*>(_target)) s->setFlippedX(_flipped);
}
FlipX* FlipX::clone() const { return create(_flipped); }
FlipX* FlipX::reverse() const { return create(!_flipped); }

FlipY* FlipY::create(bool flipped) {
    auto* a = made<FlipY>();
    a->_flipped = flipped;
    return a;
}
void FlipY::update(float) {
    if (auto* s = dynamic_cast<Sprite*>(_target)) s->setFlippedY(_flipped);
}
FlipY* FlipY::clone() const { return create(_flipped); }
FlipY* FlipY::reverse() const { return create(!_flipped); }

Place* Place::create(const Vec2& position) {
    auto* a = made<Place>();
    a->_position = position;
    return a;
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}
Place* Place::clone() const { return create(_position); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = made<RemoveSelf>();
    a->_cleanup = cleanup;
    return a;
}
void RemoveSelf::update(float) {
    // With cleanup this stops the node's actions, this one and its sequence included: nothing
    // of this object may be used after the call.
    if (Node* n = _target) n->removeFromParentAndCleanup(_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = made<CallFunc>();
    // Moved from the by-value parameter, which saves a second copy of the callback and its
    // captures.
    a->_func = std::move(func);
    return a;
}
void CallFunc::update(float) {
    // Calling an empty std::function would throw, so it is skipped.
    if (_func) _func();
}
// The std::function is copied, so values captured by copy are separate in the clone.
CallFunc* CallFunc::clone() const { return create(_func); }
// A callback has no known opposite, so the reversed action calls the same function.
CallFunc* CallFunc::reverse() const { return create(_func); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    auto* a = made<CallFuncN>();
    a->_func = std::move(func);
    return a;
}
void CallFuncN::update(float) {
    // Unlike CallFunc, this needs a target as well, since the node is the callback's argument.
    if (_func && _target) _func(_target);
}
CallFuncN* CallFuncN::clone() const { return create(_func); }
CallFuncN* CallFuncN::reverse() const { return create(_func); }

}  // namespace eng
