// The window's pointers as the engine's touches: every finger on a touch screen or a
// touchpad (SDL finger events) is its own touch, and the left mouse button is one more.
//
// Touch ids: the mouse is 0; each finger that comes down takes the smallest free id from 1
// and gives it back when it lifts. Finger positions arrive as fractions of the window (a
// touchpad's as fractions of the pad, mapped onto the window) and become window points.
// The mouse events SDL makes up from touches are ignored (the finger is already a touch),
// and so are the touch events it makes up from the mouse. When the window loses the focus
// every touch still down is cancelled, so none stays held for ever.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>
#include <utility>

#include <eng/Director.h>

class WindowTouches {
public:
    static constexpr int kMouseId = 0;

    /// Queues the touch `e` stands for, if any, on the director; `windowSize` is the
    /// window's size in points (the view's frame). True when `e` was a pointer event.
    bool handle(const SDL_Event& e, eng::Director* director, eng::Size windowSize);
    /// Cancels every touch still down (focus lost, window closing).
    void cancelAll(eng::Director* director);
    /// Touches down now (the mouse included).
    size_t down() const { return _fingers.size() + (_mouseDown ? 1 : 0); }

private:
    using Key = std::pair<int64_t, int64_t>;  // (device, finger)
    struct Finger {
        int id;
        eng::Vec2 at;
    };
    int freeId() const;
    std::map<Key, Finger> _fingers;
    bool _mouseDown = false;
    eng::Vec2 _mouseAt;
};
