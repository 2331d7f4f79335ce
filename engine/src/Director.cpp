/*
 * Drives the game one frame at a time: mainLoop switches to a requested scene, hands out queued
 * touches, updates the scheduler, runs the frame hooks, advances a fade, draws, and drains the
 * release pool, in that order. replaceScene only stores a request, which takes effect at the start
 * of a later mainLoop, so the running scene is not swapped out beneath a callback. During a fade
 * two scenes are kept, the outgoing one in _fadeOut and the new one in _running.
 */
#include "eng/Director.h"

#include <algorithm>

#include "eng/ActionManager.h"
#include "eng/GLView.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Texture.h"
#include "eng/Trace.h"

namespace eng {

namespace {
Director* g_director = nullptr;
}

// Calling this after reset() builds a new director; peekInstance() gives null instead.
Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::reset() {
    if (!g_director) return;
    Director* d = g_director;
    // End the scenes first, while the scheduler and dispatcher they talk to still exist.
    for (RefPtr<Scene>* s : {&d->_fadeOut, &d->_running}) {
        if (*s) {
            if ((*s)->isRunning()) (*s)->onExit();
            (*s)->cleanup();
            s->reset();
        }
    }
    d->_next.reset();
    d->_touches.clear();
    d->_dispatcher->resetTouches();
    // Drained once while the view still exists, for objects the scenes let go, and again below for
    // what dropping the view leaves in the pool. g_director is cleared only after both, so a
    // destructor that calls getInstance() meets this director and does not create another.
    drainReleasePool();
    d->_view.reset();
    drainReleasePool();
    g_director = nullptr;
    delete d;
}

Director::Director() : _scheduler(std::make_unique<Scheduler>()), _dispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

ActionManager* Director::getActionManager() const { return _scheduler->getActionManager(); }

void Director::setOpenGLView(GLView* view) { _view = RefPtr<GLView>(view); }

// With no view both sizes are 1024 x 768, so the conversions below scale by 1.
Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size(1024, 768); }

Size Director::getWinSizeInPixels() const { return _view ? _view->getFrameSize() : Size(1024, 768); }

Size Director::getVisibleSize() const { return getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return Vec2::ZERO; }

// Flips y, since window points count down from the top and design points count up from the bottom.
// With a 2048 x 1536 frame and a 1024 x 768 design, (100, 36) becomes (50, 750); convertToUI turns
// that back into (100, 36).
Vec2 Director::convertToGL(const Vec2& p) const {
    Size frame = getWinSizeInPixels();
    Size design = getWinSize();
    float sx = frame.width > 0 ? design.width / frame.width : 1.0f;
    float sy = frame.height > 0 ? design.height / frame.height : 1.0f;
    return {p.x * sx, (frame.height - p.y) * sy};
}

Vec2 Director::convertToUI(const Vec2& p) const {
    Size frame = getWinSizeInPixels();
    Size design = getWinSize();
    float sx = design.width > 0 ? frame.width / design.width : 1.0f;
    float sy = design.height > 0 ? frame.height / design.height : 1.0f;
    return {p.x * sx, frame.height - p.y * sy};
}

void Director::runWithScene(Scene* scene) { replaceScene(scene, 0.0f); }

// A null scene is ignored. While no scene runs yet there is nothing to hold, so a later request
// then replaces an earlier one.
void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (!scene) return;
    if (_running && _running->isHeld()) {
        // The screen has asked for its next scene already; that request stands, and the
        // left screen leaves no trace of its own after it.
        return;
    }
    _next = RefPtr<Scene>(scene);
    _nextFade = fadeSeconds;
    if (_running) {
        _running->hold();
        if (_requestObserver) _requestObserver(_running.get(), scene);
    }
}

void Director::purgeCachedData() { TextureCache::getInstance()->removeUnusedTextures(); }

// Opacity of the black cover: it rises to full at the middle of the fade and falls again. For a 1
// s fade, 0.25 s gives 0.5 and so 128, 0.5 s gives 255, and 0.75 s gives 128 again.
uint8_t Director::getFadeOpacity() const {
    if (!_fadeOut || _fadeTotal <= 0.0) return 0;
    double half = _fadeTotal / 2.0;
    double a = _fadeElapsed < half ? _fadeElapsed / half : (_fadeTotal - _fadeElapsed) / half;
    return uint8_t(std::clamp(a, 0.0, 1.0) * 255.0 + 0.5);
}

