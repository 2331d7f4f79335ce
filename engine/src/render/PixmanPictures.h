// The pictures software frames draw from (engine-internal).
//
// A texture's picture is converted once to premultiplied pixels the first time any pixman
// renderer draws it, and that copy is shared by all of them: it lives with the texture,
// under one key. Each part of a picture that is drawn (an atlas region, a glyph) gets its
// own small pixman image over the same pixels, made once, and keeps the copies made of it
// for drawing it at another size (PixmanCopies.cpp).
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/PixmanRenderer.h"

namespace eng {

class Texture2D;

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

namespace render {

/// A texture's pixels, premultiplied, with the parts drawn of it.
struct Picture {
    std::vector<uint32_t> bits;
    int w = 0, h = 0;
    std::unordered_map<uint64_t, std::unique_ptr<PixmanRenderer::Part>> parts;  // by x, y, w, h

    /// Texels [x, x + pw) x [y, y + ph) of the picture as a pixman image over its pixels
    /// (made once); null when pixman cannot make one.
    PixmanRenderer::Part* part(int x, int y, int pw, int ph);
};

/// The texture's picture, converted on first use; null when the texture has no pixels.
Picture* pictureOf(Texture2D* tex);

}  // namespace render
}  // namespace eng
