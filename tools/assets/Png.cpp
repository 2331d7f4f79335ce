/*
 * Hands the picture's rows to the engine's encoder as tightly packed RGBA, four bytes a pixel.
 */
#include "Png.h"

#include <eng/PngEncode.h>

namespace gen {

std::string encodePng(const Image& img) {
    std::vector<uint8_t> png;
    std::string error;
    if (!eng::encodePng(img.pixels.data(), img.width, img.height, img.width * 4, png, error)) return {};
    return std::string(png.begin(), png.end());
}

}  // namespace gen
