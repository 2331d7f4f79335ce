// RenderTexture: an off-screen picture of w x h pixels that node trees are drawn into.
//
// It has its own software frame, so it works without a window and never touches the
// frame the director is drawing. Inside it 1 design point is 1 pixel and the GL origin is
// its bottom-left pixel; a node is drawn with its own transform only (not its parents').
//
//   RenderTexture* rt = RenderTexture::create(1, 1);   // keep it: rt->retain()
//   rt->beginWithClear(0, 0, 0, 0);
//   rt->drawNode(node);                                // or node->visit(rt->getRenderer(), ...)
//   rt->end();
//   Color4B c = rt->readPixel(0, 0);
//
// A node can also read a pixel while it is being drawn, at its place in the drawing
// order: in draw(renderer, ...) it passes a CustomCommand to renderer->addCommand(), whose
// function calls renderer->readPixel(x, y). Everything queued has run when end() returns.
// Once made, drawing the same nodes again and reading pixels back allocates nothing.
//
// As a node it shows its picture like a sprite (content size w x h, anchored at its centre).
#pragma once

#include <memory>
#include <string>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

class Renderer;
class PixmanRenderer;

class RenderTexture : public Node {
public:
    /// A target of the given pixel size, cleared to transparent black; null when the size
    /// is not positive or too big.
    static RenderTexture* create(int widthPx, int heightPx);
    ~RenderTexture() override;
    const char* getTypeName() const override { return "RenderTexture"; }

    /// Starts drawing into the target, clearing it first (components 0..1).
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(const Color4B& color);
    /// Starts drawing into the target over what it holds.
    void begin();
    /// Draws a node tree into the target with the node's own transform.
    void drawNode(Node* node);
    /// The renderer that draws into the target (for Node::visit and custom commands).
    Renderer* getRenderer() const;
    /// Ends drawing: every draw and command queued since begin has run.
    void end();
    bool isDrawing() const { return _drawing; }

    int getPixelsWide() const { return _w; }
    int getPixelsHigh() const { return _h; }
    /// One pixel, GL pixel coordinates (origin bottom left); transparent black outside.
    Color4B readPixel(int x, int y) const;
    /// The target's picture as a texture, brought up to date with what was drawn.
    Texture2D* getTexture();
    /// Writes the picture as a PNG file.
    bool saveToFile(const std::string& path);

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    RenderTexture();
    bool initWithSize(int widthPx, int heightPx);

private:
    std::unique_ptr<PixmanRenderer> _target;
    RefPtr<Texture2D> _texture;
    int _w = 0, _h = 0;
    bool _drawing = false;
    bool _textureStale = true;
};

}  // namespace eng
