// Reading the pixman renderer's frame back: straight RGBA pixels, one pixel, or the frame's own
// premultiplied memory.
#include "render/PixmanRenderer.h"
#include "render/PremultipliedPixels.h"

namespace eng {

using render::unpremultiply;

// Settling with covers = false writes a pending clear, so a frame nothing was drawn into still
// reads back as its clear colour.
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
    // y counts up from the bottom while rows are stored top first: in a frame 100 pixels high, y =
    // 0 reads row 99.
    return unpremultiply(_bits[size_t(_h - 1 - y) * size_t(_w) + size_t(x)]);
}

bool PixmanRenderer::peekFrame(FrameView& out) {
    settleClear(0, 0, 0, 0, false);
    // The view points into _bits itself, so later drawing changes what it shows.
    out.pixels = reinterpret_cast<const uint8_t*>(_bits.data());
    out.width = _w;
    out.height = _h;
    out.stride = _w * 4;
    return true;
}

}  // namespace eng
