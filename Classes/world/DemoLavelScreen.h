// The world map: the long scrolling hub where the mascot rides and the games open.
#pragma once

#include <eng/Layer.h>

class DemoLavelScreen : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(DemoLavelScreen)
    bool init() override;
    const char* getClassName() const override { return "DemoLavelScreen"; }

private:
    DemoLavelScreen() = default;
};
