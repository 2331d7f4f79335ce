/*
 * Sorts SDL events into touches queued on the director and remembers which of them are still down:
 * the finger map, the held finger, and the left button's flag with its last place. handle() is the
 * way in; a Moved or Ended goes out only for a touch this state knows as down, so stray lifts and
 * moves vanish here. freeId() reads the same state, so an id is free again once its finger has
 * left it.
 */
#include "WindowTouches.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

using Phase = eng::EventDispatcher::Phase;

// With ids 1 and 3 in use the answer is 2. It has to be asked before the new finger is stored, and
// it counts the held finger too, or two touches would share an id.
int WindowTouches::freeId() const {
    for (int id = 1;; ++id) {
        bool taken = false;
        for (const auto& [key, f] : _fingers) taken = taken || f.id == id;
        taken = taken || (_held && _held->id == id);
        if (!taken) return id;
    }
}

bool WindowTouches::handle(const SDL_Event& e, eng::Director* director, eng::Size windowSize) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const bool press = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_RIGHT && press)
                toggleHeldFinger(director, eng::Vec2(float(e.button.x), float(e.button.y)));
            if (e.button.button != SDL_BUTTON_LEFT) return true;
            // This also drops the lift that follows cancelAll(), which has already ended that
            // touch.
            if (press == _mouseDown) return true;  // a press or lift seen twice
            _mouseDown = press;
            _mouseAt = eng::Vec2(float(e.button.x), float(e.button.y));
            director->queueTouch(press ? Phase::Began : Phase::Ended, kMouseId, _mouseAt);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) return true;
            _mouseAt = eng::Vec2(float(e.motion.x), float(e.motion.y));
            director->queueTouch(Phase::Moved, kMouseId, _mouseAt);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            const Key key{int64_t(e.tfinger.touchId), int64_t(e.tfinger.fingerId)};
            // A finger at x = 0.25 in a window 800 points wide is at 200.
            const eng::Vec2 at(e.tfinger.x * windowSize.width, e.tfinger.y * windowSize.height);
            auto it = _fingers.find(key);
            if (e.type == SDL_FINGERDOWN) {
                if (it != _fingers.end()) return true;  // already down
                Finger f{freeId(), at};
                _fingers.emplace(key, f);
                director->queueTouch(Phase::Began, f.id, at);
            } else if (it != _fingers.end()) {
                it->second.at = at;
                director->queueTouch(e.type == SDL_FINGERUP ? Phase::Ended : Phase::Moved, it->second.id, at);
                if (e.type == SDL_FINGERUP) _fingers.erase(it);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll(director);
            // False even when touches were cancelled, since this is no pointer event.
            return false;
        default:
            return false;
    }
}

std::optional<eng::Vec2> WindowTouches::heldFinger() const {
    if (!_held) return std::nullopt;
    return _held->at;
}

void WindowTouches::toggleHeldFinger(eng::Director* director, eng::Vec2 at) {
    if (_held) {
        // Lifted where it was put down; the place of this second press plays no part.
        director->queueTouch(Phase::Ended, _held->id, _held->at);
        _held.reset();
        return;
    }
    _held = Finger{freeId(), at};
    director->queueTouch(Phase::Began, _held->id, at);
}

void WindowTouches::cancelAll(eng::Director* director) {
    if (_mouseDown) director->queueTouch(Phase::Cancelled, kMouseId, _mouseAt);
    _mouseDown = false;
    if (_held) director->queueTouch(Phase::Cancelled, _held->id, _held->at);
    _held.reset();
    for (const auto& [key, f] : _fingers) director->queueTouch(Phase::Cancelled, f.id, f.at);
    _fingers.clear();
}
