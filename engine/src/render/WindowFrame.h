// The software frame shown in a window (engine-internal): every frame is drawn by the
// pixman renderer into memory, then copied into the window's own surface and shown. The
// window then shows exactly the pictures that screenshots and headless frames give. This
// is the window's renderer where no accelerated one is worth having (a web page's
// canvas), and can be asked for anywhere through Renderer::createSoftwareForWindow.
//
// The frame follows the window: when the window's size changes, the next frame is drawn at
// the new size.
#pragma once

#include <SDL.h>

#include <memory>

#include "render/PixmanRenderer.h"

namespace eng {

class WindowFrame final : public Renderer {
public:
    /// Null when there is no window or no surface for it.
    static std::unique_ptr<WindowFrame> create(SDL_Window* window);

    void beginFrame(const Color4B& clear) override;
    void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                     uint8_t opacity, bool flipX, bool flipY) override;
    void drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) override;
    void drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) override;
    /// Copies the frame into the window's surface and shows it.
    void endFrame() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Color4B readPixel(int x, int y) override;
    bool peekFrame(FrameView& out) override;
    void addCommand(CustomCommand* command) override;
    void addCustomCommand(const std::function<void()>& command) override;
    int getPixelWidth() const override { return _frame ? _frame->getPixelWidth() : 0; }
    int getPixelHeight() const override { return _frame ? _frame->getPixelHeight() : 0; }
    Vec2 getPixelScale() const override { return _frame ? _frame->getPixelScale() : Vec2{1.0f, 1.0f}; }

private:
    explicit WindowFrame(SDL_Window* window) : _window(window) {}
    /// The frame at the window's current size (made anew when it changed); false when the
    /// window has no usable size.
    bool followWindow();
    /// The blending and copy settings the tree walk set on this renderer, passed on.
    PixmanRenderer* frame();

    SDL_Window* _window;
    std::unique_ptr<PixmanRenderer> _frame;
};

}  // namespace eng
