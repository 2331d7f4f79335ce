/*
 * Draws textures and solid rectangles into a frame in memory through pixman. A draw takes its node
 * transform to frame pixels, where y runs down, then goes one of two ways: upright quads become
 * pixel rectangles, turned ones are filled through the inverse of their map. The clear colour from
 * beginFrame is held back, so composite and drawSolid settle it before they write pixels. Colour,
 * opacity and tint reach pixman through one-pixel images whose pixel is rewritten just before use,
 * which makes them state shared by all draws of a renderer.
 */
#include "render/PixmanRenderer.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"
#include "eng/Texture.h"
#include "render/PixelMapping.h"
#include "render/PixmanMaps.h"
#include "render/PixmanPictures.h"
#include "render/PremultipliedPixels.h"

namespace eng {

using render::finite;
using render::kUprightSlack;
using render::mul255;
using render::Picture;
using render::pictureOf;
using render::premultiply;
using render::snapEdge;
using render::sourceTransform;

namespace {

/// Largest frame (pixels per side).
constexpr int kMaxFrameSide = 16384;

// The image keeps the pointer, so writing *px later changes what it paints, and px has to outlive
// it. Repeating spreads the pixel over a rectangle of any size; without it everything outside the
// one pixel is transparent, which is what gives the unit square its shape.
pixman_image_t* onePixel(uint32_t* px, bool repeat) {
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, px, 4);
    if (img && repeat) pixman_image_set_repeat(img, PIXMAN_REPEAT_NORMAL);
    return img;
}

}  // namespace

// --- making and ending -------------------------------------------------------------------------

std::unique_ptr<PixmanRenderer> PixmanRenderer::create(int widthPx, int heightPx, Mapping mapping) {
    // The upper limit also keeps the row size in range: 16384 pixels are 65536 bytes a row.
    if (widthPx <= 0 || heightPx <= 0 || widthPx > kMaxFrameSide || heightPx > kMaxFrameSide) {
        logAt(LogLevel::Warning, "renderer: off-screen frame %d x %d is out of range", widthPx, heightPx);
        return nullptr;
    }
    std::unique_ptr<PixmanRenderer> r(new PixmanRenderer());
    r->_w = widthPx;
    r->_h = heightPx;
    r->_mapping = mapping;
    r->_bits.assign(size_t(widthPx) * size_t(heightPx), 0u);
    r->_frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, widthPx, heightPx, r->_bits.data(), widthPx * 4);
    r->_solid = onePixel(&r->_solidPx, true);
    r->_mask = onePixel(&r->_maskPx, true);
    r->_tint = onePixel(&r->_tintPx, true);
    r->_unit = onePixel(&r->_unitPx, false);
    if (!r->_frame || !r->_solid || !r->_mask || !r->_tint || !r->_unit) {
        logAt(LogLevel::Warning, "renderer: no frame of %d x %d", widthPx, heightPx);
        return nullptr;
    }
    // With component alpha each channel of the mask multiplies the same channel of the source.
    // Otherwise only the mask's alpha would count and a tint would have no colour.
    pixman_image_set_component_alpha(r->_tint, 1);
    r->updateMapping();
    return r;
}

PixmanRenderer::~PixmanRenderer() {
    // The destructor's body runs before the members go, so the images are released while the
    // pixels they point to still exist.
    for (pixman_image_t* img : {_frame, _solid, _mask, _tint, _unit})
        if (img) pixman_image_unref(img);
}

std::unique_ptr<Renderer> Renderer::createSoftware(int widthPx, int heightPx) {
    return PixmanRenderer::create(widthPx, heightPx, PixmanRenderer::Mapping::FollowView);
}

// --- mapping --------------------------------------------------------------------------------------

void PixmanRenderer::updateMapping() {
    _sx = _sy = 1.0f;
    if (_mapping == Mapping::PixelPerPoint) return;
    Vec2 scale = render::viewScale(_w, _h);
    _sx = scale.x, _sy = scale.y;
}

AffineTransform PixmanRenderer::toPixels(const AffineTransform& t) const { return render::toPixels(t, _sx, _sy, _h); }

// --- drawing ------------------------------------------------------------------------------------------

void PixmanRenderer::beginFrame(const Color4B& clear) {
    // The mapping is taken anew for each frame, since the running view's scale may have changed
    // since the last one.
    updateMapping();
    _stats = {};
    _blend = Blend::Normal;
    // The clear waits for the first draw: a picture that covers the whole frame opaquely (a
    // background) makes it unnecessary.
    _clearPx = premultiply(clear.r, clear.g, clear.b, clear.a);
    _clearPending = true;
}

