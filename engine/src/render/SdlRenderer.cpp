/*
 * Draws textured rectangles, solid rectangles and triangle lists through SDL, either into a memory
 * surface or into a window. A draw maps its transform to frame pixels, then takes one of two
 * routes: upright rectangles are snapped to whole pixels and copied, while other shapes go to SDL
 * as triangles. With a software renderer the copies are resampled and mirrored here on the CPU,
 * and triangle texture coordinates are adjusted to land on chosen texels. SDL textures are made on
 * first use and stored on the picture under a variant number, so later draws find them again.
 * beginFrame comes first, as it refreshes the frame size and scale that the draws use; endFrame
 * presents or flushes what SDL has queued.
 */
#include "render/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/Log.h"
#include "eng/Texture.h"
#include "render/PixelMapping.h"

namespace eng {

namespace {
/// Largest off-screen frame (pixels per side).
constexpr int kMaxFrameSide = 16384;
/// How far (in pixels, over the whole quad) a corner may lean and the quad still count as
/// upright: rotations that come back to 0 or 360 degrees leave a little rounding behind.
constexpr float kUprightSlack = 1e-3f;
/// Marks a texture this renderer failed to make, so it is not tried again every frame.
int g_failedTexture;

// Blend modes other than Additive end up as SDL's ordinary alpha blending, which expects straight
// colours, not premultiplied ones.
SDL_BlendMode sdlBlend(Renderer::Blend b) {
    return b == Renderer::Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

void destroySdlTexture(void* t) { SDL_DestroyTexture(static_cast<SDL_Texture*>(t)); }

/// The first pixel whose centre is at or after `v`: a quad covers the pixels whose centres
/// it covers, and an edge through a centre takes that pixel on its left or top side.
long snapEdge(float v) {
    // With v = 2.5 the result is 2, with v = 2.6 it is 3. Used for both ends of a box, this makes
    // the right and bottom edges exclusive, so two quads that meet at 2.5 neither overlap nor
    // leave a gap.
    float c = std::ceil(v - 0.5f);
    // The clamp comes before the cast because converting a float that does not fit in a long is
    // undefined.
    return long(std::clamp(c, -1.0e8f, 1.0e8f));
}

// The draw methods test this right after mapping. A NaN would pass through the clamp in snapEdge
// and reach the cast to long, and it would also defeat the comparisons used for culling.
bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

SDL_Vertex vertexAt(const AffineTransform& p, float x, float y, float u, float v, SDL_Color c) {
    Vec2 q = p.apply({x, y});
    return SDL_Vertex{SDL_FPoint{q.x, q.y}, c, SDL_FPoint{u, v}};
}
}  // namespace

// --- making and ending -------------------------------------------------------------------------

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPx, int heightPx, Mapping mapping) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > kMaxFrameSide || heightPx > kMaxFrameSide) {
        logAt(LogLevel::Warning, "renderer: off-screen frame %d x %d is out of range", widthPx, heightPx);
        return nullptr;
    }
    // RGBA32 means the bytes lie as R, G, B, A in memory on either endianness, which is what lets
    // readPixels and readPixel copy them out unchanged.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logAt(LogLevel::Warning, "renderer: no surface of %d x %d (%s)", widthPx, heightPx, SDL_GetError());
        return nullptr;
    }
    // The software renderer draws into the surface but does not own it. Until the SdlRenderer
    // object takes both, a failure here has to free the surface by hand.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        logAt(LogLevel::Warning, "renderer: no software renderer (%s)", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->_sdl = r;
    out->_surface = s;
    out->_software = true;
    out->_mapping = mapping;
    out->_w = widthPx;
    out->_h = heightPx;
    // Needs _mapping, _w and _h in place, since the scale is worked out from them.
    out->updateMapping();
    return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    // Tried in order of preference: accelerated with vsync, accelerated without it, then SDL's
    // software renderer. Only when the third also fails is the result null.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        logAt(LogLevel::Warning, "renderer: none for the window (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->_sdl = r;
    out->_window = window;
    // Asks what SDL really made, because the last fallback may have given a software renderer. The
    // flag picks the CPU copy paths and the padded textures, whereas _surface stays null for a
    // window, so reading back has to test _surface and not this flag.
    out->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    out->_mapping = Mapping::FollowView;
    out->updateMapping();
    logAt(LogLevel::Info, "renderer: %s%s", info.name ? info.name : "?",
          (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
    return out;
}

SdlRenderer::~SdlRenderer() {
    // SDL destroys its textures with the renderer; the pictures must forget them first.
    Texture2D::releaseBackendHandles(this);
    // The scratch texture belongs to the renderer, so it goes before it, and the surface goes last
    // because the renderer draws into it.
    if (_scratch) SDL_DestroyTexture(_scratch);
    if (_sdl) SDL_DestroyRenderer(_sdl);
    if (_surface) SDL_FreeSurface(_surface);
}

std::unique_ptr<Renderer> Renderer::createSdlSoftware(int widthPx, int heightPx) {
    return SdlRenderer::createOffscreen(widthPx, heightPx, SdlRenderer::Mapping::FollowView);
}

std::unique_ptr<Renderer> Renderer::createForWindow(void* windowHandle) {
#ifdef __EMSCRIPTEN__
    // A web page's canvas: the software frame drawn into it is as fast as SDL's renderer
    // on WebGL for these scenes and gives the same pictures as every screenshot.
    return createSoftwareForWindow(windowHandle);
#else
    // The handle is cast unchecked, so callers must pass an SDL_Window pointer; null gives a null
    // renderer.
    return SdlRenderer::createForWindow(static_cast<SDL_Window*>(windowHandle));
#endif
}

// --- mapping --------------------------------------------------------------------------------------

void SdlRenderer::updateMapping() {
    // A window can be resized between frames, so its output size is asked for again at each
    // beginFrame. An off-screen frame keeps the size it was created with.
    if (_window) SDL_GetRendererOutputSize(_sdl, &_w, &_h);
    _sx = _sy = 1.0f;
    if (_mapping == Mapping::PixelPerPoint) return;
    Vec2 scale = render::viewScale(_w, _h);
    _sx = scale.x, _sy = scale.y;
}

AffineTransform SdlRenderer::toPixels(const AffineTransform& t) const { return render::toPixels(t, _sx, _sy, _h); }

// --- textures ---------------------------------------------------------------------------------------

namespace {
// Variant numbers under which a picture's handles are stored for this renderer; 0 is the plain
// upload. The mirror bits combine, so 3 is mirrored both ways. The kScaled slot holds a
// ScaledCopy, not an SDL_Texture, so it must not be asked for through textureFor.
constexpr int kMirrorX = 1, kMirrorY = 2, kPadded = 4, kScaled = 8;

// A picture scaled once to the size it is drawn at (software renderer): the same picture at
// the same size frame after frame is then a plain copy. A picture whose drawn size keeps
// changing (a pulsing button) stops being cached after a few changes.
struct ScaledCopy {
    SDL_Texture* texture = nullptr;
    long dw = 0, dh = 0;
    int sx0 = 0, sy0 = 0, sw = 0, sh = 0;
    bool mirrorX = false, mirrorY = false;
    int changes = 0;
};
constexpr int kMaxScaledChanges = 3;
constexpr long kMaxScaledSide = 4096;

// The texture and the record around it are one handle to the picture, so both are released
// together.
void destroyScaledCopy(void* p) {
    auto* c = static_cast<ScaledCopy*>(p);
    if (c->texture) SDL_DestroyTexture(c->texture);
    delete c;
}

// Nearest sampling of a whole quad: destination pixel i shows texel (i + 1/2) s / d.
int nearestTexel(long i, long size, long d, bool mirror) {
    // Integer form of the same formula. Scaling 4 texels to 2 pixels gives (1 * 4) / 4 = 1 and (3
    // * 4) / 4 = 3, or 2 and 0 when mirrored. For i from 0 to d - 1 the result stays within 0 to
    // size - 1.
    int t = int(((2 * i + 1) * size) / (2 * d));
    return mirror ? int(size) - 1 - t : t;
}
}  // namespace

// Returns the picture's SDL texture for a variant, building and storing it on the first call. Null
// means it could not be made; the failure marker is stored in the same slot, so later calls return
// at once.
SDL_Texture* SdlRenderer::textureFor(Texture2D* tex, int variant) {
    void* h = tex->getBackendHandle(this, variant);
    if (h == &g_failedTexture) return nullptr;
    if (h) return static_cast<SDL_Texture*>(h);

    int w = tex->getPixelsWide(), ht = tex->getPixelsHigh();
    const uint8_t* pixels = tex->getPixels().data();
    size_t row = size_t(w) * 4u;
    int outW = w, outH = ht;
    if (variant == kPadded) {
        // One more column and row, repeating the last ones (see the header).
        outW = w + 1, outH = ht + 1;
        size_t outRow = size_t(outW) * 4u;
        _mirrorPixels.resize(outRow * size_t(outH));
        // A 3 x 2 picture becomes 4 x 3: the min repeats the last row, and the 4-byte copy after
        // each row repeats its last texel.
        for (int y = 0; y < outH; ++y) {
            const uint8_t* src = pixels + row * size_t(std::min(y, ht - 1));
            uint8_t* dst = _mirrorPixels.data() + outRow * size_t(y);
            std::memcpy(dst, src, row);
            std::memcpy(dst + row, src + row - 4, 4);
        }
        pixels = _mirrorPixels.data();
    } else if (variant != 0) {
        bool mx = (variant & kMirrorX) != 0, my = (variant & kMirrorY) != 0;
        // _mirrorPixels is a shared work buffer, also used by the padded variant and
        // copyPrescaled. Its contents matter only until SDL_UpdateTexture has copied them, so
        // nothing may keep a pointer into it.
        _mirrorPixels.resize(row * size_t(ht));
        for (int y = 0; y < ht; ++y) {
            const uint8_t* src = pixels + row * size_t(my ? ht - 1 - y : y);
            uint8_t* dst = _mirrorPixels.data() + row * size_t(y);
            if (!mx) {
                std::memcpy(dst, src, row);
            } else {
                for (int x = 0; x < w; ++x) std::memcpy(dst + size_t(x) * 4u, src + size_t(w - 1 - x) * 4u, 4);
            }
        }
        pixels = _mirrorPixels.data();
    }
    SDL_Texture* t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, outW, outH);
    if (!t) {
        logOnce("texture-upload:" + tex->getName(),
                "renderer: cannot make a texture of " + tex->getName() + " (" + SDL_GetError() + ")");
        // The marker is not an SDL texture, so it is stored with no destroy function.
        tex->setBackendHandle(this, &g_failedTexture, nullptr, variant);
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels, outW * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Software drawing uses nearest sampling even for pictures that ask for linear, because the
    // copy and triangle paths pick whole texels themselves.
    SDL_SetTextureScaleMode(t, tex->getScaleMode() == Texture2D::ScaleMode::Nearest || _software ? SDL_ScaleModeNearest
                                                                                                 : SDL_ScaleModeLinear);
    tex->setBackendHandle(this, t, destroySdlTexture, variant);
    // A GPU renderer draws from its own copy from now on, so a picture read from a file
    // can give up its decoded pixels. A software renderer composes from them at every draw
    // (scaled and clipped copies), so the pictures it draws keep them (Texture.h).
    if (_software)
        tex->setKeepsPixels(true);
    else
        tex->releasePixelsAfterUpload();
    return t;
}

// --- drawing ------------------------------------------------------------------------------------------

void SdlRenderer::beginFrame(const Color4B& clearColor) {
    // The statistics, the blend mode and the scale start afresh here, so a blend mode set during
    // one frame does not leak into the next.
    updateMapping();
    _stats = {};
    _blend = Blend::Normal;
    clear(clearColor);
}

void SdlRenderer::clear(const Color4B& c) {
    SDL_SetRenderDrawColor(_sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_sdl);
}

void SdlRenderer::drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                              uint8_t opacity, bool flipX, bool flipY) {
    if (!tex || opacity == 0 || rect.size.width <= 0.0f || rect.size.height <= 0.0f) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    float rw = rect.size.width, rh = rect.size.height;
    // p.c times the height is how far the top edge slides sideways, and p.b times the width how
    // far the right end rises or falls. Measuring pixels over the whole quad, not the bare
    // factors, keeps a large quad with a tiny turn from being taken as upright.
    bool upright = std::fabs(p.c) * rh <= kUprightSlack && std::fabs(p.b) * rw <= kUprightSlack;
    if (upright && _rectCopies) {
        copyUpright(tex, rect, p, color, opacity, flipX, flipY);
        return;
    }

    SDL_Vertex v[4];
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    float u0 = rect.origin.x / tw, u1 = (rect.origin.x + rw) / tw;
    float vTop = rect.origin.y / th, vBottom = (rect.origin.y + rh) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    SDL_Color c{color.r, color.g, color.b, opacity};
    // The quad spans 0 to rw and 0 to rh in node space; rect.origin only selects texels. Node y
    // runs up while v runs down the picture, so the corners at y = 0 get vBottom.
    v[0] = vertexAt(p, 0, 0, u0, vBottom, c);
    v[1] = vertexAt(p, rw, 0, u1, vBottom, c);
    v[2] = vertexAt(p, rw, rh, u1, vTop, c);
    v[3] = vertexAt(p, 0, rh, u0, vTop, c);
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (const SDL_Vertex& q : v) {
        minX = std::min(minX, q.position.x), maxX = std::max(maxX, q.position.x);
        minY = std::min(minY, q.position.y), maxY = std::max(maxY, q.position.y);
    }
    // The box around the corners is tested, so a turned quad whose box overlaps the frame is still
    // drawn even if none of its pixels show. This comes before textureFor so that a picture
    // outside the frame causes no upload.
    if (maxX <= 0.0f || maxY <= 0.0f || minX >= float(_w) || minY >= float(_h)) {
        ++_stats.culled;
        return;
    }
    SDL_Texture* t = textureFor(tex, _software ? kPadded : 0);
    if (!t) return;
    // On a GPU renderer this is the same variant 0 texture that copyRect uses, and copyRect leaves
    // its tint and opacity set on it. Here the vertices carry the colour, so leftovers would be
    // applied a second time.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, sdlBlend(_blend));
    if (_software) {
        const SDL_Vertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[0], v[2], v[3]};
        triangle(tex, t, first);
        triangle(tex, t, second);
    } else {
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(_sdl, t, v, 4, kQuad, 6);
    }
    _stats.triangles += 2;
}

