// The application delegate: starts the game when the engine is ready and follows the
// application into the background and back.
#pragma once

#include <eng/Application.h>

class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
