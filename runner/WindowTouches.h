// The window's pointers as the engine's touches: every finger on a touch screen or a
// touchpad (SDL finger events) is its own touch, the left mouse button is one more, and
// the right mouse button puts down a second mouse finger that stays.
//
// The left button is a finger that follows the pointer while the button is held. A press
// of the right button puts a finger down where the pointer is and leaves it there, held,
// until the right button is pressed again (anywhere), which lifts it where it stands; so one
// mouse can play what needs two fingers (the scooter ride: the ride button held by the
// right button, jumps by left clicks). The window draws a small marker where that finger
// is held (heldFinger()).
//
// Touch ids: the mouse's left button is 0; each other finger that comes down (the held
// mouse finger included) takes the smallest free id from 1 and gives it back when it lifts.
// Finger positions arrive as fractions of the window (a touchpad's as fractions of the
// pad, mapped onto the window) and become window points. The mouse events SDL makes up
// from touches are ignored (the finger is already a touch), and so are the touch events it
// makes up from the mouse. When the window loses the focus every touch still down is
// cancelled, the held finger too, so none stays held for ever.
#pragma once

#include <SDL2/SDL_events.h>
#include <eng/Director.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

class WindowTouches {
public:
    static constexpr int kMouseId = 0;

    /// Queues the touch `e` stands for, if any, on the director; `windowSize` is the
    /// window's size in points (the view's frame). True when `e` was a pointer event.
    bool handle(const SDL_Event& e, eng::Director* director, eng::Size windowSize);
    /// Cancels every touch still down (focus lost, window closing).
    void cancelAll(eng::Director* director);
    /// Touches down now (the mouse's and the held finger included).
    size_t down() const { return _fingers.size() + (_mouseDown ? 1 : 0) + (_held ? 1 : 0); }
    /// Where the right button's finger is held, in window points (y down); none when it is up.
    std::optional<eng::Vec2> heldFinger() const;

private:
    using Key = std::pair<int64_t, int64_t>;  // (device, finger)
    struct Finger {
        int id;
        eng::Vec2 at;
    };
    int freeId() const;
    void toggleHeldFinger(eng::Director* director, eng::Vec2 at);
    std::map<Key, Finger> _fingers;
    std::optional<Finger> _held;
    bool _mouseDown = false;
    eng::Vec2 _mouseAt;
};