// Draws one triangle whose vertices are already in frame pixels. For the software renderer, t must
// be the padded variant, because the coordinates are divided by the picture's size plus one.
void SdlRenderer::triangle(Texture2D* tex, SDL_Texture* t, const SDL_Vertex* in) {
    if (!_software) {
        SDL_RenderGeometry(_sdl, t, in, 3, nullptr, 0);
        return;
    }
    // In texels of the picture: widen each axis' span by one texel (SDL narrows it by one)
    // and address the padded copy, whose texels are the picture's up to its size.
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    float s[3], r[3];
    for (int i = 0; i < 3; ++i) {
        // Coordinates outside 0 to 1 are held at the picture's edge; the picture does not repeat.
        s[i] = std::clamp(in[i].tex_coord.x, 0.0f, 1.0f) * tw;
        r[i] = std::clamp(in[i].tex_coord.y, 0.0f, 1.0f) * th;
    }
    auto widen = [](float* a) {
        float lo = std::min({a[0], a[1], a[2]}), hi = std::max({a[0], a[1], a[2]});
        // A span with no width has nothing to stretch, and dividing by it would blow up.
        if (hi - lo < 1e-4f) return;
        // A span of 4 to 8 texels gets k = 5 / 4 and becomes 4 to 9: the low end stays put and the
        // high end moves out by one.
        float k = (hi - lo + 1.0f) / (hi - lo);
        for (int i = 0; i < 3; ++i) a[i] = lo + (a[i] - lo) * k;
    };
    widen(s);
    widen(r);
    SDL_Vertex out[3];
    for (int i = 0; i < 3; ++i) {
        // SDL takes the whole texel below u * width; aim a quarter texel into the wanted one.
        out[i] = in[i];
        out[i].tex_coord.x = std::min(1.0f, (std::round(s[i]) + 0.25f) / (tw + 1.0f));
        out[i].tex_coord.y = std::min(1.0f, (std::round(r[i]) + 0.25f) / (th + 1.0f));
    }
    SDL_RenderGeometry(_sdl, t, out, 3, nullptr, 0);
}

