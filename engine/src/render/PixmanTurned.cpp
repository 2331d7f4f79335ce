// The pixman renderer's turned path: a turned or skewed quad is filled span by span through
// its inverse map (AffineFill.h); sampled bilinearly, a part drawn smaller than its texels is
// filtered down to its drawn size first.
#include "eng/Math.h"
#include "render/PixmanMaps.h"
#include "render/PixmanPictures.h"

namespace eng {

using render::filterOf;
using render::invert;

namespace {

/// A turned part sampled bilinearly is filtered down first when it is drawn at less than
/// this many pixels a texel along either side.
constexpr double kDownscaled = 0.9;

}  // namespace

void PixmanRenderer::paintTurned(Texture2D* tex, Part* part, int sw, int sh, const Map& m, const Color3B& color,
                                 uint8_t opacity) {
    pixman_image_t* img = part->img;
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
        double lu = math::hypot(m.a, m.b), lv = math::hypot(m.c, m.d);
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

}  // namespace eng
