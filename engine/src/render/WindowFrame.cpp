/*
 * Draws into an in-memory PixmanRenderer frame kept at the window's size, then shows the result by
 * converting its pixels into the window's SDL surface. Drawing calls pass through frame(), which
 * first hands over the current blend and rectangle-copy settings. beginFrame() adopts a new window
 * size, and endFrame() finishes the frame, takes over its statistics and puts it on screen.
 */
#include "render/WindowFrame.h"

#include "eng/Log.h"

namespace eng {

std::unique_ptr<WindowFrame> WindowFrame::create(SDL_Window* window) {
    if (!window) return nullptr;
    std::unique_ptr<WindowFrame> out(new WindowFrame(window));
    if (!out->followWindow()) {
        log("renderer: no software frame for the window");
        return nullptr;
    }
    log("renderer: software frame shown in the window");
    return out;
}

// The handle must really be an SDL_Window*, as the cast checks nothing.
std::unique_ptr<Renderer> Renderer::createSoftwareForWindow(void* windowHandle) {
    return WindowFrame::create(static_cast<SDL_Window*>(windowHandle));
}

// Returns whether there is a frame to draw into, not whether it matches the window. With a zero
// window size or a failed allocation the old frame stays in use, so false can only come before the
// first success, which is what create() tests.
bool WindowFrame::followWindow() {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return _frame != nullptr;
    if (_frame && _frame->getPixelWidth() == w && _frame->getPixelHeight() == h) return true;
    auto frame = PixmanRenderer::create(w, h, PixmanRenderer::Mapping::FollowView);
    if (!frame) return _frame != nullptr;
    _frame = std::move(frame);
    return true;
}

PixmanRenderer* WindowFrame::frame() {
    _frame->setBlend(getBlend());
    _frame->setRectCopiesEnabled(isRectCopiesEnabled());
    return _frame.get();
}

// The size is followed first, because replacing _frame later would drop what was already drawn.
void WindowFrame::beginFrame(const Color4B& clear) {
    followWindow();
    setBlend(Blend::Normal);
    _stats = {};
    frame()->beginFrame(clear);
}

void WindowFrame::drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                              uint8_t opacity, bool flipX, bool flipY) {
    frame()->drawTexture(tex, rect, transform, color, opacity, flipX, flipY);
}

void WindowFrame::drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) {
    frame()->drawSolid(rect, transform, color);
}

void WindowFrame::drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) {
    frame()->drawTriangles(tex, vertices, transform);
}

void WindowFrame::endFrame() {
    _frame->endFrame();
    _stats = _frame->getStats();
    FrameView view;
    if (!_frame->peekFrame(view)) return;
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    if (!surface) return;
    // The window's surface may lag a resize by a frame: only the part both have is copied.
    const int w = std::min(view.width, surface->w), h = std::min(view.height, surface->h);
    // A 800x600 frame on a 640x480 surface copies the top-left 640x480; the separate strides keep
    // the rows aligned.
    if (w <= 0 || h <= 0) return;
    // The frame is premultiplied, and opaque where the game draws its background; SDL
    // turns its B, G, R, A into whatever order the window's surface keeps.
    if (SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, view.pixels, view.stride, surface->format->format,
                      surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(_window);
}

bool WindowFrame::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    return _frame->readPixels(rgba, width, height);
}

Color4B WindowFrame::readPixel(int x, int y) { return _frame->readPixel(x, y); }

bool WindowFrame::peekFrame(FrameView& out) { return _frame->peekFrame(out); }

void WindowFrame::addCommand(CustomCommand* command) { frame()->addCommand(command); }

void WindowFrame::addCustomCommand(const std::function<void()>& command) { frame()->addCustomCommand(command); }

}  // namespace eng
