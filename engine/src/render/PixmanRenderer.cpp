#include "render/PixmanRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "eng/Log.h"
#include "eng/Texture.h"
#include "render/AffineFill.h"
#include "render/PixelMapping.h"

namespace eng {

namespace {

/// Largest frame (pixels per side).
constexpr int kMaxFrameSide = 16384;
/// How far (in pixels, over the whole quad) a corner may lean and the quad still count as
/// upright: rotations that come back to 0 or 360 degrees leave a little rounding behind.
constexpr double kUprightSlack = 1e-3;
/// How far (in pixels) a drawn size may be from the picture's and still be a plain copy.

/// The first pixel whose centre is at or after `v`: a quad covers the pixels whose centres
/// it covers, and an edge through a centre takes that pixel on its left or top side.
long snapEdge(double v) {
    double c = std::ceil(v - 0.5);
    return long(std::clamp(c, -1.0e8, 1.0e8));
}

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

uint32_t mul255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128u;
    return (t + (t >> 8)) >> 8;
}

/// Straight RGBA bytes to a premultiplied a8r8g8b8 pixel.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(a) << 24) | (mul255(r, a) << 16) | (mul255(g, a) << 8) | mul255(b, a);
}

/// A premultiplied a8r8g8b8 pixel to straight RGBA.
Color4B unpremultiply(uint32_t px) {
    uint32_t a = px >> 24;
    if (a == 0) return Color4B{0, 0, 0, 0};
    auto un = [a](uint32_t c) { return uint8_t(std::min(255u, (c * 255u + a / 2u) / a)); };
    return Color4B{un((px >> 16) & 0xffu), un((px >> 8) & 0xffu), un(px & 0xffu), uint8_t(a)};
}

pixman_image_t* onePixel(uint32_t* px, bool repeat) {
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, px, 4);
    if (img && repeat) pixman_image_set_repeat(img, PIXMAN_REPEAT_NORMAL);
    return img;
}

}  // namespace

// --- pictures: premultiplied copies shared by every pixman renderer ------------------------------

// A part drawn upright at another size than its own is scaled into a copy of that size once
// and copied from there while the size holds (a map layer squeezed to 0.85 draws every
// picture so). Two sizes are kept: the same picture placed at several spots snaps to widths
// a pixel apart (the map's ground tiles, 869 and 870 pixels). A part whose drawn size keeps
// changing (a pulsing button) stops getting new copies after a few changes and is scaled on
// every draw instead.
struct PixmanRenderer::Part {
    pixman_image_t* img = nullptr;
    struct Scaled {
        std::vector<uint32_t> bits;
        pixman_image_t* img = nullptr;
        long dw = 0, dh = 0;
        bool mirrorX = false, mirrorY = false;
        pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
        uint64_t used = 0;  // the part's draw count when last copied from
    } scaled[2];
    int scaledChanges = 0;  // copies replaced by one of another size
    uint64_t draws = 0;
    /// The part as turned pictures sample it bilinearly: at its drawn size where that is
    /// smaller, inside a transparent frame one texel wide (made once, kept while the size
    /// holds).
    struct Framed {
        std::vector<uint32_t> bits;
        long w = 0, h = 0;
        int changes = 0;
    } framed;
    ~Part() {
        if (img) pixman_image_unref(img);
        for (Scaled& sc : scaled)
            if (sc.img) pixman_image_unref(sc.img);
    }
};

namespace {

constexpr int kMaxScaledChanges = 3;
/// A turned part sampled bilinearly is filtered down first when it is drawn at less than
/// this many pixels a texel along either side.
constexpr double kDownscaled = 0.9;
constexpr long kMaxScaledSide = 4096;

/// The key under which every pixman renderer keeps a texture's picture.
int g_pictureKey;

struct Picture {
    std::vector<uint32_t> bits;
    int w = 0, h = 0;
    std::unordered_map<uint64_t, std::unique_ptr<PixmanRenderer::Part>> parts;  // by x, y, w, h

