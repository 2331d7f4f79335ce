// Design points to frame pixels, shared by the renderers (engine-internal).
#pragma once

#include "eng/Types.h"

namespace eng::render {

/// Pixels per design point of a frame of w x h pixels: the running view scales design points
/// to its frame, and a frame of another size than the view's (a high-density window, a
/// screenshot or video of another size) scales on top of that. 1 without a running view.
Vec2 viewScale(int widthPx, int heightPx);

/// A node-to-design-points transform followed by the frame's mapping: x_px = sx * x,
/// y_px = h - sy * y (pixels have their origin at the top left).
inline AffineTransform toPixels(const AffineTransform& t, float sx, float sy, int heightPx) {
    return {sx * t.a, -sy * t.b, sx * t.c, -sy * t.d, sx * t.tx, float(heightPx) - sy * t.ty};
}

}  // namespace eng::render