// Must run before the frame's pixels are read or written. The pending flag drops either way, so a
// caller passing covers = true has to overwrite every pixel of its box. On an 800 x 600 frame an
// opaque box from -5, 0 to 800, 600 skips the fill; one ending at 799 does not.
void PixmanRenderer::settleClear(long L, long T, long R, long B, bool covers) {
    if (!_clearPending) return;
    _clearPending = false;
    if (covers && L <= 0 && T <= 0 && R >= _w && B >= _h) return;
    pixman_fill(_bits.data(), _w, 32, 0, 0, _w, _h, _clearPx);
}

// Cuts a half-open box to the frame in place: on a frame 800 wide, -20 to 50 becomes 0 to 50. A
// box wholly outside is counted as culled and left unchanged; false means there is nothing to
// draw.
bool PixmanRenderer::clipBox(long& L, long& T, long& R, long& B) {
    if (R <= 0 || B <= 0 || L >= _w || T >= _h) {
        ++_stats.culled;
        return false;
    }
    L = std::max(L, 0L), T = std::max(T, 0L), R = std::min(R, long(_w)), B = std::min(B, long(_h));
    return R > L && B > T;
}

void PixmanRenderer::composite(pixman_image_t* src, int x, int y, int w, int h, int srcX, int srcY,
                               const Color3B& color, uint8_t opacity, bool cover) {
    bool tinted = color.r != 255 || color.g != 255 || color.b != 255;
    // The old pixels may stay uncleared only when this draw replaces them. Adding, fading and
    // tinting all read the frame, so each of them needs the clear written first.
    settleClear(x, y, x + w, y + h, cover && opacity == 255 && !tinted && _blend == Blend::Normal);
    if (_blend == Blend::Additive) {
        pixman_image_t* mask = nullptr;
        if (tinted) {
            // Tint and opacity fold into one mask: red 128 at opacity 128 gives about 64, and
            // alpha carries the opacity alone.
            _tintPx = (uint32_t(opacity) << 24) | (mul255(color.r, opacity) << 16) | (mul255(color.g, opacity) << 8) |
                      mul255(color.b, opacity);
            mask = _tint;
        } else if (opacity != 255) {
            _maskPx = uint32_t(opacity) << 24;
            mask = _mask;
        }
        pixman_image_composite32(PIXMAN_OP_ADD, src, mask, _frame, srcX, srcY, 0, 0, x, y, w, h);
        return;
    }
    pixman_image_t* fade = nullptr;
    if (opacity != 255) {
        _maskPx = uint32_t(opacity) << 24;
        fade = _mask;
    }
    if (!tinted) {
        pixman_op_t op = cover && opacity == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
        pixman_image_composite32(op, src, fade, _frame, srcX, srcY, 0, 0, x, y, w, h);
        return;
    }
    // Tinted: the frame keeps what the picture's coverage leaves of it, then the tinted
    // picture is added (over with the tint as coverage would also thin out the frame's
    // covered colours by the tint).
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, src, fade, _frame, srcX, srcY, 0, 0, x, y, w, h);
    _tintPx = (uint32_t(opacity) << 24) | (mul255(color.r, opacity) << 16) | (mul255(color.g, opacity) << 8) |
              mul255(color.b, opacity);
    // This has to follow the pass above. A texel of alpha 128 at full opacity first leaves 127/255
    // of the frame, then its tinted colour is added; in the other order the added colour would be
    // thinned as well.
    pixman_image_composite32(PIXMAN_OP_ADD, src, _tint, _frame, srcX, srcY, 0, 0, x, y, w, h);
}

// A quad is upright (copied as a rectangle) or turned (filled through its inverse map).
void PixmanRenderer::paint(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color,
                           uint8_t opacity) {
    // c times the height and b times the width are how far the quad leans in pixels over its whole
    // side. A b of 0.000001 over 500 texels leans 0.0005 and passes as upright; a quarter turn
    // does not.
    bool upright = std::fabs(m.c) * sh <= kUprightSlack && std::fabs(m.b) * sw <= kUprightSlack;
    if (upright && _rectCopies)
        paintUpright(tex, part, sw, sh, m, color, opacity);
    else
        paintTurned(tex, part, sw, sh, m, color, opacity);
}