    /// Texels [x, x + pw) x [y, y + ph) of the picture as a pixman image over its pixels
    /// (made once).
    PixmanRenderer::Part* part(int x, int y, int pw, int ph) {
        uint64_t key = uint64_t(uint16_t(x)) | (uint64_t(uint16_t(y)) << 16) | (uint64_t(uint16_t(pw)) << 32) |
                       (uint64_t(uint16_t(ph)) << 48);
        auto it = parts.find(key);
        if (it != parts.end()) return it->second.get();
        pixman_image_t* img = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, pw, ph, bits.data() + size_t(y) * size_t(w) + size_t(x), w * 4);
        if (!img) return nullptr;
        auto made = std::make_unique<PixmanRenderer::Part>();
        made->img = img;
        return parts.emplace(key, std::move(made)).first->second.get();
    }
};

void destroyPicture(void* p) { delete static_cast<Picture*>(p); }

Picture* pictureOf(Texture2D* tex) {
    if (void* h = tex->getBackendHandle(&g_pictureKey)) return static_cast<Picture*>(h);
    int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    const std::vector<uint8_t>& rgba = tex->getPixels();
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4u) return nullptr;
    auto* pic = new Picture();
    pic->w = w;
    pic->h = h;
    pic->bits.resize(size_t(w) * size_t(h));
    const uint8_t* s = rgba.data();
    for (size_t i = 0; i < pic->bits.size(); ++i, s += 4) pic->bits[i] = premultiply(s[0], s[1], s[2], s[3]);
    tex->setBackendHandle(&g_pictureKey, pic, destroyPicture);
    // Software frames draw from this premultiplied copy from now on, so a picture read from a
    // file gives up its decoded pixels as after an upload (Texture.h); changed pixels make a
    // new copy.
    tex->releasePixelsAfterUpload();
    return pic;
}

/// Frame pixels to texels: the inverse of a texel-to-pixel map.
bool invert(double a, double b, double c, double d, double tx, double ty, affine::InverseMap& out) {
    double det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
    out = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    return true;
}

/// The same inverse as pixman takes it.
bool sourceTransform(double a, double b, double c, double d, double tx, double ty, pixman_transform_t& out) {
    affine::InverseMap inv;
    if (!invert(a, b, c, d, tx, ty, inv)) return false;
    pixman_f_transform f{};
    f.m[0][0] = inv.a;
    f.m[0][1] = inv.c;
    f.m[0][2] = inv.tx;
    f.m[1][0] = inv.b;
    f.m[1][1] = inv.d;
    f.m[1][2] = inv.ty;
    f.m[2][2] = 1.0;
    return pixman_transform_from_pixman_f_transform(&out, &f) != 0;
}

pixman_filter_t filterOf(const Texture2D* tex) {
    return tex->getScaleMode() == Texture2D::ScaleMode::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
}

}  // namespace

// --- making and ending -------------------------------------------------------------------------

std::unique_ptr<PixmanRenderer> PixmanRenderer::create(int widthPx, int heightPx, Mapping mapping) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > kMaxFrameSide || heightPx > kMaxFrameSide) {
        log("renderer: off-screen frame %d x %d is out of range", widthPx, heightPx);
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
        log("renderer: no frame of %d x %d", widthPx, heightPx);
        return nullptr;
    }
    pixman_image_set_component_alpha(r->_tint, 1);
    r->updateMapping();
    return r;
}

PixmanRenderer::~PixmanRenderer() {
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
    updateMapping();
    _stats = {};
    _blend = Blend::Normal;
    // The clear waits for the first draw: a picture that covers the whole frame opaquely (a
    // background) makes it unnecessary.
    _clearPx = premultiply(clear.r, clear.g, clear.b, clear.a);
    _clearPending = true;
}

