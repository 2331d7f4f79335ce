// A small RGBA canvas with anti-aliased shapes and text, for the placeholder pictures.
//
// Coordinates are pixels with the origin at the top-left corner and y going down (the
// row order of a PNG). Shapes are drawn from signed distances, so their edges are smooth
// and everything outside a shape stays exactly transparent, which the game's pixel hit test
// relies on. Colours are straight (not premultiplied) RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

/// A colour from 0xRRGGBB and an alpha.
constexpr Rgba rgb(uint32_t hex, uint8_t a = 255) {
    return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), a};
}
/// The colour mixed towards white (t > 0) or black (t < 0), t in [-1, 1].
Rgba shade(Rgba c, float t);
Rgba withAlpha(Rgba c, uint8_t a);
/// A bright, distinct colour for a number or name (hue spread by the golden angle).
Rgba paletteColour(int i);

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba c);
};

struct Pt {
    float x = 0, y = 0;
};

/// Where one text drawn on a canvas lies: the pixels its fill covers fully (`body`) and the
/// pixels two pixels out from its fill (`ring`), which is what the glyphs are read against:
/// the outline when there is one, else the picture behind. Indices are y * width + x.
struct TextMark {
    std::string words;
    Rgba fill, edge;
    int outline = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the inked box, outline included
    std::vector<int> body, ring;
};

struct Glyphs;  // one line of text as the font renders it (Canvas.cpp)

class Canvas {
public:
    explicit Canvas(Image& image) : _img(image) {}
    int width() const { return _img.width; }
    int height() const { return _img.height; }

    void fill(Rgba c);
    void rect(float x0, float y0, float x1, float y1, Rgba c);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    /// A rounded rectangle with a border of width `border` in `edge`.
    void panel(float x0, float y0, float x1, float y1, float radius, Rgba fill, Rgba edge, float border);
    void circle(float cx, float cy, float r, Rgba c);
    void ring(float cx, float cy, float r, float width, Rgba c);
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void polygon(const std::vector<Pt>& points, Rgba c);
    /// A thick line with round ends.
    void line(float x0, float y0, float x1, float y1, float width, Rgba c);
    /// A polyline of round-ended segments.
    void path(const std::vector<Pt>& points, float width, Rgba c);
    /// A rectangle filled with a vertical gradient from `top` to `bottom`.
    void gradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom);

    /// Text centred on (cx, cy), as large as fits in maxW x maxH; an outline of `outline`
    /// pixels in `edge` when outline > 0. Returns false when no font is available.
    bool text(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, Rgba edge = {},
              int outline = 0);
    /// Only the outline of the text (its stroked contour, hollow inside).
    bool textOutline(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, int outline);

    /// Blends one pixel with coverage `cover` in [0, 1].
    void blend(int x, int y, Rgba c, float cover);

    /// From now on every text drawn is also noted in `marks` (null: no longer).
    void noteTexts(std::vector<TextMark>* marks) { _marks = marks; }

private:
    template <class Dist>
    void shape(float x0, float y0, float x1, float y1, Rgba c, Dist dist);
    bool drawText(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, int outline,
                  bool outlineOnly, Rgba edge);
    void noteText(const std::string& s, const Glyphs& g, float cx, float cy, Rgba fill, Rgba edge, int outline);
    Image& _img;
    std::vector<TextMark>* _marks = nullptr;
};

/// One character in the pack's font: the fill over an outline, in a picture as tall as a
/// line of the font (the pen's top-left corner is the picture's top-left corner).
struct Glyph {
    Image image;
    int advance = 0;     // pen advance after the character
    int lineHeight = 0;  // height of a line of the font, outline included
    int ascent = 0;      // from the line's top to the baseline
};
bool renderGlyph(uint32_t ch, int size, int outline, Rgba fill, Rgba edge, Glyph& out);

/// True when a font for drawing text was found on this machine.
bool haveTextFont();
/// Path of the TrueType font the pictures and fonts of the pack are drawn with ("" if none).
const std::string& textFontPath();

}  // namespace gen
