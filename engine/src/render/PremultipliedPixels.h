// Straight and premultiplied pixels of the software frame (engine-internal).
//
// The software frame and its pictures hold 32-bit premultiplied a8r8g8b8 pixels (B, G, R, A
// in memory on little-endian machines); colours come in straight and are read back
// straight. Products of 8-bit values are rounded to the nearest level.
#pragma once

#include <algorithm>
#include <cstdint>

#include "eng/Types.h"

namespace eng::render {

/// c * a / 255, rounded to the nearest level (c and a 0 to 255).
inline uint32_t mul255(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128u;
    return (t + (t >> 8)) >> 8;
}

/// Straight RGBA bytes to a premultiplied a8r8g8b8 pixel.
inline uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(a) << 24) | (mul255(r, a) << 16) | (mul255(g, a) << 8) | mul255(b, a);
}

/// A premultiplied a8r8g8b8 pixel to straight RGBA.
inline Color4B unpremultiply(uint32_t px) {
    uint32_t a = px >> 24;
    if (a == 0) return Color4B{0, 0, 0, 0};
    auto un = [a](uint32_t c) { return uint8_t(std::min(255u, (c * 255u + a / 2u) / a)); };
    return Color4B{un((px >> 16) & 0xffu), un((px >> 8) & 0xffu), un(px & 0xffu), uint8_t(a)};
}

}  // namespace eng::render