void PixmanRenderer::settleClear(long L, long T, long R, long B, bool covers) {
    if (!_clearPending) return;
    _clearPending = false;
    if (covers && L <= 0 && T <= 0 && R >= _w && B >= _h) return;
    pixman_fill(_bits.data(), _w, 32, 0, 0, _w, _h, _clearPx);
}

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
    settleClear(x, y, x + w, y + h, cover && opacity == 255 && !tinted && _blend == Blend::Normal);
    if (_blend == Blend::Additive) {
        pixman_image_t* mask = nullptr;
        if (tinted) {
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
    pixman_image_composite32(PIXMAN_OP_ADD, src, _tint, _frame, srcX, srcY, 0, 0, x, y, w, h);
}

pixman_image_t* PixmanRenderer::scaledCopy(Part* part, int sw, int sh, long dw, long dh, bool mirrorX, bool mirrorY,
                                           pixman_filter_t filter) {
    ++part->draws;
    for (Part::Scaled& kept : part->scaled) {
        if (kept.img && kept.dw == dw && kept.dh == dh && kept.mirrorX == mirrorX && kept.mirrorY == mirrorY &&
            kept.filter == filter) {
            kept.used = part->draws;
            return kept.img;
        }
    }
    if (part->scaledChanges > kMaxScaledChanges || dw <= 0 || dh <= 0 || dw > kMaxScaledSide || dh > kMaxScaledSide)
        return nullptr;
    // Scale the whole part once into a copy of the drawn size (the same pixels the scaled
    // draw would give), then draw from it: into a free slot, else over the one used longest ago.
    Part::Scaled& sc = part->scaled[0].used <= part->scaled[1].used ? part->scaled[0] : part->scaled[1];
    if (sc.img) {
        pixman_image_unref(sc.img);
        sc.img = nullptr;
        if (++part->scaledChanges > kMaxScaledChanges) {
            sc.bits = {};
            return nullptr;
        }
    }
    sc.bits.assign(size_t(dw) * size_t(dh), 0u);
    sc.img = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(dw), int(dh), sc.bits.data(), int(dw) * 4);
    if (!sc.img) return nullptr;
    double kx = double(sw) / double(dw), ky = double(sh) / double(dh);
    pixman_f_transform f{};
    f.m[0][0] = mirrorX ? -kx : kx;
    f.m[0][2] = mirrorX ? double(sw) : 0.0;
    f.m[1][1] = mirrorY ? -ky : ky;
    f.m[1][2] = mirrorY ? double(sh) : 0.0;
    f.m[2][2] = 1.0;
    pixman_transform_t t;
    if (!pixman_transform_from_pixman_f_transform(&t, &f)) {
        pixman_image_unref(sc.img);
        sc.img = nullptr;
        return nullptr;
    }
    pixman_image_t* img = part->img;
    pixman_image_set_transform(img, &t);
    pixman_image_set_filter(img, filter, nullptr, 0);
    pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, sc.img, 0, 0, 0, 0, 0, 0, int(dw), int(dh));
    sc.dw = dw, sc.dh = dh, sc.mirrorX = mirrorX, sc.mirrorY = mirrorY, sc.filter = filter;
    sc.used = part->draws;
    return sc.img;
}

bool PixmanRenderer::framedCopy(Part* part, int sw, int sh, long dw, long dh, affine::Source& out) {
    Part::Framed& f = part->framed;
    auto source = [&] {
        out = affine::Source{f.bits.data() + (f.w + 2) + 1, int(f.w), int(f.h), int(f.w + 2), true};
        return true;
    };
    if (!f.bits.empty() && f.w == dw && f.h == dh) return source();
    if (f.changes > kMaxScaledChanges || dw <= 0 || dh <= 0 || dw > kMaxScaledSide || dh > kMaxScaledSide)
        return false;
    if (!f.bits.empty() && ++f.changes > kMaxScaledChanges) {
        f.bits = {};
        return false;
    }
    f.bits.assign(size_t(dw + 2) * size_t(dh + 2), 0u);
    f.w = dw, f.h = dh;
    pixman_image_t* inner =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, int(dw), int(dh), f.bits.data() + (dw + 2) + 1, int(dw + 2) * 4);
    if (!inner) {
        f.bits = {};
        return false;
    }
    pixman_image_t* img = part->img;
    bool sameSize = dw == sw && dh == sh;
    pixman_f_transform scale{};
    scale.m[0][0] = double(sw) / double(dw);
    scale.m[1][1] = double(sh) / double(dh);
    scale.m[2][2] = 1.0;
    pixman_transform_t t;
    bool ok = pixman_transform_from_pixman_f_transform(&t, &scale) != 0;
    if (ok) {
        pixman_image_set_transform(img, sameSize ? nullptr : &t);
        pixman_image_set_filter(img, sameSize ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, inner, 0, 0, 0, 0, 0, 0, int(dw), int(dh));
    }
    pixman_image_unref(inner);
    if (!ok) {
        f.bits = {};
        return false;
    }
    return source();
}

