// Scenes that follow the application into the background and back.
//
// When the host sends the application to the background (a phone call, the home key) the
// application delegate stops the frame loop and tells the running scene's game layer, if
// that layer implements this interface; and again when the application comes back. A
// game uses it for what must not wait for the next frame: the scooter ride, for one, stops
// riding and its engine sound at once and forgets the fingers that were down.
#pragma once

namespace eng {
class Scene;
}

class BackgroundAware {
public:
    virtual ~BackgroundAware() = default;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

namespace lifecycle {
/// The running scene's game layers that implement BackgroundAware are told.
void enterBackground(eng::Scene* scene);
void enterForeground(eng::Scene* scene);
}  // namespace lifecycle
