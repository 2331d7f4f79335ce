// PNG files: writing the pack's pictures, through the engine's PNG writer (eng/PngEncode.h).
// Reading and judging pictures is the engine's too (eng/Texture.h), so the audit sees a
// picture exactly as the game does.
#pragma once

#include <string>

#include "Canvas.h"

namespace gen {

/// An RGBA picture as PNG bytes (8 bits per channel, not interlaced); empty when it cannot
/// be encoded (an empty picture).
std::string encodePng(const Image& image);

}  // namespace gen