void PixmanRenderer::paint(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color,
                           uint8_t opacity) {
    pixman_image_t* img = part->img;
    bool upright = std::fabs(m.c) * sh <= kUprightSlack && std::fabs(m.b) * sw <= kUprightSlack;
    bool opaqueCopy = tex->isOpaque() && opacity == 255;
    if (upright && _rectCopies) {
        double x0 = m.tx, x1 = m.tx + m.a * sw, y0 = m.ty, y1 = m.ty + m.d * sh;
        long L = snapEdge(std::min(x0, x1)), R = snapEdge(std::max(x0, x1));
        long T = snapEdge(std::min(y0, y1)), B = snapEdge(std::max(y0, y1));
        if (R <= L || B <= T) return;
        long dw = R - L, dh = B - T;
        long cL = L, cT = T, cR = R, cB = B;
        if (!clipBox(cL, cT, cR, cB)) return;
        ++_stats.rectCopies;
        bool mirrorX = m.a < 0.0, mirrorY = m.d < 0.0;
        bool sameSize = dw == sw && dh == sh;
        if (sameSize && !mirrorX && !mirrorY) {
            pixman_image_set_transform(img, nullptr);
            pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(img, PIXMAN_REPEAT_NONE);
            composite(img, int(cL), int(cT), int(cR - cL), int(cB - cT), int(cL - L), int(cT - T), color, opacity,
                      opaqueCopy);
            return;
        }
        // The snapped box shows the whole part: texel u at pixel L + u * dw / sw.
        double kx = double(sw) / double(dw), ky = double(sh) / double(dh);
        pixman_filter_t filter = sameSize ? PIXMAN_FILTER_NEAREST : filterOf(tex);
        pixman_image_t* copy = scaledCopy(part, sw, sh, dw, dh, mirrorX, mirrorY, filter);
        if (copy) {
            composite(copy, int(cL), int(cT), int(cR - cL), int(cB - cT), int(cL - L), int(cT - T), color, opacity,
                      opaqueCopy);
            return;
        }
        pixman_f_transform f{};
        f.m[0][0] = mirrorX ? -kx : kx;
        f.m[0][2] = mirrorX ? double(sw) + kx * double(L) : -kx * double(L);
        f.m[1][1] = mirrorY ? -ky : ky;
        f.m[1][2] = mirrorY ? double(sh) + ky * double(T) : -ky * double(T);
        f.m[2][2] = 1.0;
        pixman_transform_t t;
        if (!pixman_transform_from_pixman_f_transform(&t, &f)) return;
        pixman_image_set_transform(img, &t);
        pixman_image_set_filter(img, filter, nullptr, 0);
        pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
        composite(img, int(cL), int(cT), int(cR - cL), int(cB - cT), int(cL), int(cT), color, opacity, opaqueCopy);
        return;
    }

    // Turned or skewed: filled row by row through the inverse map, each row only over the
    // pixels whose centres fall in the part (outside it is transparent).
    affine::Sampling sampling =
        filterOf(tex) == PIXMAN_FILTER_NEAREST ? affine::Sampling::Nearest : affine::Sampling::Bilinear;
    Map from = m;
    affine::Source src{pixman_image_get_data(img), sw, sh, pixman_image_get_stride(img) / 4};
    if (sampling == affine::Sampling::Bilinear) {
        // A part drawn smaller than its texels (a mascot at half size) is filtered down to
        // its drawn size and turned from there: sampling four texels of the full part would
        // skip texels, and read four times the memory.
        double lu = std::hypot(m.a, m.b), lv = std::hypot(m.c, m.d);
        long dw = sw, dh = sh;
        if (lu < kDownscaled || lv < kDownscaled) {
            dw = std::max(1L, std::lround(sw * std::min(lu, 1.0)));
            dh = std::max(1L, std::lround(sh * std::min(lv, 1.0)));
        }
        if (framedCopy(part, sw, sh, dw, dh, src)) {
            double ku = double(sw) / double(dw), kv = double(sh) / double(dh);
            from = Map{m.a * ku, m.b * ku, m.c * kv, m.d * kv, m.tx, m.ty};
            sw = int(dw), sh = int(dh);
        }
    }
    affine::InverseMap inv;
    if (!invert(from.a, from.b, from.c, from.d, from.tx, from.ty, inv)) return;
    double xs[4] = {from.tx, from.tx + from.a * sw, from.tx + from.c * sh, from.tx + from.a * sw + from.c * sh};
    double ys[4] = {from.ty, from.ty + from.b * sw, from.ty + from.d * sh, from.ty + from.b * sw + from.d * sh};
    double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    if (!(maxX > minX) || !(maxY > minY)) return;
    long L = long(std::clamp(std::floor(minX), -1.0e8, 1.0e8)), R = long(std::clamp(std::ceil(maxX), -1.0e8, 1.0e8));
    long T = long(std::clamp(std::floor(minY), -1.0e8, 1.0e8)), B = long(std::clamp(std::ceil(maxY), -1.0e8, 1.0e8));
    if (!clipBox(L, T, R, B)) return;
    settleClear(0, 0, 0, 0, false);
    affine::Target dst{_bits.data(), _w, _h, _w};
    affine::Blend blend = _blend == Blend::Additive ? affine::Blend::Add : affine::Blend::Over;
    affine::fill(src, dst, inv, affine::Box{int(L), int(T), int(R), int(B)}, sampling, blend,
                 affine::Paint{color.r, color.g, color.b, opacity}, _scratch);
    _stats.triangles += 2;
}