void SdlRenderer::copyUpright(Texture2D* tex, const Rect& rect, const AffineTransform& p, const Color3B& color,
                              uint8_t opacity, bool flipX, bool flipY) {
    float rw = rect.size.width, rh = rect.size.height;
    // b and c are within the upright slack here, so they are dropped and two opposite corners fix
    // the box. Either may be the smaller one, hence the min and max below.
    float x0 = p.tx, x1 = p.tx + p.a * rw;
    float yBottom = p.ty, yTop = p.ty + p.d * rh;
    long L = snapEdge(std::min(x0, x1)), R = snapEdge(std::max(x0, x1));
    long T = snapEdge(std::min(yBottom, yTop)), B = snapEdge(std::max(yBottom, yTop));
    // On screen the picture is mirrored when the transform mirrors it or the sprite is
    // flipped (both cancel). Screen rows run down while node y runs up, hence d > 0.
    bool mirrorX = (p.a < 0.0f) != flipX;
    bool mirrorY = (p.d > 0.0f) != flipY;
    // Both edges are rounded, not the origin and the size, so neighbouring parts of a sheet agree
    // on their common edge. Origin 10.4 with width 5.3 takes texels 10 up to 16.
    int sx0 = int(std::lround(rect.origin.x)), sy0 = int(std::lround(rect.origin.y));
    int sx1 = int(std::lround(rect.origin.x + rw)), sy1 = int(std::lround(rect.origin.y + rh));
    copyRect(tex, L, T, R, B, sx0, sy0, sx1, sy1, mirrorX, mirrorY, SDL_Color{color.r, color.g, color.b, opacity});
}

