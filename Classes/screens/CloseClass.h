// The close control: the way out of a mini-game. A half-transparent close button sits in
// the top-right corner; a tap does not leave the game. The child has to drag the button
// across the top of the screen onto its target copy in the top-left corner; dropping it
// there leaves for the screen the game was entered from, releasing it anywhere else snaps
// it back. Every mini-game adds one on top of its own layer and keeps a pointer to it in
// its close-control global; when the game is won it scales the control to 0, and a
// control scaled to 0 no longer reacts.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include "core/DragHelper.h"

class CloseClass : public eng::Layer {
public:
    ENG_CREATE_FUNC(CloseClass)
    bool init() override;
    const char* getClassName() const override { return "CloseClass"; }

    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);
    /// A cancelled touch never leaves the game: the control snaps back.
    void onTouchesCancelled(eng::Touch* touch);

    /// Creates a close control, adds it to `layer` at `z` and points the game's close-control
    /// global at it; the control clears that global again when it leaves the running scene.
    static CloseClass* addTo(eng::Node* layer, CloseClass*& global, int z);

    /// The screen a game goes back to, by the game the world map opened (WhichGameMiniGame).
    static eng::Scene* returnScene(int game);
    /// Sounds a game keeps outside the effect list, stopped before it is left.
    static void stopGameSounds(int game, eng::Node* gameLayer);

    void onExit() override;

    bool isDragging() const { return _drag.active(); }
    eng::Sprite* getCloseButton() const { return _button; }
    eng::Sprite* getTarget() const { return _target; }
    eng::Sprite* getArrow() const { return _arrow; }
    eng::Sprite* getDim() const { return _dim; }

private:
    CloseClass() = default;
    /// Where the button rests, and the ends of the range it can be dragged in (x).
    float homeX() const;
    float targetX() const;
    bool hidden() const;
    void showDragging(bool on);
    void snapBack();
    void leaveGame();

    float sx = 1.0f, sy = 1.0f;
    eng::Sprite* _dim = nullptr;
    eng::Sprite* _arrow = nullptr;
    eng::Sprite* _target = nullptr;
    eng::Sprite* _button = nullptr;
    frame::Drag _drag;               // the button, held by the finger that grabbed it
    bool _left = false;              // the way out is taken once
    CloseClass** _global = nullptr;  // the game's global that points here
};
