// The pixman renderer's triangles: a textured batch is drawn two triangles at a time as one
// quad where they make one (particles, skeleton regions), else one triangle at a time
// through pixman's rasteriser.
#include <vector>

#include "render/PixmanMaps.h"
#include "render/PixmanPictures.h"

namespace eng {

using render::filterOf;
using render::finite;
using render::Picture;
using render::pictureOf;
using render::sourceTransform;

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
    int sx0 = std::clamp(int(std::lround(u0 * pic->w)), 0, pic->w),
        sx1 = std::clamp(int(std::lround(u1 * pic->w)), 0, pic->w);
    int sy0 = std::clamp(int(std::lround(v0 * pic->h)), 0, pic->h),
        sy1 = std::clamp(int(std::lround(v1 * pic->h)), 0, pic->h);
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
    Map m{(double(at[1].x) - at[0].x) / sw,
          (double(at[1].y) - at[0].y) / sw,
          (double(at[2].x) - at[0].x) / sh,
          (double(at[2].y) - at[0].y) / sh,
          at[0].x,
          at[0].y};
    const Color4B& c = v[0].color;
    paint(tex, part, sw, sh, m, Color3B{c.r, c.g, c.b}, c.a);
    return true;
}

void PixmanRenderer::drawTriangle(Texture2D* tex, const Vertex* v, const AffineTransform& p) {
    Vec2 q[3] = {p.apply({v[0].x, v[0].y}), p.apply({v[1].x, v[1].y}), p.apply({v[2].x, v[2].y})};
    // One colour for the triangle: the average of its corners.
    int r = (v[0].color.r + v[1].color.r + v[2].color.r + 1) / 3,
        g = (v[0].color.g + v[1].color.g + v[2].color.g + 1) / 3;
    int b = (v[0].color.b + v[1].color.b + v[2].color.b + 1) / 3,
        a = (v[0].color.a + v[1].color.a + v[2].color.a + 1) / 3;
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

void PixmanRenderer::drawTriangles(Texture2D* tex, const std::vector<Vertex>& vertices,
                                   const AffineTransform& transform) {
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

}  // namespace eng
