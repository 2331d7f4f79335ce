// The application: the game subclasses it and the platform calls its hooks.
#pragma once

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    /// Before the view is made: the game states the GL context it wants.
    virtual void initGLContextAttrs() {}
    /// The engine is ready to run its first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace eng