void PixmanRenderer::drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform,
                                 const Color3B& color, uint8_t opacity, bool flipX, bool flipY) {
    // The negated comparisons turn away NaN sizes along with zero and negative ones.
    if (!tex || opacity == 0 || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f)) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    Picture* pic = pictureOf(tex);
    if (!pic) return;
    // Both edges are rounded, not the width, so regions that share an edge meet at the same texel.
    // Origin 10.4 and width 20.3 take texels 10 to 31, and those 21 texels are then drawn over the
    // unrounded 20.3 points.
    int sx0 = std::clamp(int(std::lround(rect.origin.x)), 0, pic->w);
    int sy0 = std::clamp(int(std::lround(rect.origin.y)), 0, pic->h);
    int sx1 = std::clamp(int(std::lround(rect.origin.x + rect.size.width)), 0, pic->w);
    int sy1 = std::clamp(int(std::lround(rect.origin.y + rect.size.height)), 0, pic->h);
    int sw = sx1 - sx0, sh = sy1 - sy0;
    if (sw <= 0 || sh <= 0) return;
    Part* part = pic->part(sx0, sy0, sw, sh);
    if (!part) return;

    // Texel (u, v) of the part lies at node point x = u / ku (mirrored: rw - u / ku) and
    // y = rh - v / kv (flipped: v / kv), with ku, kv texels per node unit; then p.
    double rw = rect.size.width, rh = rect.size.height;
    // For a region 100 points wide with 50 texels, su is 2 and x0 is 0; flipped, su is -2 and x0
    // is 100, so texel 0 starts at the right edge. sv is negative unflipped because texel rows run
    // down while node y runs up.
    double su = flipX ? -rw / sw : rw / sw, x0 = flipX ? rw : 0.0;
    double sv = flipY ? rh / sh : -rh / sh, y0 = flipY ? 0.0 : rh;
    Map m{p.a * su, p.b * su, p.c * sv, p.d * sv, p.a * x0 + p.c * y0 + p.tx, p.b * x0 + p.d * y0 + p.ty};
    paint(tex, part, sw, sh, m, color, opacity);
}

void PixmanRenderer::drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) {
    if (color.a == 0 || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f)) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    _solidPx = premultiply(color.r, color.g, color.b, color.a);
    pixman_op_t op = _blend == Blend::Additive ? PIXMAN_OP_ADD : (color.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER);
    double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    bool upright = std::fabs(p.c) * h <= kUprightSlack && std::fabs(p.b) * w <= kUprightSlack;
    if (upright && _rectCopies) {
        // The tiny lean in b and c is ignored here. Smaller and larger ends are sorted below,
        // since the y scale is normally negative and a node may be mirrored.
        double ax = p.a * x + p.tx, bx = p.a * (x + w) + p.tx, ay = p.d * y + p.ty, by = p.d * (y + h) + p.ty;
        long L = snapEdge(std::min(ax, bx)), R = snapEdge(std::max(ax, bx));
        long T = snapEdge(std::min(ay, by)), B = snapEdge(std::max(ay, by));
        // Edges from 10.4 to 20.6 snap to 10 and 21, eleven pixels; edges from 10.6 to 11.4 both
        // snap to 11, so a sliver between two centres draws nothing.
        if (R <= L || B <= T || !clipBox(L, T, R, B)) return;
        settleClear(L, T, R, B, op == PIXMAN_OP_SRC);
        pixman_image_composite32(op, _solid, nullptr, _frame, 0, 0, 0, 0, int(L), int(T), int(R - L), int(B - T));
        ++_stats.fills;
        return;
    }
    // The unit square mapped onto the rectangle is the shape; the colour fills it.
    Map m{p.a * w, p.b * w, p.c * h, p.d * h, p.a * x + p.c * y + p.tx, p.b * x + p.d * y + p.ty};
    pixman_transform_t t;
    // A rectangle squashed to a line has no inverse and is left out, with the clear still pending.
    if (!sourceTransform(m.a, m.b, m.c, m.d, m.tx, m.ty, t)) return;
    double xs[4] = {m.tx, m.tx + m.a, m.tx + m.c, m.tx + m.a + m.c};
    double ys[4] = {m.ty, m.ty + m.b, m.ty + m.d, m.ty + m.b + m.d};
    // The box around the four corners is rounded outwards to take in partly touched pixels.
    // Clamping comes before the cast because converting a double too large for long is undefined.
    long L = long(std::floor(std::clamp(*std::min_element(xs, xs + 4), -1.0e8, 1.0e8)));
    long R = long(std::ceil(std::clamp(*std::max_element(xs, xs + 4), -1.0e8, 1.0e8)));
    long T = long(std::floor(std::clamp(*std::min_element(ys, ys + 4), -1.0e8, 1.0e8)));
    long B = long(std::ceil(std::clamp(*std::max_element(ys, ys + 4), -1.0e8, 1.0e8)));
    if (!clipBox(L, T, R, B)) return;
    // A turned shape may leave corners of its box bare, so it never claims to cover the frame.
    settleClear(0, 0, 0, 0, false);
    pixman_image_set_transform(_unit, &t);
    if (op == PIXMAN_OP_SRC) op = PIXMAN_OP_OVER;  // the box is more than the shape
    // The mask offset equals the box's corner because the transform in _unit expects frame
    // coordinates; the repeating colour needs no offset.
    pixman_image_composite32(op, _solid, _unit, _frame, 0, 0, int(L), int(T), int(L), int(T), int(R - L), int(B - T));
    _stats.triangles += 2;
}

}  // namespace eng
