// The fonts of the pack: "ARLRDBD.TTF" is a free font from Debian's packages (DejaVu Sans
// Bold from fonts-dejavu-core) under the name the game asks for; "font_3.fnt" is a bitmap
// font in the text .fnt format with one page picture, rendered from the same font; and a
// note of the font's licence goes with them.
#pragma once

#include <string>

#include "Canvas.h"
#include "core/AssetManifest.h"

namespace gen {

/// True for the fonts, the bitmap font's page and the licence note.
bool isFontFile(const assets::Entry& entry);
bool makeFontFile(const assets::Entry& entry, std::string& bytes, std::string& error);

/// The characters the bitmap font holds.
const std::string& bitmapFontCharacters();

/// The bitmap font's glyphs: a fill over a dark rim, so the numbers read on any banner.
inline constexpr Rgba kBitmapFontFill = rgb(0xFFD23F), kBitmapFontEdge = rgb(0x3B1F0A);

}  // namespace gen