void PixmanRenderer::drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform,
                                 const Color3B& color, uint8_t opacity, bool flipX, bool flipY) {
    if (!tex || opacity == 0 || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f)) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    Picture* pic = pictureOf(tex);
    if (!pic) return;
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
        double ax = p.a * x + p.tx, bx = p.a * (x + w) + p.tx, ay = p.d * y + p.ty, by = p.d * (y + h) + p.ty;
        long L = snapEdge(std::min(ax, bx)), R = snapEdge(std::max(ax, bx));
        long T = snapEdge(std::min(ay, by)), B = snapEdge(std::max(ay, by));
        if (R <= L || B <= T || !clipBox(L, T, R, B)) return;
        settleClear(L, T, R, B, op == PIXMAN_OP_SRC);
        pixman_image_composite32(op, _solid, nullptr, _frame, 0, 0, 0, 0, int(L), int(T), int(R - L), int(B - T));
        ++_stats.fills;
        return;
    }
    // The unit square mapped onto the rectangle is the shape; the colour fills it.
    Map m{p.a * w, p.b * w, p.c * h, p.d * h, p.a * x + p.c * y + p.tx, p.b * x + p.d * y + p.ty};
    pixman_transform_t t;
    if (!sourceTransform(m.a, m.b, m.c, m.d, m.tx, m.ty, t)) return;
    double xs[4] = {m.tx, m.tx + m.a, m.tx + m.c, m.tx + m.a + m.c};
    double ys[4] = {m.ty, m.ty + m.b, m.ty + m.d, m.ty + m.b + m.d};
    long L = long(std::floor(std::clamp(*std::min_element(xs, xs + 4), -1.0e8, 1.0e8)));
    long R = long(std::ceil(std::clamp(*std::max_element(xs, xs + 4), -1.0e8, 1.0e8)));
    long T = long(std::floor(std::clamp(*std::min_element(ys, ys + 4), -1.0e8, 1.0e8)));
    long B = long(std::ceil(std::clamp(*std::max_element(ys, ys + 4), -1.0e8, 1.0e8)));
    if (!clipBox(L, T, R, B)) return;
    settleClear(0, 0, 0, 0, false);
    pixman_image_set_transform(_unit, &t);
    if (op == PIXMAN_OP_SRC) op = PIXMAN_OP_OVER;  // the box is more than the shape
    pixman_image_composite32(op, _solid, _unit, _frame, 0, 0, int(L), int(T), int(L), int(T), int(R - L), int(B - T));
    _stats.triangles += 2;
}

