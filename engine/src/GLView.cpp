/*
 * Makes the view that the game draws to, either backed by an SDL window or headless, and keeps the
 * scale from design units to frame pixels. create tries a window first and falls back to a
 * headless view, so its callers get a view either way. A windowed view is a headless one with a
 * window attached, which it owns and destroys.
 */
#include "eng/GLView.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "WindowSystem.h"
#include "eng/Log.h"

namespace eng {

namespace {
GLContextAttrs g_attrs;

// A variable that is set but empty counts as no display.
bool displayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // a web page always has its canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
const GLContextAttrs& GLView::getGLContextAttrs() { return g_attrs; }

GLView* GLView::create(const std::string& title) {
    if (displayAvailable())
        if (GLView* v = createWindowed(title, Size(1024, 768))) return v;
    GLView* v = createHeadless(Size(1024, 768));
    v->_title = title;
    return v;
}

GLView* GLView::createHeadless(const Size& framePixels) {
    auto* v = new GLView();
    v->_frame = framePixels;
    v->_design = framePixels;
    v->updateScale();
    // The caller gets an autoreleased view and must retain it to keep it past the next drain of
    // the pool.
    v->autorelease();
    return v;
}

// Returns null when no window can be had; create then carries on headless.
GLView* GLView::createWindowed(const std::string& title, const Size& framePixels) {
    if (!displayAvailable()) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logAt(LogLevel::Warning, "window: no video (%s), running headless", SDL_GetError());
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // A page's window is its canvas at the page's own size in CSS pixels: the software frame
    // is drawn at that size and the browser shows it on the screen's pixels.
    const Uint32 flags = SDL_WINDOW_RESIZABLE;
#else
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     int(framePixels.width), int(framePixels.height), flags);
    if (!w) {
        logAt(LogLevel::Warning, "window: cannot open (%s), running headless", SDL_GetError());
        return nullptr;
    }
    // A view like a headless one, that shows in the window.
    GLView* v = createHeadless(framePixels);
    v->_window = w;
    v->_title = title;
    return v;
}

GLView::~GLView() {
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
}

void GLView::setFrameSize(const Size& s) {
    _frame = s;
    updateScale();
}

// A width or height that is not positive leaves the old design size in place. The policy has no
// effect here.
void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (w <= 0 || h <= 0) return;
    _design = Size(w, h);
    updateScale();
}

// Each axis has its own scale, so differing proportions stretch the picture: a 2048 x 768 frame
// with a 1024 x 768 design gives 2 across and 1 down. Must run after each change of _frame or
// _design.
void GLView::updateScale() {
    _scaleX = _design.width > 0 ? _frame.width / _design.width : 1.0f;
    _scaleY = _design.height > 0 ? _frame.height / _design.height : 1.0f;
}

void GLView::setFullscreen(bool on) {
    if (!_window || on == _fullscreen) return;
    auto* w = static_cast<SDL_Window*>(_window);
    // Where the window system does not manage full screen itself, it is imitated with a borderless
    // window laid over the display's bounds.
    if (on && !window_system::managesFullscreen(w)) {
        SDL_Rect bounds;
        // SDL gives a negative index when it cannot tell the display; the first one is used then.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &bounds) != 0) {
            logAt(LogLevel::Warning, "window: no full screen (%s)", SDL_GetError());
            return;
        }
        // Position and size are saved before the window is changed, as leaving full screen
        // restores them.
        SDL_GetWindowPosition(w, &_restoreX, &_restoreY);
        SDL_GetWindowSize(w, &_restoreW, &_restoreH);
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, bounds.x, bounds.y);
        SDL_SetWindowSize(w, bounds.w, bounds.h);
        SDL_RaiseWindow(w);
        _ownFullscreen = true;
    } else if (!on && _ownFullscreen) {
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, _restoreW, _restoreH);
        SDL_SetWindowPosition(w, _restoreX, _restoreY);
        _ownFullscreen = false;
    } else {
        SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    _fullscreen = on;
}

}  // namespace eng
