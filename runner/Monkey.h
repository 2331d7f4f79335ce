// The monkey: plays the game with seeded random touches instead of a script, the way a
// small child (and a careless grown-up) would: taps, holds of up to 4 s, drags, several
// fingers at once, touches the system cancels, touches that start or end outside the
// window, and the app going to the background and coming back. Most touches are aimed at
// what is on the screen, so every screen gets reached; the parents' gate is answered now
// and then with the answer the game logs.
//
// The monkey draws from its own generator, never from the game's random sources, so the
// game's own draws are those of a scripted run with the same seed; the same seed gives
// the same touches, frame for frame, on every platform.
#pragma once

#include <eng/Types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace runner {

class Monkey {
public:
    struct Hooks {
        std::function<void()> background;
        std::function<void()> foreground;
    };
    struct Summary {
        uint64_t touches = 0;  ///< fingers put down
        uint64_t events = 0;   ///< touch events queued (downs, moves, lifts, cancels)
        uint64_t taps = 0, holds = 0, drags = 0;
        uint64_t cancels = 0;                    ///< touches ended by the system instead of a lift
        uint64_t outside = 0;                    ///< touches that began or ended outside the window
        uint64_t multiFinger = 0;                ///< touches put down while another finger was down
        uint64_t backgrounds = 0;                ///< trips to the background
        uint64_t gateAnswers = 0;                ///< answers typed into the parents' gate
        std::vector<std::string> scenes;         ///< screens reached, in the order first reached
        std::map<std::string, uint64_t> visits;  ///< how often each screen was entered
    };

    Monkey(uint32_t seed, Hooks hooks);

    /// Plays frame `step`: looks at the running scene and queues this frame's touches.
    void step(uint64_t step);
    /// Reads the game's log lines (the parents' gate logs its answer).
    void observeLog(const std::string& text);
    /// Lifts every finger still down (the run is over).
    void finish();

    const Summary& summary() const { return _summary; }
    /// The summary as one line for standard error.
    std::string summaryLine() const;

private:
    enum class Gesture { None, Tap, Hold, Drag, Type };
    struct Finger {
        Gesture gesture = Gesture::None;
        uint64_t framesLeft = 0, framesTotal = 0;
        eng::Vec2 from, to, at;  // window points
        bool cancelAtEnd = false;
        bool wiggle = false;
    };

    uint64_t next();
    uint32_t below(uint32_t n);  // uniform in [0, n)
    bool chance(uint32_t percent) { return below(100) < percent; }
    float between(float a, float b);

    void noteScene();
    /// A point on something visible (or, now and then, anywhere, or outside the window).
    eng::Vec2 pickPoint(bool allowOutside);
    void startGesture(int id);
    void advance(int id);
    void queue(int phase, int id, eng::Vec2 p);
    bool outsideWindow(eng::Vec2 p) const;
    bool anyFingerDown() const;
    void startTyping();

    // The last hold that ended: a child holds the same thing again and again (the world
    // map's arrows ride only while held, and its far end is half a minute of riding away).
    bool _repeatHold = false;
    eng::Vec2 _repeatAt;
    uint64_t _state;
    Hooks _hooks;
    Summary _summary;
    Finger _fingers[10];
    std::string _lastScene;
    bool _background = false;
    uint64_t _foregroundAt = 0;
    int _gateAnswer = -1;            // the answer the gate logged, -1 unknown
    std::vector<eng::Vec2> _typing;  // taps still to type, window points
    uint64_t _typeGap = 0;
    eng::Size _window;                     // window points
    float _toWindowX = 1, _toWindowY = 1;  // design points to window points
};

}  // namespace runner
