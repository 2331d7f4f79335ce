#include "world/DemoLavelScreen.h"

#include "core/GameState.h"

using namespace eng;

Scene* DemoLavelScreen::createScene() {
    Scene* scene = Scene::create();
    if (DemoLavelScreen* layer = DemoLavelScreen::create()) scene->addChild(layer);
    return scene;
}

bool DemoLavelScreen::init() {
    if (!Layer::init()) return false;
    // The map knows it was entered from the title screen.
    FlagForWorld = false;
    return true;
}