// Copies a texel box to a pixel box, both with exclusive right and bottom ends. The software
// renderer tries a kept scaled copy first, then a clipped resample if the box crosses the frame's
// edge; what remains goes to SDL as a single copy.
void SdlRenderer::copyRect(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sx1, int sy1,
                           bool mirrorX, bool mirrorY, SDL_Color color) {
    if (R <= L || B <= T) return;
    if (R <= 0 || B <= 0 || L >= _w || T >= _h) {
        ++_stats.culled;
        return;
    }
    int tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
    sx0 = std::clamp(sx0, 0, tw), sx1 = std::clamp(sx1, 0, tw);
    sy0 = std::clamp(sy0, 0, th), sy1 = std::clamp(sy1, 0, th);
    int sw = sx1 - sx0, sh = sy1 - sy0;
    if (sw <= 0 || sh <= 0) return;

    bool scaled = (R - L) != sw || (B - T) != sh;
    bool inside = L >= 0 && T >= 0 && R <= _w && B <= _h;
    if (_software && scaled && copyPrescaled(tex, L, T, R, B, sx0, sy0, sw, sh, mirrorX, mirrorY, color)) return;
    if (_software && scaled && !inside) {
        copyScaledClipped(tex, L, T, R, B, sx0, sy0, sw, sh, mirrorX, mirrorY, color);
        return;
    }

    SDL_RendererFlip flip = SDL_FLIP_NONE;
    int variant = 0;
    if (_software) {
        // Copy from a mirrored copy of the picture; the source rectangle mirrors with it.
        variant = (mirrorX ? kMirrorX : 0) | (mirrorY ? kMirrorY : 0);
        // Texels 2 to 4 of a picture 10 wide sit at 5 to 7 in its mirrored copy, so the source
        // starts at 10 - 5 = 5.
        if (mirrorX) sx0 = tw - sx1;
        if (mirrorY) sy0 = th - sy1;
    } else {
        flip = SDL_RendererFlip((mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0));
    }
    SDL_Texture* t = textureFor(tex, variant);
    if (!t) return;

    SDL_Rect src{sx0, sy0, sw, sh};
    SDL_Rect dst{int(L), int(T), int(R - L), int(B - T)};
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, color.a);
    // An opaque picture drawn opaque covers what is under it: a plain copy, no blending.
    bool cover = tex->isOpaque() && color.a == 255 && _blend == Blend::Normal;
    SDL_SetTextureBlendMode(t, cover ? SDL_BLENDMODE_NONE : sdlBlend(_blend));
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopy(_sdl, t, &src, &dst);
    else
        SDL_RenderCopyEx(_sdl, t, &src, &dst, 0.0, nullptr, flip);
    ++_stats.rectCopies;
}

