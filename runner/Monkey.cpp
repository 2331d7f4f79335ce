#include "Monkey.h"

#include <eng/Director.h>
#include <eng/Layer.h>
#include <eng/Node.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <algorithm>
#include <cstdio>

#include "ScriptPlayer.h"

namespace runner {

namespace {

using Phase = eng::EventDispatcher::Phase;

constexpr int kFingers = 10;
constexpr uint64_t kMaxHoldFrames = 240;  // holds of up to 4 s
// A candidate bigger than this share of the window is a background or a whole layer:
// aiming at it is aiming at nothing in particular.
constexpr float kBackdropShare = 0.6f;

struct Target {
    eng::Rect box;
    bool button;  // a picture named "btn…": the game's buttons, the close control
};

// Everything drawn that a finger could aim at: visible, not see-through, with a size, on
// the window, and not a backdrop.
void collectTargets(const eng::Node* node, const eng::Rect& window, std::vector<Target>& out) {
    for (const eng::Node* child : node->getChildren()) {
        if (!child->isVisible() || child->getScaleX() == 0.0f || child->getScaleY() == 0.0f) continue;
        eng::Rect box = child->getWorldBoundingBox();
        float w = std::min(box.getMaxX(), window.getMaxX()) - std::max(box.getMinX(), window.getMinX());
        float h = std::min(box.getMaxY(), window.getMaxY()) - std::max(box.getMinY(), window.getMinY());
        bool onWindow = w > 0 && h > 0;
        bool backdrop = box.size.width * box.size.height > kBackdropShare * window.size.width * window.size.height;
        if (onWindow && !backdrop && child->getDisplayedOpacity() > 0) {
            auto* sprite = dynamic_cast<const eng::Sprite*>(child);
            out.push_back({box, sprite && sprite->getTextureName().rfind("btn", 0) == 0});
        }
        if (child->getChildrenCount() > 0) collectTargets(child, window, out);
    }
}

const eng::Node* findByClass(const eng::Node* node, const char* name, int depth) {
    for (const eng::Node* child : node->getChildren()) {
        const char* cls = child->getClassName();
        if (cls && std::string(cls) == name) return child;
        if (depth > 0)
            if (const eng::Node* found = findByClass(child, name, depth - 1)) return found;
    }
    return nullptr;
}

// The running screen: the class of the first named child of the running scene, with the
// panels open over it (the parents' gate over the title screen reads "MainScene+PopUpScene").
std::string runningScreen() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return {};
    for (const eng::Node* child : scene->getChildren()) {
        const char* cls = child->getClassName();
        if (!cls) continue;
        std::string screen = cls;
        for (const eng::Node* panel : child->getChildren()) {
            const char* name = panel->getClassName();
            if (name && std::string(name) != "CloseClass") screen += std::string("+") + name;
        }
        return screen;
    }
    return {};
}

}  // namespace

Monkey::Monkey(uint32_t seed, Hooks hooks)
    : _state(0x6d6f6e6b6579ull ^ (uint64_t(seed) << 1)), _hooks(std::move(hooks)) {
    auto* director = eng::Director::getInstance();
    eng::Size design = director->getWinSize();
    eng::Size pixels = director->getWinSizeInPixels();
    _window = pixels;
    if (design.width > 0 && design.height > 0) {
        _toWindowX = pixels.width / design.width;
        _toWindowY = pixels.height / design.height;
    }
}

