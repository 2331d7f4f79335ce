// The renderer: draws textured quads with a full affine transform, opacity and colour in
// drawing order, into a frame the size of the view (or into a render target).
//
// Transforms are in design points, y up. The renderer maps them to its pixels with the
// view's design-to-pixel scale and flips y: x_px = x * scaleX, y_px = height - y * scaleY
// (pixel rows counted from the top). A quad that stays upright and unskewed after the
// transform (a negative scale is a flip) goes to the backend as a rectangle copy, snapped
// to whole pixels; anything rotated or skewed goes as one turned quad: the software frame
// fills it span by span through its inverse map, SDL's renderers draw it as two textured
// triangles. Drawing blends with straight alpha; opacity and colour multiply the picture.
//
// Drawing is immediate: each call is in the backend's queue when it returns, so a custom
// command runs at its place in the drawing order and sees everything drawn before it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Texture2D;
class Node;

/// Work run at its place in the drawing order (reading a pixel back while drawing). A
/// node that queues one every frame keeps one of these and passes it to addCommand.
struct CustomCommand {
    std::function<void()> func;
    void init(std::function<void()> f) { func = std::move(f); }
};

class Renderer {
public:
    /// A software renderer drawing into an off-screen frame of the given pixel size
    /// (null when the size is not positive or too big). Works without a window. It
    /// composites with pixman and samples pictures as their scale mode says.
    static std::unique_ptr<Renderer> createSoftware(int widthPx, int heightPx);
    /// SDL's own software renderer on an off-screen frame: the reference the compositing
    /// one is checked and measured against (nearest sampling only).
    static std::unique_ptr<Renderer> createSdlSoftware(int widthPx, int heightPx);
    /// A renderer drawing into the view's window: accelerated with vsync where available,
    /// else software (null when there is no window).
    static std::unique_ptr<Renderer> createForWindow(void* windowHandle);
    /// The software renderer's frame shown in the view's window: the window shows the same
    /// pictures as screenshots (null when there is no window). The window's renderer in a
    /// web page.
    static std::unique_ptr<Renderer> createSoftwareForWindow(void* windowHandle);
    virtual ~Renderer() = default;

    /// Starts a frame: clears to `clear`.
    virtual void beginFrame(const Color4B& clear) = 0;
    /// Draws `rect` (texture pixels, top-left origin) of `tex` as a quad of the rect's size
    /// in a node's space, placed by `transform` (node space to design points).
    virtual void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                             uint8_t opacity, bool flipX, bool flipY) = 0;
    /// Fills a rectangle of a node's space with one colour (blended by its alpha).
    virtual void drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) = 0;
    /// Draws arbitrary textured triangles (x, y in a node's space; u, v in 0..1).
    struct Vertex {
        float x, y, u, v;
        Color4B color;
    };
    /// Every three vertices make a triangle; the vertex colours multiply the texture (a
    /// null texture fills with the colours).
    virtual void drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices,
                               const AffineTransform& transform) = 0;
    /// Ends the frame (shows it on a window).
    virtual void endFrame() = 0;
    /// Reads the current frame's pixels (RGBA8, top row first).
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    /// Writes the current frame (as readPixels gives it) as a PNG file, whole or not at all
    /// (eng/FileWrite.h); false, with the reason in `error` when one is given, when it cannot.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);

    /// The frame's own memory, for readers that convert it themselves (the video recorder):
    /// 32-bit pixels, B, G, R, A in memory order, premultiplied, top row first.
    struct FrameView {
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
    };
    /// False when the frame is not in memory in that form (a window, SDL's renderer).
    virtual bool peekFrame(FrameView&) { return false; }

    /// One pixel of the current frame, in GL pixel coordinates (origin bottom left);
    /// transparent black outside the frame.
    virtual Color4B readPixel(int x, int y);
    /// Runs a command at this point of the drawing order.
    virtual void addCommand(CustomCommand* command);
    virtual void addCustomCommand(const std::function<void()>& command);
    /// Makes sure everything drawn so far is in the frame.
    virtual void render() {}

    /// Frame size in pixels.
    virtual int getPixelWidth() const { return 0; }
    virtual int getPixelHeight() const { return 0; }
    /// Pixels per design point on each axis.
    virtual Vec2 getPixelScale() const { return {1.0f, 1.0f}; }

    /// How what is drawn next combines with the frame: normal (straight alpha) or additive
    /// (colour times alpha added, as glowing particles use). beginFrame sets normal.
    enum class Blend { Normal, Additive };
    void setBlend(Blend b) { _blend = b; }
    Blend getBlend() const { return _blend; }

    /// Copies upright quads as rectangles (on by default); off sends every quad as
    /// triangles (used to compare the two paths).
    void setRectCopiesEnabled(bool on) { _rectCopies = on; }
    bool isRectCopiesEnabled() const { return _rectCopies; }

    /// What the current frame sent to the backend (cleared by beginFrame).
    struct Stats {
        uint32_t rectCopies = 0;  ///< quads copied as rectangles
        uint32_t triangles = 0;   ///< triangles drawn (quads count two)
        uint32_t fills = 0;       ///< solid rectangles
        uint32_t culled = 0;      ///< quads skipped as wholly outside the frame
    };
    const Stats& getStats() const { return _stats; }

    /// Draws a whole node tree (used by the director and by screenshots).
    void drawNodeTree(Node* root, const AffineTransform& base);

protected:
    bool _rectCopies = true;
    Blend _blend = Blend::Normal;
    Stats _stats;
};

}  // namespace eng
