// The software renderer on pixman (engine-internal): every headless frame, screenshot,
// video frame and render target (the pixel hit test's 1 x 1 target included) is drawn here.
//
// The frame is 32-bit premultiplied pixels (B, G, R, A in memory). A picture is converted
// once to premultiplied pixels the first time any of these renderers draws it, and that
// copy is shared by all of them (PixmanPictures.h).
//
// A quad is one affine map from the picture's texels to frame pixels:
//  - upright (no turn, no skew): snapped to whole pixels as a rectangle copy; at its own size
//    a plain copy, else scaled onto the snapped box (edge texels padded outwards)
//    (PixmanUpright.cpp);
//  - anything else: filled span by span through the inverse map (AffineFill.h), each row
//    only over the pixels the quad covers, the picture's outside transparent
//    (PixmanTurned.cpp).
// Both keep copies of a part drawn at another size (PixmanCopies.cpp). Triangles that make a
// quad go the same way; other triangles go through pixman's rasteriser (PixmanTriangles.cpp).
// Sampling follows the texture's scale mode (nearest or bilinear). Opacity is a solid mask;
// a colour tint is a component-alpha mask, drawn in two steps so the tint colours the picture
// without making it see-through: the frame is first cut by the picture's coverage, then the
// tinted picture is added. Additive blending adds the tinted picture. The frame is read back
// straight or as its own memory (PixmanReadBack.cpp).
#pragma once

#include <pixman.h>

#include <memory>
#include <vector>

#include "eng/Renderer.h"
#include "render/AffineFill.h"

namespace eng {

class PixmanRenderer final : public Renderer {
public:
    /// One drawn part of a picture, with the scaled copy of it kept while it is drawn
    /// upright at one steady other size (defined with the pictures).
    struct Part;

    /// How design points become pixels.
    enum class Mapping {
        FollowView,     ///< the design area of the running view covers the whole frame
        PixelPerPoint,  ///< 1 point = 1 pixel, GL origin at the bottom-left pixel
    };

    /// A frame of the given size, transparent black; null when the size is out of range.
    static std::unique_ptr<PixmanRenderer> create(int widthPx, int heightPx, Mapping mapping);
    ~PixmanRenderer() override;

    void beginFrame(const Color4B& clear) override;
    void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                     uint8_t opacity, bool flipX, bool flipY) override;
    void drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) override;
    void drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) override;
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Color4B readPixel(int x, int y) override;
    bool peekFrame(FrameView& out) override;
    int getPixelWidth() const override { return _w; }
    int getPixelHeight() const override { return _h; }
    Vec2 getPixelScale() const override { return {_sx, _sy}; }

private:
    PixmanRenderer() = default;
    void updateMapping();
    AffineTransform toPixels(const AffineTransform& t) const;

    /// Texel-to-pixel map of a quad: px = a u + c v + tx, py = b u + d v + ty (u, v in texels
    /// of the part drawn, top-left origin; pixels top-left origin).
    struct Map {
        double a, b, c, d, tx, ty;
    };
    /// Draws `part` (sw x sh texels of `tex`) through `m`, tinted and faded.
    void paint(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color, uint8_t opacity);
    /// paint for a quad that is neither turned nor skewed: a rectangle copy.
    void paintUpright(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color, uint8_t opacity);
    /// paint for a turned or skewed quad: filled through the inverse map.
    void paintTurned(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color, uint8_t opacity);
    /// Composites `src` over the box, with the opacity and tint masks the colour asks for.
    void composite(pixman_image_t* src, int x, int y, int w, int h, int srcX, int srcY, const Color3B& color,
                   uint8_t opacity, bool cover);
    /// Does the clear beginFrame asked for, unless the first thing drawn is an opaque copy
    /// over the whole frame (box L, T, R, B) that hides it anyway.
    void settleClear(long L, long T, long R, long B, bool covers);
    /// Clips a box to the frame; false (and counted as culled) when nothing is left.
    bool clipBox(long& L, long& T, long& R, long& B);
    /// Two triangles of a textured batch that make one quad with the picture mapped on it
    /// affinely and one colour all over: drawn as one picture. False when they do not.
    bool drawQuad(Texture2D* tex, const Vertex* six, const AffineTransform& p);
    /// The part scaled to dw x dh pixels (mirrored as asked), made once and kept while the
    /// size holds; null once the part's drawn size has changed too often or is too large.
    pixman_image_t* scaledCopy(Part* part, int sw, int sh, long dw, long dh, bool mirrorX, bool mirrorY,
                               pixman_filter_t filter);
    /// The part at dw x dh pixels in a transparent frame one texel wide, for turned
    /// pictures sampled bilinearly (made once, kept while the size holds; false as above).
    bool framedCopy(Part* part, int sw, int sh, long dw, long dh, affine::Source& out);
    /// One triangle (the rare case: not half of a quad), through pixman's rasteriser.
    void drawTriangle(Texture2D* tex, const Vertex* three, const AffineTransform& p);

    std::vector<uint32_t> _bits;
    affine::Scratch _scratch;  // the turned-picture fill's row buffer
    pixman_image_t* _frame = nullptr;
    pixman_image_t* _solid = nullptr;  // 1 x 1, repeated: a colour source
    pixman_image_t* _mask = nullptr;   // 1 x 1, repeated: opacity
    pixman_image_t* _tint = nullptr;   // 1 x 1, repeated, component alpha: tint times opacity
    pixman_image_t* _unit = nullptr;   // 1 x 1 opaque white, not repeated: a turned solid's shape
    uint32_t _clearPx = 0;
    bool _clearPending = false;
    uint32_t _solidPx = 0, _maskPx = 0, _tintPx = 0, _unitPx = 0xffffffffu;
    Mapping _mapping = Mapping::FollowView;
    int _w = 0, _h = 0;
    float _sx = 1.0f, _sy = 1.0f;
};

}  // namespace eng
