// The pixman renderer's kept copies of a picture part: scaled to the size it is drawn upright
// at, and filtered down inside a transparent frame for turned drawing.
#include "render/PixmanPictures.h"

namespace eng {

namespace {

/// Copies replaced by one of another size before a part is drawn without a kept copy.
constexpr int kMaxScaledChanges = 3;
/// Largest side of a kept copy (pixels).
constexpr long kMaxScaledSide = 4096;

}  // namespace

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
    if (f.changes > kMaxScaledChanges || dw <= 0 || dh <= 0 || dw > kMaxScaledSide || dh > kMaxScaledSide) return false;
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

}  // namespace eng
