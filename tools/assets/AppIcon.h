// The program's icon (the desktop entry's and the software centre's): the numbers 1, 2 and
// 3 in the pack's colours over a sky and a green hill, on a rounded square. Drawn with the
// pack's canvas and font, at any size, so every size is sharp.
#pragma once

#include <string>

#include "Canvas.h"

namespace gen {

/// The icon as a square picture of `size` pixels (16 to 1024).
Image drawAppIcon(int size);

/// Writes the icon as a PNG file; false with a message when it cannot.
bool writeAppIcon(const std::string& path, int size, std::string& error);

}  // namespace gen