// Draws from a copy of the part already resampled to dw x dh, remaking that copy when the request
// differs. False means nothing was drawn and the caller must use another path.
bool SdlRenderer::copyPrescaled(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sw, int sh,
                                bool mirrorX, bool mirrorY, SDL_Color color) {
    long dw = R - L, dh = B - T;
    if (dw > kMaxScaledSide || dh > kMaxScaledSide) return false;
    auto* c = static_cast<ScaledCopy*>(tex->getBackendHandle(this, kScaled));
    // A picture has a single kScaled slot per renderer, so the key includes the source box and the
    // mirroring. Drawing two parts of one sheet in turn counts as a change each time, just like a
    // change of size.
    bool same = c && c->texture && c->dw == dw && c->dh == dh && c->sx0 == sx0 && c->sy0 == sy0 && c->sw == sw &&
                c->sh == sh && c->mirrorX == mirrorX && c->mirrorY == mirrorY;
    if (!same) {
        // The first copy starts at 0 and three replacements follow; the fourth gives 4 and is
        // refused. The count never goes down, but the last copy stays in its slot and still serves
        // draws that match it exactly.
        int changes = c ? c->changes + 1 : 0;
        if (changes > kMaxScaledChanges) return false;
        SDL_Texture* t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, int(dw), int(dh));
        if (!t) return false;
        _columns.resize(size_t(dw));
        // Byte offsets into a source row, worked out once, so that the loop over rows only has to
        // copy pixels.
        for (long j = 0; j < dw; ++j) _columns[size_t(j)] = (sx0 + nearestTexel(j, sw, dw, mirrorX)) * 4;
        _mirrorPixels.resize(size_t(dw) * size_t(dh) * 4u);
        const uint8_t* pixels = tex->getPixels().data();
        size_t row = size_t(tex->getPixelsWide()) * 4u;
        for (long k = 0; k < dh; ++k) {
            const uint8_t* src = pixels + row * size_t(sy0 + nearestTexel(k, sh, dh, mirrorY));
            uint8_t* dst = _mirrorPixels.data() + size_t(k) * size_t(dw) * 4u;
            for (long j = 0; j < dw; ++j) std::memcpy(dst + size_t(j) * 4u, src + _columns[size_t(j)], 4);
        }
        SDL_UpdateTexture(t, nullptr, _mirrorPixels.data(), int(dw) * 4);
        c = new ScaledCopy{t, dw, dh, sx0, sy0, sw, sh, mirrorX, mirrorY, changes};
        tex->setBackendHandle(this, c, destroyScaledCopy, kScaled);
    }
    // Only the visible part is copied, unscaled.
    long cL = std::max(L, 0L), cT = std::max(T, 0L), cR = std::min(R, long(_w)), cB = std::min(B, long(_h));
    // Nothing is visible, but the draw is dealt with; false would send the caller on to another
    // path.
    if (cR <= cL || cB <= cT) return true;
    // For a box from -20 to 80 on a frame 50 wide, the source starts at column 20 and both
    // rectangles are 50 wide.
    SDL_Rect src{int(cL - L), int(cT - T), int(cR - cL), int(cB - cT)};
    SDL_Rect dst{int(cL), int(cT), int(cR - cL), int(cB - cT)};
    SDL_SetTextureColorMod(c->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(c->texture, color.a);
    bool cover = tex->isOpaque() && color.a == 255 && _blend == Blend::Normal;
    SDL_SetTextureBlendMode(c->texture, cover ? SDL_BLENDMODE_NONE : sdlBlend(_blend));
    SDL_RenderCopy(_sdl, c->texture, &src, &dst);
    ++_stats.rectCopies;
    return true;
}

