// Filling a turned picture into a software frame (engine-internal).
//
// A turned or skewed picture covers a parallelogram of the frame. It is filled row by row:
// for each row only the run of pixels whose centres map into the picture is touched, and
// along the run the texel position steps by a constant amount, so a pixel costs one texel
// fetch (nearest) or four (bilinear) and one blend. Outside the picture is transparent, so
// bilinear sampling fades the picture's edge over one texel, as a picture drawn through a
// compositing library with no repeat does.
//
// Pixels are 32-bit premultiplied a8r8g8b8 (B, G, R, A in memory on little-endian machines),
// the software frame's format. The arithmetic is integer and exact: the SIMD path and the
// plain path give the same bytes, so frames are the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::affine {

/// The texels a picture part is sampled from: `width` x `height` pixels, `stride` pixels apart
/// from one row to the next. A `framed` source has a transparent frame one texel wide around
/// them in memory (`pixels` is still its first inner texel), so bilinear taps that reach past
/// an edge read the frame instead of being checked one by one.
struct Source {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool framed = false;
};

/// The frame filled: `width` x `height` pixels, `stride` pixels a row.
struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

/// Frame pixel to texel: a pixel centre (x + 0.5, y + 0.5) samples the texel position
/// u = a x + c y + tx, v = b x + d y + ty (texel units, the part's top-left corner at 0, 0).
struct InverseMap {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

enum class Sampling { Nearest, Bilinear };

/// How a sampled pixel meets the frame: over it (the normal blend) or added to it.
enum class Blend { Over, Add };

/// What the sampled pixel is multiplied by: a colour tint and an opacity, each 0 to 255.
struct Paint {
    uint8_t r = 255, g = 255, b = 255, opacity = 255;
    bool plain() const { return r == 255 && g == 255 && b == 255 && opacity == 255; }
};

/// The box of frame pixels [left, right) x [top, bottom) a fill may touch (already clipped
/// to the frame).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// Reusable row buffer, so a fill allocates nothing once it has grown.
struct Scratch {
    std::vector<uint32_t> row;
};

/// Which vector instructions a fill may use. Every choice gives the same bytes; the
/// narrower ones are there for tests and for machines without the wider units.
enum class Vectors {
    Widest,  ///< the widest this machine has (256-bit where the processor offers it)
    Sse2,    ///< 128-bit (SSE2 on x86, WebAssembly's SIMD in a web page)
    None,    ///< plain integer arithmetic
};

/// Fills the picture through `map` into the box of `target` and returns how many frame
/// pixels it visited. Draws nothing when a step of the map (a, b, c, d) is 32767 texels or
/// more, or when a texel position over the box, translation included, reaches 2^30 texels:
/// beyond what 16.16 positions in 64-bit sums hold.
uint64_t fill(const Source& source, const Target& target, const InverseMap& map, const Box& box, Sampling sampling,
              Blend blend, const Paint& paint, Scratch& scratch, Vectors vectors = Vectors::Widest);

/// Whether this machine and build have the 256-bit path (else Widest is Sse2 or None).
bool hasWideVectors();

}  // namespace eng::affine