// splitmix64: small, fast and the same on every platform.
uint64_t Monkey::next() {
    uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint32_t Monkey::below(uint32_t n) {
    // Multiply-shift: uniform enough for touches, and no modulo bias worth a thought at
    // these ranges.
    return n == 0 ? 0 : uint32_t((uint64_t(uint32_t(next() >> 32)) * n) >> 32);
}

float Monkey::between(float a, float b) { return a + (b - a) * float(next() >> 40) / float(1ull << 24); }

void Monkey::observeLog(const std::string& text) {
    int answer = 0;
    if (std::sscanf(text.c_str(), "CorrctAns = %d", &answer) == 1) _gateAnswer = answer;
}

void Monkey::noteScene() {
    std::string screen = runningScreen();
    if (screen.empty() || screen == _lastScene) return;
    _lastScene = screen;
    if (_summary.visits[screen]++ == 0) _summary.scenes.push_back(screen);
}

bool Monkey::outsideWindow(eng::Vec2 p) const {
    return p.x < 0 || p.y < 0 || p.x > _window.width || p.y > _window.height;
}

bool Monkey::anyFingerDown() const {
    for (const Finger& f : _fingers)
        if (f.gesture != Gesture::None) return true;
    return false;
}

eng::Vec2 Monkey::pickPoint(bool allowOutside) {
    if (allowOutside && chance(4)) {
        // Off an edge: a finger sliding in from outside, or a touch the device reports there.
        float x = between(-60.0f, _window.width + 60.0f), y = between(-60.0f, _window.height + 60.0f);
        if (chance(50))
            x = chance(50) ? between(-60.0f, -1.0f) : between(_window.width + 1, _window.width + 60);
        else
            y = chance(50) ? between(-60.0f, -1.0f) : between(_window.height + 1, _window.height + 60);
        return {x, y};
    }
    if (chance(85)) {
        std::vector<Target> targets;
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
            eng::Size design = eng::Director::getInstance()->getWinSize();
            collectTargets(scene, eng::Rect(0, 0, design.width, design.height), targets);
        }
        // Buttons get a good share of the aim, or the ways between screens are rarely found
        // among a hundred pictures of scenery.
        std::vector<Target> buttons;
        for (const Target& t : targets)
            if (t.button) buttons.push_back(t);
        if (!buttons.empty() && chance(35)) targets.swap(buttons);
        if (!targets.empty()) {
            const eng::Rect& r = targets[below(uint32_t(targets.size()))].box;
            eng::Size design = eng::Director::getInstance()->getWinSize();
            float x = std::clamp(between(r.getMinX(), r.getMaxX()), 0.0f, design.width);
            float y = std::clamp(between(r.getMinY(), r.getMaxY()), 0.0f, design.height);
            return {x * _toWindowX, y * _toWindowY};
        }
    }
    return {between(0, _window.width), between(0, _window.height)};
}

void Monkey::queue(int phase, int id, eng::Vec2 p) {
    queueWindowTouch(Phase(phase), id, p.x, p.y);
    ++_summary.events;
}

// Types the logged answer on the gate's keypad: its digit keys carry their digit as tag
// (0 on the zero key) and the enter key tag 12.
void Monkey::startTyping() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    const eng::Node* gate = scene ? findByClass(scene, "PopUpScene", 3) : nullptr;
    if (!gate || _gateAnswer < 0) return;
    auto keyAt = [&](int tag, eng::Vec2& at) {
        for (const eng::Node* key : gate->getChildren()) {
            auto* sprite = dynamic_cast<const eng::Sprite*>(key);
            if (!sprite || key->getTag() != tag || sprite->getTextureName().rfind("btn_", 0) != 0) continue;
            eng::Rect r = key->getWorldBoundingBox();
            at = {r.getMidX() * _toWindowX, r.getMidY() * _toWindowY};
            return true;
        }
        return false;
    };
    std::string digits = std::to_string(_gateAnswer);
    std::vector<eng::Vec2> taps;
    for (char c : digits) {
        eng::Vec2 at;
        if (!keyAt(c - '0', at)) return;
        taps.push_back(at);
    }
    eng::Vec2 enter;
    if (!keyAt(12, enter)) return;
    taps.push_back(enter);
    _typing = taps;
    _gateAnswer = -1;  // each opening of the gate logs its own answer
    ++_summary.gateAnswers;
}

void Monkey::startGesture(int id) {
    Finger& f = _fingers[id];
    if (anyFingerDown()) ++_summary.multiFinger;
    f = Finger{};
    f.from = f.at = pickPoint(true);
    uint32_t kind = below(100);
    if (id == 0 && _repeatHold) {  // the same hold once more
        _repeatHold = false;
        f.from = f.at = _repeatAt;
        kind = 60;
    }
    if (kind < 55) {
        f.gesture = Gesture::Tap;
        f.framesTotal = 1 + below(8);
        ++_summary.taps;
    } else if (kind < 75) {
        f.gesture = Gesture::Hold;
        // Half the holds are long enough for a grown-up button (3 s).
        f.framesTotal = chance(50) ? 190 + below(uint32_t(kMaxHoldFrames - 190 + 1)) : 20 + below(170);
        f.wiggle = chance(30);
        ++_summary.holds;
    } else {
        f.gesture = Gesture::Drag;
        f.framesTotal = 4 + below(90);
        f.to = f.from;  // chosen once the grab has shown what it shows (a drop target)
        ++_summary.drags;
    }
    f.framesLeft = f.framesTotal;
    f.cancelAtEnd = chance(6);
    if (outsideWindow(f.from)) ++_summary.outside;
    ++_summary.touches;
    queue(int(Phase::Began), id, f.from);
}

