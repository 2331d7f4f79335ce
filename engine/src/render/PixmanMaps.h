// Texel-to-pixel maps of the software frame (engine-internal): the small pieces of geometry
// the pixman renderer's drawing paths share.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <cmath>

#include "eng/Texture.h"
#include "eng/Types.h"
#include "render/AffineFill.h"

namespace eng::render {

/// How far (in pixels, over the whole quad) a corner may lean and the quad still count as
/// upright: rotations that come back to 0 or 360 degrees leave a little rounding behind.
constexpr double kUprightSlack = 1e-3;

/// The first pixel whose centre is at or after `v`: a quad covers the pixels whose centres
/// it covers, and an edge through a centre takes that pixel on its left or top side.
inline long snapEdge(double v) {
    double c = std::ceil(v - 0.5);
    return long(std::clamp(c, -1.0e8, 1.0e8));
}

inline bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

/// Frame pixels to texels: the inverse of a texel-to-pixel map.
inline bool invert(double a, double b, double c, double d, double tx, double ty, affine::InverseMap& out) {
    double det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
    out = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    return true;
}

/// The same inverse as pixman takes it.
inline bool sourceTransform(double a, double b, double c, double d, double tx, double ty, pixman_transform_t& out) {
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

/// The sampling a texture's scale mode asks for.
inline pixman_filter_t filterOf(const Texture2D* tex) {
    return tex->getScaleMode() == Texture2D::ScaleMode::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
}

}  // namespace eng::render
