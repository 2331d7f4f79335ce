// PNG files: writing the pack's pictures. Reading and judging pictures is the engine's
// (eng/Texture.h), so the audit sees a picture exactly as the game does.
#pragma once

#include <string>

#include "Canvas.h"

namespace gen {

/// An RGBA picture as PNG bytes (8 bits per channel, not interlaced).
std::string encodePng(const Image& image);

}  // namespace gen
