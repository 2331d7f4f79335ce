// The pixman renderer's upright path: a quad that is not turned or skewed is snapped to whole
// pixels and copied as a rectangle, at its own size plainly, else from a copy scaled to the
// snapped box (kept while the size holds) or scaled on the way.
#include "render/PixmanMaps.h"
#include "render/PixmanPictures.h"

namespace eng {

using render::filterOf;
using render::snapEdge;

void PixmanRenderer::paintUpright(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color,
                                  uint8_t opacity) {
    pixman_image_t* img = part->img;
    bool opaqueCopy = tex->isOpaque() && opacity == 255;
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
}

}  // namespace eng