// Resamples just the visible pixels into a reusable scratch texture, then copies them unscaled.
// The cost is bounded by the frame, however large the scaled box is.
void SdlRenderer::copyScaledClipped(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sw, int sh,
                                    bool mirrorX, bool mirrorY, SDL_Color color) {
    long cL = std::max(L, 0L), cT = std::max(T, 0L), cR = std::min(R, long(_w)), cB = std::min(B, long(_h));
    int vw = int(cR - cL), vh = int(cB - cT);
    if (vw <= 0 || vh <= 0) return;
    // The scratch texture only grows, each side on its own, so draws of different shapes settle on
    // one texture that holds them all. If making it fails, the sizes go back to 0 so that the next
    // call starts again from what it needs.
    if (!_scratch || _scratchW < vw || _scratchH < vh) {
        if (_scratch) SDL_DestroyTexture(_scratch);
        _scratchW = std::max(_scratchW, vw);
        _scratchH = std::max(_scratchH, vh);
        _scratch = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, _scratchW, _scratchH);
        if (!_scratch) {
            _scratchW = _scratchH = 0;
            return;
        }
    }
    // Locking waits for the copies already queued from the scratch texture.
    SDL_Rect area{0, 0, vw, vh};
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_scratch, &area, &out, &pitch) != 0) return;
    long dw = R - L, dh = B - T;
    _columns.resize(size_t(vw));
    // The position is counted from the unclipped left edge and scaled by the full width dw, so a
    // pixel shows the same texel however much of the box is cut off. With L = -20, the first
    // visible column is number 20 of the box.
    for (int j = 0; j < vw; ++j) _columns[size_t(j)] = (sx0 + nearestTexel(cL + j - L, sw, dw, mirrorX)) * 4;
    const uint8_t* pixels = tex->getPixels().data();
    size_t row = size_t(tex->getPixelsWide()) * 4u;
    for (int k = 0; k < vh; ++k) {
        const uint8_t* src = pixels + row * size_t(sy0 + nearestTexel(cT + k - T, sh, dh, mirrorY));
        // Rows step by the pitch SDL returned, which may be larger than vw * 4.
        uint8_t* dst = static_cast<uint8_t*>(out) + size_t(pitch) * size_t(k);
        for (int j = 0; j < vw; ++j) std::memcpy(dst + size_t(j) * 4u, src + _columns[size_t(j)], 4);
    }
    SDL_UnlockTexture(_scratch);
    SDL_SetTextureColorMod(_scratch, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(_scratch, color.a);
    bool cover = tex->isOpaque() && color.a == 255 && _blend == Blend::Normal;
    SDL_SetTextureBlendMode(_scratch, cover ? SDL_BLENDMODE_NONE : sdlBlend(_blend));
    SDL_Rect dst{int(cL), int(cT), vw, vh};
    SDL_RenderCopy(_sdl, _scratch, &area, &dst);
    ++_stats.rectCopies;
}

