// The director: runs the frame loop, owns the running scene, the scheduler, the action
// manager and the touch dispatcher, and converts view coordinates to GL coordinates.
//
// One frame (mainLoop): apply a pending scene change, deliver queued input, run the
// scheduler (updates, timers, actions), draw (when a renderer is attached), then drain the
// release pool. Replacing a scene takes effect at the start of the next frame; with a fade
// of d seconds the incoming scene starts at once under the fade, the picture goes to black
// over d/2 and back over d/2, input is off until the fade ends, and the outgoing scene
// ends then.
//
// Leaving is final: from the moment a running scene asks for the next one, it is held
// (Node::hold): its actions stop there (a clip that an action plays stops with it), and none
// of its timers, updates or touch listeners runs again, so nothing it scheduled can play a
// sound, start a sequence or ask for a scene of its own. It is still drawn, standing still,
// under the first half of the fade and ends with the fade. A scene that has asked for the next one asks nothing more:
// later requests of the same scene are refused, so one screen changes scene once. The incoming scene runs as usual.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/Ref.h"
#include "eng/Touch.h"
#include "eng/Types.h"

namespace eng {

class GLView;
class Scene;
class Scheduler;
class ActionManager;
class Renderer;

class Director {
public:
    static Director* getInstance();
    /// The director if it exists, else null (never creates it).
    static Director* peekInstance();
    /// Tears everything down (tests call it between cases).
    static void reset();

    GLView* getOpenGLView() const { return _view.get(); }
    void setOpenGLView(GLView* view);
    /// Design size (the window size in points after the design resolution is set).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    void setAnimationInterval(double seconds) { _interval = seconds; }
    double getAnimationInterval() const { return _interval; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }

    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame; fade > 0 fades through black.
    /// The running scene is held from now on; a second request while it is held is refused
    /// (the first one stands).
    void replaceScene(Scene* scene, float fadeSeconds = 0.0f);
    /// Called whenever a running scene's request for the next one is accepted, after the
    /// running scene was held (tools and tests that watch scene changes); null for none.
    using SceneRequestObserver = std::function<void(Scene* outgoing, Scene* incoming)>;
    void setSceneRequestObserver(SceneRequestObserver observer) { _requestObserver = std::move(observer); }
    Scene* getRunningScene() const { return _running.get(); }
    /// True while a fade between scenes is going on.
    bool isInTransition() const { return _fadeOut != nullptr; }
    /// Black-overlay opacity of the fade now (0..255).
    uint8_t getFadeOpacity() const;

    /// Drops the data the engine keeps only to be faster next time: the textures that no
    /// node holds any more.
    void purgeCachedData();

    /// Stops / restarts the frame loop (the application going to the background).
    void stopAnimation() { _stopped = true; }
    void startAnimation() { _stopped = false; }
    bool isAnimationStopped() const { return _stopped; }

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const { return _dispatcher.get(); }

    /// Queues one finger's event (view coordinates) for the next frame.
    void queueTouch(EventDispatcher::Phase phase, int id, const Vec2& viewPoint);

    /// Runs one frame of dt seconds (does nothing while the loop is stopped).
    void mainLoop(float dt);
    /// Frames run and game time since start.
    uint64_t getTotalFrames() const { return _frames; }
    double getTotalTime() const { return _time; }
    /// Where frames are drawn (null: frames are not drawn).
    void setRenderer(Renderer* r) { _renderer = r; }
    Renderer* getRenderer() const { return _renderer; }
    /// Draws the running scene (and the fade) with the attached renderer, now.
    void drawScene();
    /// Drawn over each frame drawScene draws, after the scene and the fade and before the
    /// frame is shown, with the renderer that draws it: what the program around the game
    /// shows on top (a pointer's marker). Empty: nothing.
    void setOverlay(std::function<void(Renderer&)> overlay) { _overlay = std::move(overlay); }
    /// Engine services that advance with the frame (the audio clock) register here; they
    /// run after the scheduler.
    void addFrameHook(void* owner, std::function<void(float)> hook);
    void removeFrameHook(void* owner);

private:
    Director();
    ~Director();
    void applyPendingScene();

    RefPtr<GLView> _view;
    RefPtr<Scene> _running;
    RefPtr<Scene> _next;
    float _nextFade = 0.0f;
    RefPtr<Scene> _fadeOut;  // outgoing scene during a fade
    double _fadeTotal = 0.0, _fadeElapsed = 0.0;
    double _interval = 1.0 / 60.0;
    bool _displayStats = false;
    bool _stopped = false;
    uint64_t _frames = 0;
    double _time = 0.0;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<EventDispatcher> _dispatcher;
    Renderer* _renderer = nullptr;
    struct QueuedTouch {
        EventDispatcher::Phase phase;
        int id;
        Vec2 point;
    };
    std::vector<QueuedTouch> _touches;
    std::vector<std::pair<void*, std::function<void(float)>>> _hooks;
    std::function<void(Renderer&)> _overlay;
    SceneRequestObserver _requestObserver;
};

}  // namespace eng
