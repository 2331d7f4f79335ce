/*
 * Cuts a texture and a target rectangle into matching strips and makes one draw call for each cell
 * that has an area. cut works out one axis, in picture pixels and in target units; drawNineSlice
 * runs it for x and y and combines the results. drawLeftPart needs no grid and draws a single
 * quad. Nothing is kept between calls.
 */
#include "ui/NineSlice.h"

#include <algorithm>

#include "ui/UiCommon.h"

namespace eng::detail {

namespace {

// The three spans of one axis: cap, stretchable middle, cap, in picture pixels and in the
// destination.
struct Spans {
    // Four boundaries enclose three spans: span i runs from [i] to [i + 1].
    float src[4];
    float dst[4];
};

Spans cut(float picture, float capStart, float middle, float dest) {
    // The clamps keep the boundaries in rising order inside the picture, even when the given
    // centre reaches past its edge.
    capStart = std::clamp(capStart, 0.0f, picture);
    middle = std::clamp(middle, 0.0f, picture - capStart);
    float capEnd = picture - capStart - middle;
    Spans s{{0.0f, capStart, capStart + middle, picture}, {}};
    float caps = capStart + capEnd;
    // Caps of 10 and 20 in a target of 15 give k = 0.5 and boundaries 0, 5, 5, 15, so the middle
    // vanishes. In a target of 100 they keep their size: 0, 10, 80, 100.
    float k = caps > dest && caps > 0.0f ? dest / caps : 1.0f;  // shrink caps that do not fit
    s.dst[0] = 0.0f;
    s.dst[1] = capStart * k;
    s.dst[2] = dest - capEnd * k;
    s.dst[3] = dest;
    return s;
}

}  // namespace

void drawNineSlice(Renderer* renderer, Texture2D* tex, const Rect& centre, const Rect& dest,
                   const AffineTransform& transform, const Color3B& color, uint8_t opacity) {
    if (!renderer || !tex || dest.size.width <= 0.0f || dest.size.height <= 0.0f) return;
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    if (tw <= 0.0f || th <= 0.0f) return;
    // A centre without area turns both axes into pure middle, so only the centre cell is drawn.
    bool whole = centre.size.width <= 0.0f || centre.size.height <= 0.0f;
    Spans xs =
        whole ? cut(tw, 0.0f, tw, dest.size.width) : cut(tw, centre.origin.x, centre.size.width, dest.size.width);
    Spans ys =
        whole ? cut(th, 0.0f, th, dest.size.height) : cut(th, centre.origin.y, centre.size.height, dest.size.height);
    for (int row = 0; row < 3; ++row) {
        // Picture rows run top down; the node's y runs bottom up.
        float sy = ys.src[row], sh = ys.src[row + 1] - ys.src[row];
        // With a target 100 high and a top cap of 10, row 0 covers y from 90 to 100.
        float dTop = dest.size.height - ys.dst[row], dBottom = dest.size.height - ys.dst[row + 1];
        if (sh <= 0.0f || dTop - dBottom <= 0.0f) continue;
        for (int col = 0; col < 3; ++col) {
            float sx = xs.src[col], sw = xs.src[col + 1] - xs.src[col];
            float dw = xs.dst[col + 1] - xs.dst[col];
            if (sw <= 0.0f || dw <= 0.0f) continue;
            Rect to(dest.origin.x + xs.dst[col], dest.origin.y + dBottom, dw, dTop - dBottom);
            renderer->drawTexture(tex, Rect(sx, sy, sw, sh), transform.after(rectToRect(Size(sw, sh), to)), color,
                                  opacity, false, false);
        }
    }
}

void drawLeftPart(Renderer* renderer, Texture2D* tex, float fraction, const Rect& dest,
                  const AffineTransform& transform, const Color3B& color, uint8_t opacity) {
    if (!renderer || !tex || fraction <= 0.0f || dest.size.width <= 0.0f || dest.size.height <= 0.0f) return;
    // The fraction cuts only the picture. To avoid distortion the caller passes a dest narrowed by
    // the same fraction, as Slider::draw does.
    fraction = std::min(fraction, 1.0f);
    Size part(float(tex->getPixelsWide()) * fraction, float(tex->getPixelsHigh()));
    if (part.width <= 0.0f || part.height <= 0.0f) return;
    renderer->drawTexture(tex, Rect(Vec2::ZERO, part), transform.after(rectToRect(part, dest)), color, opacity, false,
                          false);
}

}  // namespace eng::detail