bool PixmanRenderer::drawQuad(Texture2D* tex, const Vertex* v, const AffineTransform& p) {
    for (int i = 1; i < 6; ++i)
        if (!(v[i].color == v[0].color)) return false;
    float u0 = v[0].u, u1 = u0, v0 = v[0].v, v1 = v0;
    for (int i = 1; i < 6; ++i) {
        u0 = std::min(u0, v[i].u), u1 = std::max(u1, v[i].u);
        v0 = std::min(v0, v[i].v), v1 = std::max(v1, v[i].v);
    }
    if (!(u1 - u0 > 1e-6f) || !(v1 - v0 > 1e-6f) || u0 < -1e-6f || v0 < -1e-6f || u1 > 1.0f + 1e-6f ||
        v1 > 1.0f + 1e-6f)
        return false;
    // Every vertex on a corner of the picture's rectangle; each triangle takes three corners
    // and the two share a diagonal, so together they cover the rectangle once.
    int corner[6];
    for (int i = 0; i < 6; ++i) {
        bool left = std::fabs(v[i].u - u0) < 1e-6f, right = std::fabs(v[i].u - u1) < 1e-6f;
        bool top = std::fabs(v[i].v - v0) < 1e-6f, bottom = std::fabs(v[i].v - v1) < 1e-6f;
        if (!(left || right) || !(top || bottom)) return false;
        corner[i] = (right ? 1 : 0) | (bottom ? 2 : 0);
    }
    auto mask = [&](int first) { return (1 << corner[first]) | (1 << corner[first + 1]) | (1 << corner[first + 2]); };
    int a = mask(0), b = mask(3);
    if (__builtin_popcount(unsigned(a)) != 3 || __builtin_popcount(unsigned(b)) != 3 || a == b) return false;
    int shared = a & b;
    if (shared != 0b1001 && shared != 0b0110) return false;

    Picture* pic = pictureOf(tex);
    if (!pic) return true;  // nothing to draw, and nothing the triangles would draw either
    int sx0 = std::clamp(int(std::lround(u0 * pic->w)), 0, pic->w), sx1 = std::clamp(int(std::lround(u1 * pic->w)), 0, pic->w);
    int sy0 = std::clamp(int(std::lround(v0 * pic->h)), 0, pic->h), sy1 = std::clamp(int(std::lround(v1 * pic->h)), 0, pic->h);
    int sw = sx1 - sx0, sh = sy1 - sy0;
    if (sw <= 0 || sh <= 0) return true;
    // Corner positions in pixels: the map follows from the top-left corner and its two
    // neighbours, and the fourth corner must agree (an affine quad).
    Vec2 at[4];
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < 6; ++i) {
        at[corner[i]] = p.apply({v[i].x, v[i].y});
        seen[corner[i]] = true;
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3])) return false;
    double ex = double(at[0].x) + at[3].x - at[1].x - at[2].x, ey = double(at[0].y) + at[3].y - at[1].y - at[2].y;
    if (std::fabs(ex) > 0.01 || std::fabs(ey) > 0.01) return false;
    Part* part = pic->part(sx0, sy0, sw, sh);
    if (!part) return true;
    Map m{(double(at[1].x) - at[0].x) / sw, (double(at[1].y) - at[0].y) / sw,
          (double(at[2].x) - at[0].x) / sh, (double(at[2].y) - at[0].y) / sh, at[0].x, at[0].y};
    const Color4B& c = v[0].color;
    paint(tex, part, sw, sh, m, Color3B{c.r, c.g, c.b}, c.a);
    return true;
}

