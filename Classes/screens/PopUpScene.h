// The parents' gate: a small sum or product to type on a keypad before the parents'
// corner opens. A right answer closes the gate and tells the title screen to open the
// corner; a wrong one shakes the gate and clears the entry; the close button dismisses it.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

namespace eng {
class Label;
}

class PopUpScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(PopUpScene)
    bool init() override;
    /// Leaving the scene closes it: the title screen must not stay locked behind it.
    void onExit() override;
    const char* getClassName() const override { return "PopUpScene"; }

    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    int getAnswer() const { return _answer; }
    int getOperandA() const { return _a; }
    int getOperandB() const { return _b; }
    bool isMultiplication() const { return _operator == 2; }
    eng::Sprite* getKey(int k) const { return (k >= 1 && k <= 12) ? _keys[k - 1] : nullptr; }
    eng::Sprite* getCloseButton() const { return _close; }

private:
    PopUpScene() = default;
    void pressAnimation(eng::Sprite* key);
    void clearEntry();

    float sx = 1.0f, sy = 1.0f;
    int _a = 0, _b = 0, _operator = 1, _answer = 0;
    int _digits[2] = {0, 0};
    int _digitCount = 0;
    eng::Label* _labelA = nullptr;
    eng::Label* _labelOperator = nullptr;
    eng::Label* _labelB = nullptr;
    eng::Label* _entry = nullptr;
    eng::Sprite* _keys[12] = {};
    eng::Sprite* _close = nullptr;
};
