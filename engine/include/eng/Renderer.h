// The renderer: draws textured quads with a full affine transform, opacity and colour in
// drawing order, into a frame the size of the view (or into a render target).
//
// Upright, unskewed quads go to the backend as rectangle copies; anything rotated or
// skewed goes as two textured triangles. The design-to-pixel scale of the view is applied
// on top of every transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Texture2D;
class Node;

class Renderer {
public:
    /// A software renderer drawing into an off-screen frame of the given pixel size.
    static std::unique_ptr<Renderer> createSoftware(int widthPx, int heightPx);
    /// A renderer drawing into the view's window (null when the view is headless).
    static std::unique_ptr<Renderer> createForWindow(void* windowHandle);
    virtual ~Renderer() = default;

    /// Starts a frame: clears to `clear`.
    virtual void beginFrame(const Color4B& clear) = 0;
    /// Draws `rect` (texture pixels, top-left origin) of `tex` as a quad of the rect's size
    /// in a node's space, placed by `transform` (node space to design points).
    virtual void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform,
                             const Color3B& color, uint8_t opacity, bool flipX, bool flipY) = 0;
    /// Fills a rectangle of a node's space with one colour.
    virtual void drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) = 0;
    /// Draws arbitrary textured triangles (x, y in a node's space; u, v in 0..1).
    struct Vertex {
        float x, y, u, v;
        Color4B color;
    };
    virtual void drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) = 0;
    /// Ends the frame (shows it on a window).
    virtual void endFrame() = 0;
    /// Reads the current frame's pixels (RGBA8, top row first).
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    /// Writes the current frame as a PNG file.
    virtual bool saveScreenshot(const std::string& path) = 0;

    /// Draws a whole node tree (used by the director and by screenshots).
    void drawNodeTree(Node* root, const AffineTransform& base);
};

}  // namespace eng
