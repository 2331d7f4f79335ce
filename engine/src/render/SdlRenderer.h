// The renderer on SDL2's 2D renderer API (engine-internal).
//
// Off-screen: SDL's software renderer on an RGBA32 surface this object owns (headless
// runs, screenshots, render targets). Window: the window's renderer, accelerated if it can.
//
// Each Texture2D gets one SDL_Texture per SDL renderer, made on first draw and kept by the
// texture. Three things of SDL's software renderer are worked around here:
//  - it flips a picture only through its rotate-and-zoom path, which makes temporary
//    surfaces on every draw; a flipped quad is copied from a mirrored copy of the picture
//    made once instead (texture variants 1 to 3);
//  - its triangle filler maps each triangle's span of texels [min, max] onto [min, max - 1],
//    and it turns pairs of triangles that make an axis-aligned rectangle into copies that
//    get a turned picture's texture coordinates wrong. Triangles are handed to it one by
//    one, with the span widened by one texel into a copy of the picture padded by one
//    texel on the right and at the bottom (variant 4), so they sample what nearest
//    sampling of the picture gives;
//  - it scales a copy that crosses the frame's edge into a temporary surface of the whole
//    quad on every draw, and its scaled blending copy is slow. A picture drawn at another
//    size is scaled once, with the texels nearest sampling of the whole quad picks, into a
//    copy kept with the texture (variant 8) while the size stays the same; only its
//    visible part is then copied, unscaled (so a scaled picture scrolling off the screen
//    does not wobble). A picture whose size keeps changing is scaled on each draw instead:
//    only the visible part, into one scratch texture kept for the purpose.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "eng/Renderer.h"

namespace eng {

class SdlRenderer final : public Renderer {
public:
    /// How design points become pixels.
    enum class Mapping {
        FollowView,     ///< the design area of the running view covers the whole frame
        PixelPerPoint,  ///< 1 point = 1 pixel, GL origin at the bottom-left pixel
    };

    static std::unique_ptr<SdlRenderer> createOffscreen(int widthPx, int heightPx, Mapping mapping);
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    ~SdlRenderer() override;

    void beginFrame(const Color4B& clear) override;
    void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& transform, const Color3B& color,
                     uint8_t opacity, bool flipX, bool flipY) override;
    void drawSolid(const Rect& rect, const AffineTransform& transform, const Color4B& color) override;
    void drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices, const AffineTransform& transform) override;
    void endFrame() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Color4B readPixel(int x, int y) override;
    void render() override;
    int getPixelWidth() const override { return _w; }
    int getPixelHeight() const override { return _h; }
    Vec2 getPixelScale() const override { return {_sx, _sy}; }

    /// Clears the whole frame without starting a new one (statistics stay).
    void clear(const Color4B& color);
    /// The off-screen surface (RGBA32), null for a window.
    SDL_Surface* surface() const { return _surface; }
    SDL_Renderer* sdl() const { return _sdl; }
    bool isSoftware() const { return _software; }

private:
    SdlRenderer() = default;
    void updateMapping();
    /// The SDL texture of a picture for this renderer (made on first use), or null.
    SDL_Texture* textureFor(Texture2D* tex, int variant);
    /// Node space to pixels: the transform followed by the design-to-pixel mapping.
    AffineTransform toPixels(const AffineTransform& t) const;
    void copyUpright(Texture2D* tex, const Rect& rect, const AffineTransform& p, const Color3B& color, uint8_t opacity,
                     bool flipX, bool flipY);
    /// Copies texels [sx0, sx1) x [sy0, sy1) of a picture onto pixels [L, R) x [T, B).
    void copyRect(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sx1, int sy1, bool mirrorX,
                  bool mirrorY, SDL_Color color);
    /// A scaled copy (software) from a copy of the picture scaled once to that size and kept
    /// while the size stays the same; false when the size keeps changing or is too big.
    bool copyPrescaled(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sw, int sh, bool mirrorX,
                       bool mirrorY, SDL_Color color);
    /// A scaled copy that crosses the frame's edge (software): the visible part is scaled
    /// into a scratch texture here and copied from there unscaled.
    void copyScaledClipped(Texture2D* tex, long L, long T, long R, long B, int sx0, int sy0, int sw, int sh,
                           bool mirrorX, bool mirrorY, SDL_Color color);
    /// Two triangles (pixel space, u, v in 0..1) that make an upright rectangle with an
    /// axis-aligned picture on it, drawn as a copy; false when they do not.
    bool copyQuad(Texture2D* tex, const SDL_Vertex* six);
    /// One textured triangle in pixel space (u, v in 0..1 of the picture).
    void triangle(Texture2D* tex, SDL_Texture* t, const SDL_Vertex* three);

    SDL_Renderer* _sdl = nullptr;
    SDL_Surface* _surface = nullptr;
    SDL_Window* _window = nullptr;
    bool _software = false;
    Mapping _mapping = Mapping::FollowView;
    int _w = 0, _h = 0;
    float _sx = 1.0f, _sy = 1.0f;
    std::vector<SDL_Vertex> _verts;      // reused by the triangle paths
    std::vector<uint8_t> _mirrorPixels;  // reused while making mirrored copies
    SDL_Texture* _scratch = nullptr;     // the visible part of a scaled copy crossing an edge
    int _scratchW = 0, _scratchH = 0;
    std::vector<int> _columns;  // texel column of each scratch column
};

}  // namespace eng
