// Writing pictures as PNG: the engine's one PNG writer (SDL_image's, on libpng), for
// screenshots and for the tools that make the pack's pictures. The picture is encoded into
// memory, so the caller decides how the bytes reach a file (whole, or not at all).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

/// Encodes `width` x `height` RGBA8 pixels (top row first, `pitch` bytes a row) as PNG bytes:
/// 8 bits a channel with alpha, not interlaced. False with the reason when it cannot.
bool encodePng(const uint8_t* rgba, int width, int height, int pitch, std::vector<uint8_t>& png, std::string& error);

}  // namespace eng