void Monkey::advance(int id) {
    Finger& f = _fingers[id];
    if (f.gesture == Gesture::None) return;
    if (f.framesLeft > 0) --f.framesLeft;
    if (f.gesture == Gesture::Drag) {
        if (f.framesTotal - f.framesLeft == 1) f.to = pickPoint(true);
        float t = 1.0f - float(f.framesLeft) / float(f.framesTotal);
        f.at = f.from + (f.to - f.from) * t;
        queue(int(Phase::Moved), id, f.at);
    } else if (f.gesture == Gesture::Hold && f.wiggle && chance(20)) {
        f.at = f.at + eng::Vec2(between(-6, 6), between(-6, 6));
        queue(int(Phase::Moved), id, f.at);
    }
    if (f.framesLeft > 0) return;
    if (f.cancelAtEnd) {
        queue(int(Phase::Cancelled), id, f.at);
        ++_summary.cancels;
    } else {
        queue(int(Phase::Ended), id, f.at);
        if (f.gesture == Gesture::Drag && outsideWindow(f.at)) ++_summary.outside;
    }
    if (id == 0 && f.gesture == Gesture::Hold && !outsideWindow(f.from) && chance(80)) {
        _repeatHold = true;
        _repeatAt = f.from;
    }
    f.gesture = Gesture::None;
}

void Monkey::step(uint64_t step) {
    noteScene();
    if (_background) {
        if (step < _foregroundAt) return;
        _background = false;
        if (_hooks.foreground) _hooks.foreground();
        return;
    }
    // Now and then the app goes to the background (about every 20 s); the system cancels
    // the touches that are down first, as a phone does.
    if (chance(1) && below(12) == 0) {
        for (int id = 0; id < kFingers; ++id) {
            Finger& f = _fingers[id];
            if (f.gesture == Gesture::None) continue;
            queue(int(Phase::Cancelled), id, f.at);
            ++_summary.cancels;
            f.gesture = Gesture::None;
        }
        _typing.clear();
        _background = true;
        _foregroundAt = step + 30 + below(150);
        ++_summary.backgrounds;
        if (_hooks.background) _hooks.background();
        return;
    }

    for (int id = 0; id < kFingers; ++id) advance(id);

    if (!_typing.empty()) {
        if (_typeGap > 0) {
            --_typeGap;
        } else if (_fingers[0].gesture == Gesture::None) {
            Finger& f = _fingers[0];
            f = Finger{};
            f.gesture = Gesture::Tap;
            f.from = f.at = _typing.front();
            f.framesTotal = f.framesLeft = 2;
            _typing.erase(_typing.begin());
            _typeGap = 6;
            ++_summary.touches;
            ++_summary.taps;
            queue(int(Phase::Began), 0, f.from);
        }
        return;
    }

    if (_gateAnswer >= 0 && !anyFingerDown() && chance(30)) {
        startTyping();
        if (!_typing.empty()) return;
    }
    if (!anyFingerDown()) {
        if (chance(25)) startGesture(0);
    } else if (below(200) == 0) {
        // Another finger while one is down: the lowest free one, as a device numbers them.
        for (int id = 0; id < kFingers; ++id)
            if (_fingers[id].gesture == Gesture::None) {
                startGesture(id);
                break;
            }
    }
}

void Monkey::finish() {
    for (int id = 0; id < kFingers; ++id) {
        Finger& f = _fingers[id];
        if (f.gesture == Gesture::None) continue;
        queue(int(Phase::Ended), id, f.at);
        f.gesture = Gesture::None;
    }
}

std::string Monkey::summaryLine() const {
    const Summary& s = _summary;
    std::string line = "monkey: " + std::to_string(s.touches) + " touches (" + std::to_string(s.events) +
                       " events): " + std::to_string(s.taps) + " taps, " + std::to_string(s.holds) + " holds, " +
                       std::to_string(s.drags) + " drags, " + std::to_string(s.cancels) + " cancelled, " +
                       std::to_string(s.outside) + " outside the window, " + std::to_string(s.multiFinger) +
                       " with another finger down, " + std::to_string(s.backgrounds) + " trips to the background, " +
                       std::to_string(s.gateAnswers) + " gate answers; screens reached:";
    for (const std::string& scene : s.scenes) line += " " + scene + " (" + std::to_string(s.visits.at(scene)) + ")";
    return line;
}

}  // namespace runner