namespace {
void endScene(RefPtr<Scene>& s) {
    if (!s) return;
    if (s->isRunning()) {
        s->onExitTransitionDidStart();
        s->onExit();
    }
    s->cleanup();
    s.reset();
}
}  // namespace

void Director::applyPendingScene() {
    if (!_next) return;
    endScene(_fadeOut);  // a fade still going on ends at once
    RefPtr<Scene> incoming = _next;
    // Cleared before the scene callbacks below, so a scene requested from onEnter stays pending
    // for the next frame and is not wiped here.
    _next.reset();
    float fade = _nextFade;
    // Fingers on the old scene are forgotten; touches queued for this frame go to the new one.
    _dispatcher->resetTouches();
    if (fade > 0.0f && _running) {
        _fadeOut = _running;  // keeps running under the fade, ends when it is over
        _fadeTotal = fade;
        _fadeElapsed = 0.0;
    } else {
        endScene(_running);
    }
    _running = incoming;
    const char* name = incoming->getGameLayerName();
    trace::event("scene",
                 {{"name", name ? name : ""}, {"transition", fade > 0.0f ? "fade" : "none"}, {"duration", fade}});
    incoming->onEnter();
    // With a fade this call waits until mainLoop has ended the outgoing scene.
    if (!_fadeOut) incoming->onEnterTransitionDidFinish();
}

void Director::queueTouch(EventDispatcher::Phase phase, int id, const Vec2& viewPoint) {
    _touches.push_back({phase, id, viewPoint});
}

void Director::addFrameHook(void* owner, std::function<void(float)> hook) {
    // An owner has at most one hook; adding again replaces it and moves it to the end of the
    // order.
    removeFrameHook(owner);
    _hooks.emplace_back(owner, std::move(hook));
}

void Director::removeFrameHook(void* owner) {
    std::erase_if(_hooks, [&](auto& h) { return h.first == owner; });
}

void Director::mainLoop(float dt) {
    if (_stopped) return;
    applyPendingScene();

    // Input: off while a fade is going on.
    std::vector<QueuedTouch> touches;
    // Touches queued while these are handled wait for the next frame. Those that arrive during a
    // fade are dropped, not kept for later.
    touches.swap(_touches);
    if (!_fadeOut) {
        for (auto& t : touches) _dispatcher->dispatchTouch(t.phase, t.id, t.point, _running.get());
    }

    _scheduler->update(dt);
    for (size_t i = 0; i < _hooks.size(); ++i) {
        // Called through a copy, because the hook may add or remove hooks and so move or destroy
        // the stored one while it runs.
        auto hook = _hooks[i].second;
        hook(dt);
    }

    if (_fadeOut) {
        _fadeElapsed += dt;
        // The small margin ends the fade on the intended frame even when the summed steps round to
        // just under the total.
        if (_fadeElapsed + 1e-7 >= _fadeTotal) {
            endScene(_fadeOut);
            if (_running) _running->onEnterTransitionDidFinish();
        }
    }

    if (_renderer) drawScene();
    ++_frames;
    _time += dt;
    drainReleasePool();
}

void Director::drawScene() {
    if (!_renderer) return;
    _renderer->beginFrame(Color4B{0, 0, 0, 255});
    // First half of a fade shows the outgoing scene, the second half the incoming one.
    Scene* shown = _running.get();
    // The swap falls where the cover is fully black, so it is not seen.
    if (_fadeOut && _fadeElapsed < _fadeTotal / 2.0) shown = _fadeOut.get();
    if (shown) _renderer->drawNodeTree(shown, AffineTransform::identity());
    uint8_t fade = getFadeOpacity();
    if (fade > 0) {
        Size s = getWinSize();
        _renderer->drawSolid(Rect(0, 0, s.width, s.height), AffineTransform::identity(), Color4B{0, 0, 0, fade});
    }
    if (_overlay) _overlay(*_renderer);
    _renderer->endFrame();
}

}  // namespace eng
