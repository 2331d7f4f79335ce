// Nine-slice drawing: a picture cut into a 3 x 3 grid by its cap insets, drawn into a
// rectangle so that the corners keep their size, the edges stretch along one axis and the
// centre stretches along both.
#pragma once

#include "eng/Renderer.h"
#include "eng/Texture.h"

namespace eng::detail {

/// Draws `tex` into `dest` (a rectangle of a node's space). `centre` is the stretchable
/// centre of the picture in its pixels, origin top left; an empty one stretches the whole
/// picture. When `dest` is smaller than the caps, they shrink in proportion.
void drawNineSlice(Renderer* renderer, Texture2D* tex, const Rect& centre, const Rect& dest,
                   const AffineTransform& transform, const Color3B& color, uint8_t opacity);

/// Draws the left `fraction` (0..1) of `tex` stretched into `dest`.
void drawLeftPart(Renderer* renderer, Texture2D* tex, float fraction, const Rect& dest,
                  const AffineTransform& transform, const Color3B& color, uint8_t opacity);

}  // namespace eng::detail
