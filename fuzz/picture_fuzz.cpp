// The picture reader on any bytes: the header check, then the decoder for what passes it.
// A decoded picture has exactly the size its header gave and four bytes a pixel.
#include <eng/Texture.h>

#include <string>
#include <vector>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    int width = 0, height = 0;
    std::string error;
    if (!eng::readPictureHeader(data, size, width, height, error)) return 0;
    if (width <= 0 || height <= 0 || width > eng::Texture2D::kMaxSide || height > eng::Texture2D::kMaxSide)
        __builtin_trap();  // the header check let through a size it must refuse
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (eng::decodePicture(data, size, w, h, rgba, error)) {
        if (w != width || h != height || rgba.size() != size_t(w) * size_t(h) * 4) __builtin_trap();
    }
    return 0;
}
