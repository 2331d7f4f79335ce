// PNG files: writing the pack's pictures and checking any picture a pack holds.
#pragma once

#include <string>

#include "Canvas.h"

namespace gen {

/// An RGBA picture as PNG bytes (8 bits per channel, not interlaced).
std::string encodePng(const Image& image);

struct PngInfo {
    bool ok = false;
    int width = 0, height = 0;
    std::string error;  // why it does not load, when !ok
};

/// Checks a PNG completely: signature, chunk lengths and CRCs, the header, and that the
/// compressed image data inflates to exactly the rows the header promises.
PngInfo checkPng(const std::string& bytes);

/// Decodes a PNG written by encodePng (RGBA, 8 bits); false with a reason otherwise.
bool decodePng(const std::string& bytes, Image& out, std::string* error = nullptr);

}  // namespace gen