// Tests whether six vertices form an upright rectangle of one colour with the picture laid
// straight on it, and if so copies it. False means nothing was drawn, so the caller can still draw
// the same vertices as triangles.
bool SdlRenderer::copyQuad(Texture2D* tex, const SDL_Vertex* v) {
    constexpr float eps = 1e-3f;
    for (int i = 1; i < 6; ++i) {
        const SDL_Color& a = v[0].color;
        const SDL_Color& b = v[i].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int i = 1; i < 6; ++i) {
        minX = std::min(minX, v[i].position.x), maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y), maxY = std::max(maxY, v[i].position.y);
    }
    if (maxX - minX < eps || maxY - minY < eps) return false;
    // Every vertex on a corner: bit 1 right, bit 2 bottom. Each corner has one u, v.
    int corner[6];
    bool seen[4] = {false, false, false, false};
    SDL_FPoint uv[4];
    for (int i = 0; i < 6; ++i) {
        bool left = std::fabs(v[i].position.x - minX) < eps, right = std::fabs(v[i].position.x - maxX) < eps;
        bool top = std::fabs(v[i].position.y - minY) < eps, bottom = std::fabs(v[i].position.y - maxY) < eps;
        if (!(left || right) || !(top || bottom)) return false;
        int c = (right ? 1 : 0) | (bottom ? 2 : 0);
        corner[i] = c;
        if (seen[c] && (std::fabs(uv[c].x - v[i].tex_coord.x) > 1e-6f || std::fabs(uv[c].y - v[i].tex_coord.y) > 1e-6f))
            return false;
        seen[c] = true;
        uv[c] = v[i].tex_coord;
    }
    // Two different halves that share a diagonal cover the rectangle once.
    auto mask = [&](int first) { return (1 << corner[first]) | (1 << corner[first + 1]) | (1 << corner[first + 2]); };
    int a = mask(0), b = mask(3);
    // Each half must use three different corners, and the halves must differ. Two different sets
    // of three out of four corners include all four between them, so every entry of uv is filled
    // before it is compared below.
    if (__builtin_popcount(unsigned(a)) != 3 || __builtin_popcount(unsigned(b)) != 3 || a == b) return false;
    // Corners 0, 1, 3 give 1011 and corners 0, 2, 3 give 1101, sharing 1001: the diagonal from top
    // left to bottom right. 0110 is the other diagonal. Halves that share a side instead would
    // overlap and leave part of the rectangle empty.
    int shared = a & b;
    if (shared != 0b1001 && shared != 0b0110) return false;
    // The picture upright on it: u follows x only and v follows y only.
    if (std::fabs(uv[0].x - uv[2].x) > 1e-6f || std::fabs(uv[1].x - uv[3].x) > 1e-6f ||
        std::fabs(uv[0].y - uv[1].y) > 1e-6f || std::fabs(uv[2].y - uv[3].y) > 1e-6f)
        return false;
    // Coordinates that run backwards mean a mirrored picture. With uL = 0.75 and uR = 0.25 on 16
    // texels, the source box is 4 to 12 and mirrorX is set.
    float uL = uv[0].x, uR = uv[1].x, vT = uv[0].y, vB = uv[2].y;
    if (uL == uR || vT == vB) return false;
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    copyRect(tex, snapEdge(minX), snapEdge(minY), snapEdge(maxX), snapEdge(maxY),
             int(std::lround(std::min(uL, uR) * tw)), int(std::lround(std::min(vT, vB) * th)),
             int(std::lround(std::max(uL, uR) * tw)), int(std::lround(std::max(vT, vB) * th)), uL > uR, vT > vB,
             v[0].color);
    return true;
}

