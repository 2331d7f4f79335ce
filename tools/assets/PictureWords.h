// The words and numbers the pack draws on its pictures, with their colours, read back from
// the pictures themselves: for every text a recipe draws, the colour of its glyphs, its
// outline, what lies behind the glyphs and the contrast between the two (the relative
// luminance ratio of the web's accessibility guidelines; 4.5 is what body text needs).
//
//   tilkoland-assets words [--language CODE] [--group NAME]...   prints the table
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Canvas.h"
#include "core/AssetManifest.h"

namespace gen {

/// The least contrast a word or number on a picture may have.
inline constexpr double kReadableContrast = 4.5;

/// Relative luminance of an sRGB colour (alpha ignored), 0 (black) to 1 (white).
double relativeLuminance(Rgba c);
/// (lighter + 0.05) / (darker + 0.05), 1 to 21.
double contrastRatio(Rgba a, Rgba b);
/// `top` laid over `ground` by its alpha (the result is opaque).
Rgba over(Rgba top, Rgba ground);

struct WordsRow {
    std::string file;   // the picture (or the bitmap font) the text is drawn on
    std::string words;  // what it says
    Rgba fill, edge;    // glyph colour, outline colour
    int outline = 0;    // outline width in pixels (0: none)
    Rgba behind;        // the worst colour next to the glyphs (outline or picture)
    double contrast = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the text's box in the picture, in pixels
};

/// Reads one noted text off the finished picture. Where the picture is not opaque the
/// glyphs are read over black and over white (whatever the scene shows there), the worse
/// counting; of the pixels around the glyphs the 2 % that stand out least are let go (inner
/// corners of the glyphs, where the smoothing of two edges meets).
WordsRow readText(const Image& img, const TextMark& mark, const std::string& file);

/// The texts drawn on one picture of the pack (none for pages of atlases and fonts).
std::vector<WordsRow> textsOf(const assets::Entry& entry);

/// Every text of the pack's pictures in `entries`, and the glyph colours of its bitmap font.
std::vector<WordsRow> pictureWords(const std::vector<const assets::Entry*>& entries);

/// The table as tab-separated lines with a header.
void writePictureWords(std::ostream& out, const std::vector<WordsRow>& rows);

}  // namespace gen