void PixmanRenderer::drawTriangle(Texture2D* tex, const Vertex* v, const AffineTransform& p) {
    Vec2 q[3] = {p.apply({v[0].x, v[0].y}), p.apply({v[1].x, v[1].y}), p.apply({v[2].x, v[2].y})};
    // One colour for the triangle: the average of its corners.
    int r = (v[0].color.r + v[1].color.r + v[2].color.r + 1) / 3, g = (v[0].color.g + v[1].color.g + v[2].color.g + 1) / 3;
    int b = (v[0].color.b + v[1].color.b + v[2].color.b + 1) / 3, a = (v[0].color.a + v[1].color.a + v[2].color.a + 1) / 3;
    if (a == 0) return;
    double minX = std::min({q[0].x, q[1].x, q[2].x}), maxX = std::max({q[0].x, q[1].x, q[2].x});
    double minY = std::min({q[0].y, q[1].y, q[2].y}), maxY = std::max({q[0].y, q[1].y, q[2].y});
    long L = long(std::floor(std::clamp(minX, -1.0e8, 1.0e8))), R = long(std::ceil(std::clamp(maxX, -1.0e8, 1.0e8)));
    long T = long(std::floor(std::clamp(minY, -1.0e8, 1.0e8))), B = long(std::ceil(std::clamp(maxY, -1.0e8, 1.0e8)));
    if (!clipBox(L, T, R, B)) return;
    pixman_triangle_t tri;
    tri.p1 = {pixman_double_to_fixed(q[0].x - L), pixman_double_to_fixed(q[0].y - T)};
    tri.p2 = {pixman_double_to_fixed(q[1].x - L), pixman_double_to_fixed(q[1].y - T)};
    tri.p3 = {pixman_double_to_fixed(q[2].x - L), pixman_double_to_fixed(q[2].y - T)};
    int w = int(R - L), h = int(B - T);
    ++_stats.triangles;

    // The triangle is drawn into a scratch picture of its box (the picture mapped on it, or
    // white), then that is composited with the triangle's colour like any picture.
    std::vector<uint32_t> scratch(size_t(w) * size_t(h), 0u);
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch.data(), w * 4);
    if (!img) return;
    pixman_image_t* src = nullptr;
    Picture* pic = tex ? pictureOf(tex) : nullptr;
    if (tex && !pic) {
        pixman_image_unref(img);
        return;
    }
    if (pic) {
        // Texel-to-scratch map from the three corners' texture coordinates.
        double u[3], t[3];
        for (int i = 0; i < 3; ++i) u[i] = double(v[i].u) * pic->w, t[i] = double(v[i].v) * pic->h;
        double du1 = u[1] - u[0], du2 = u[2] - u[0], dv1 = t[1] - t[0], dv2 = t[2] - t[0];
        double det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-12) {
            pixman_image_unref(img);
            return;
        }
        double x1 = double(q[1].x) - q[0].x, x2 = double(q[2].x) - q[0].x;
        double y1 = double(q[1].y) - q[0].y, y2 = double(q[2].y) - q[0].y;
        double ma = (x1 * dv2 - x2 * dv1) / det, mc = (x2 * du1 - x1 * du2) / det;
        double mb = (y1 * dv2 - y2 * dv1) / det, md = (y2 * du1 - y1 * du2) / det;
        double mtx = q[0].x - L - ma * u[0] - mc * t[0], mty = q[0].y - T - mb * u[0] - md * t[0];
        pixman_transform_t xf;
        Part* whole = pic->part(0, 0, pic->w, pic->h);
        src = whole ? whole->img : nullptr;
        if (!src || !sourceTransform(ma, mb, mc, md, mtx, mty, xf)) {
            pixman_image_unref(img);
            return;
        }
        pixman_image_set_transform(src, &xf);
        pixman_image_set_filter(src, filterOf(tex), nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    } else {
        _solidPx = 0xffffffffu;
        src = _solid;
    }
    pixman_composite_triangles(PIXMAN_OP_ADD, src, img, PIXMAN_a8, 0, 0, 0, 0, 1, &tri);
    composite(img, int(L), int(T), w, h, 0, 0, Color3B{uint8_t(r), uint8_t(g), uint8_t(b)}, uint8_t(a), false);
    pixman_image_unref(img);
}

void PixmanRenderer::drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) {
    size_t n = vertices.size() - vertices.size() % 3;
    if (n == 0) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    for (size_t i = 0; i < n;) {
        if (tex && i + 6 <= n && drawQuad(tex, &vertices[i], p)) {
            i += 6;
            continue;
        }
        drawTriangle(tex, &vertices[i], p);
        i += 3;
    }
}

// --- reading back ------------------------------------------------------------------------------------

bool PixmanRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    settleClear(0, 0, 0, 0, false);
    rgba.resize(size_t(_w) * size_t(_h) * 4u);
    width = _w;
    height = _h;
    uint8_t* out = rgba.data();
    for (uint32_t px : _bits) {
        Color4B c = unpremultiply(px);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        out += 4;
    }
    return true;
}

Color4B PixmanRenderer::readPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return Color4B{0, 0, 0, 0};
    settleClear(0, 0, 0, 0, false);
    return unpremultiply(_bits[size_t(_h - 1 - y) * size_t(_w) + size_t(x)]);
}

bool PixmanRenderer::peekFrame(FrameView& out) {
    settleClear(0, 0, 0, 0, false);
    out.pixels = reinterpret_cast<const uint8_t*>(_bits.data());
    out.width = _w;
    out.height = _h;
    out.stride = _w * 4;
    return true;
}

bool PixmanRenderer::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