// Here rect.origin is a position in node space, unlike in drawTexture, where it selects texels.
void SdlRenderer::drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) {
    if (color.a == 0 || rect.size.width <= 0.0f || rect.size.height <= 0.0f) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    bool upright = std::fabs(p.c) * h <= kUprightSlack && std::fabs(p.b) * w <= kUprightSlack;
    if (upright && _rectCopies) {
        Vec2 a = p.apply({x, y}), b = p.apply({x + w, y + h});
        long L = snapEdge(std::min(a.x, b.x)), R = snapEdge(std::max(a.x, b.x));
        long T = snapEdge(std::min(a.y, b.y)), B = snapEdge(std::max(a.y, b.y));
        // Clipping a plain colour needs no matching source change, so the box is simply cut to the
        // frame.
        L = std::max(L, 0L), T = std::max(T, 0L), R = std::min(R, long(_w)), B = std::min(B, long(_h));
        if (R <= L || B <= T) return;
        SDL_Rect r{int(L), int(T), int(R - L), int(B - T)};
        bool opaque = color.a == 255 && _blend == Blend::Normal;
        SDL_SetRenderDrawBlendMode(_sdl, opaque ? SDL_BLENDMODE_NONE : sdlBlend(_blend));
        SDL_SetRenderDrawColor(_sdl, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(_sdl, &r);
        ++_stats.fills;
        return;
    }
    SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex v[4] = {vertexAt(p, x, y, 0, 0, c), vertexAt(p, x + w, y, 0, 0, c), vertexAt(p, x + w, y + h, 0, 0, c),
                       vertexAt(p, x, y + h, 0, 0, c)};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(_sdl, sdlBlend(_blend));
    SDL_RenderGeometry(_sdl, nullptr, v, 4, kQuad, 6);
    _stats.triangles += 2;
}

void SdlRenderer::drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) {
    // Vertices left over after the last full triangle are ignored: 8 vertices draw as 6.
    size_t n = vertices.size() - vertices.size() % 3;
    if (n == 0) return;
    AffineTransform p = toPixels(transform);
    if (!finite(p)) return;
    // The buffer is kept between calls and never shrinks, so its tail may hold old vertices; the
    // code below must go by n, not by its size.
    if (_verts.size() < n) _verts.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& in = vertices[i];
        _verts[i] = SDL_Vertex{SDL_FPoint{p.a * in.x + p.c * in.y + p.tx, p.b * in.x + p.d * in.y + p.ty},
                               SDL_Color{in.color.r, in.color.g, in.color.b, in.color.a}, SDL_FPoint{in.u, in.v}};
    }
    if (!tex) {
        SDL_SetRenderDrawBlendMode(_sdl, sdlBlend(_blend));
        SDL_RenderGeometry(_sdl, nullptr, _verts.data(), int(n), nullptr, 0);
        _stats.triangles += uint32_t(n / 3);
        return;
    }
    SDL_Texture* t = textureFor(tex, _software ? kPadded : 0);
    if (!t) return;
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, sdlBlend(_blend));
    if (!_software) {
        SDL_RenderGeometry(_sdl, t, _verts.data(), int(n), nullptr, 0);
        _stats.triangles += uint32_t(n / 3);
        return;
    }
    // Upright quads (particles that do not turn) are copied; the rest go one by one.
    for (size_t i = 0; i < n;) {
        // Only runs of six starting at i are tried, so a quad is found when its two triangles are
        // adjacent in the list. After a miss the loop moves on by one triangle, and a quad
        // starting there can still be found.
        if (_rectCopies && i + 6 <= n && copyQuad(tex, &_verts[i])) {
            i += 6;
            continue;
        }
        triangle(tex, t, &_verts[i]);
        ++_stats.triangles;
        i += 3;
    }
}

// SDL queues its drawing. Presenting runs the queue for a window; an off-screen frame has nothing
// to present, so the flush is what gets the pixels into the surface.
void SdlRenderer::endFrame() {
    if (_window)
        SDL_RenderPresent(_sdl);
    else
        SDL_RenderFlush(_sdl);
}

// Runs what is queued so far without presenting it.
void SdlRenderer::render() { SDL_RenderFlush(_sdl); }

// --- reading back ------------------------------------------------------------------------------------

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    size_t row = size_t(_w) * 4u;
    rgba.resize(row * size_t(_h));
    width = _w;
    height = _h;
    if (_surface) {
        // Without the flush, draws still in SDL's queue would be missing from the surface.
        SDL_RenderFlush(_sdl);
        for (int y = 0; y < _h; ++y)
            std::memcpy(rgba.data() + row * size_t(y),
                        static_cast<const uint8_t*>(_surface->pixels) + size_t(_surface->pitch) * size_t(y), row);
        return true;
    }
    return SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), int(row)) == 0;
}

Color4B SdlRenderer::readPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return Color4B{0, 0, 0, 0};
    // y counts from the bottom of the frame while rows are stored from the top: in a frame 10
    // high, y = 0 is row 9.
    int row = _h - 1 - y;
    uint8_t px[4] = {0, 0, 0, 0};
    if (_surface) {
        SDL_RenderFlush(_sdl);
        std::memcpy(
            px, static_cast<const uint8_t*>(_surface->pixels) + size_t(_surface->pitch) * size_t(row) + size_t(x) * 4u,
            4);
    } else {
        // Without a surface, a single pixel is fetched from SDL instead of the whole frame. A
        // failed read gives transparent black, the same as a position outside the frame.
        SDL_Rect r{x, row, 1, 1};
        if (SDL_RenderReadPixels(_sdl, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return Color4B{0, 0, 0, 0};
    }
    return Color4B{px[0], px[1], px[2], px[3]};
}

}  // namespace eng
