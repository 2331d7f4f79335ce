/*
 * Produces the bytes of the pack's TrueType font, the bitmap font's description, its page picture
 * and the licence note. makeFontFile chooses by the entry's kind; the TrueType font is copied as
 * it is and the note is put together as text. For the description and the page it builds one
 * BitmapFont model by rendering, cropping and packing the characters, then writes that model out
 * as text or as a picture. The model is built anew on every call, so the two files match only
 * because both calls use the same characters, constants and page size from the manifest.
 */
#include "Fonts.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "Canvas.h"
#include "Png.h"

namespace gen {
namespace {

// Goes to renderGlyph and also into the info line of the .fnt text, so the description states the
// size that was really rendered.
constexpr int kSize = 100;   // the size the game draws its number labels at
constexpr int kOutline = 5;  // the width of the dark rim

bool endsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    // The length test comes first because the subtraction is unsigned and would wrap round for a
    // string shorter than the suffix.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Returns an empty string both for a file that cannot be opened and for an empty one; the callers
// treat either as nothing read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct PlacedGlyph {
    uint32_t ch = 0;
    Image image;  // cropped to its ink
    int x = 0, y = 0, xoffset = 0, yoffset = 0, advance = 0;
};

// The bitmap font as one model: glyphs cropped to their ink and packed on the page.
struct BitmapFont {
    int lineHeight = 0, base = 0, pageW = 0, pageH = 0;
    std::vector<PlacedGlyph> glyphs;
};

// Packs the glyphs in rows from left to right, in the order of bitmapFontCharacters. On failure
// `error` is set and `font` may be partly filled, so callers must drop it.
bool buildBitmapFont(int pageW, int pageH, BitmapFont& font, std::string& error) {
    if (!haveTextFont()) {
        error = "no TrueType font to render the bitmap font from (install fonts-dejavu-core)";
        return false;
    }
    font.pageW = pageW, font.pageH = pageH;
    // The next free corner, two pixels in from the page's edge; `shelf` is the height of the
    // tallest glyph in the current row.
    int x = 2, y = 2, shelf = 0;
    for (char c : bitmapFontCharacters()) {
        Glyph g;
        if (!renderGlyph(uint32_t(static_cast<unsigned char>(c)), kSize, kOutline, kBitmapFontFill, kBitmapFontEdge,
                         g)) {
            error = std::string("cannot render the character '") + c + "'";
            return false;
        }
        font.lineHeight = g.lineHeight, font.base = g.ascent;
        PlacedGlyph p;
        p.ch = uint32_t(static_cast<unsigned char>(c));
        p.advance = g.advance;
        // The box starts inside out, so a glyph without ink, such as the space, leaves x1 below
        // x0. It then keeps an empty image and zero offsets but still has its advance, which moves
        // the pen.
        int x0 = g.image.width, y0 = g.image.height, x1 = -1, y1 = -1;
        for (int yy = 0; yy < g.image.height; ++yy)
            for (int xx = 0; xx < g.image.width; ++xx)
                if (g.image.at(xx, yy).a)
                    x0 = std::min(x0, xx), x1 = std::max(x1, xx), y0 = std::min(y0, yy), y1 = std::max(y1, yy);
        if (x1 >= x0) {
            // The crop removes the empty margin, and the offsets record it so that the glyph can
            // be put back at its place in the line.
            p.xoffset = x0, p.yoffset = y0;
            p.image = Image(x1 - x0 + 1, y1 - y0 + 1);
            for (int yy = y0; yy <= y1; ++yy)
                for (int xx = x0; xx <= x1; ++xx) p.image.set(xx - x0, yy - y0, g.image.at(xx, yy));
        }
        // Starts a new row when the glyph and a two pixel margin do not fit. On a page 256 wide, x
        // = 200 and a width of 60 give 262, so x returns to 2 and y moves down by the row's height
        // plus 3.
        if (x + p.image.width + 2 > pageW) x = 2, y += shelf + 3, shelf = 0;
        if (y + p.image.height + 2 > pageH) {
            error =
                "the characters do not fit on the " + std::to_string(pageW) + " x " + std::to_string(pageH) + " page";
            return false;
        }
        p.x = x, p.y = y;
        // Leaves three clear pixels between neighbours, as the spacing=3,3 in fntText says: a
        // glyph 50 wide at x = 2 covers 2 to 51 and the next starts at 55.
        x += p.image.width + 3;
        shelf = std::max(shelf, p.image.height);
        font.glyphs.push_back(std::move(p));
    }
    return true;
}

std::string fntText(const BitmapFont& f, const std::string& page) {
    std::ostringstream out;
    out << "info face=\"DejaVu Sans Bold\" size=" << kSize
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
        << " padding=0,0,0,0 spacing=3,3 outline=" << kOutline << "\n";
    out << "common lineHeight=" << f.lineHeight << " base=" << f.base << " scaleW=" << f.pageW << " scaleH=" << f.pageH
        << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << page << "\"\n";
    out << "chars count=" << f.glyphs.size() << "\n";
    for (const PlacedGlyph& g : f.glyphs)
        out << "char id=" << g.ch << " x=" << g.x << " y=" << g.y << " width=" << g.image.width
            << " height=" << g.image.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
    return out.str();
}

// Copies each glyph to the place that fntText writes down for it; the rest of the page stays
// transparent, as a new Image is all zeros.
std::string pagePicture(const BitmapFont& f) {
    Image img(f.pageW, f.pageH);
    for (const PlacedGlyph& g : f.glyphs)
        for (int y = 0; y < g.image.height; ++y)
            for (int x = 0; x < g.image.width; ++x) img.set(g.x + x, g.y + y, g.image.at(x, y));
    return encodePng(img);
}

std::string licenceNote() {
    std::string note =
        "Fonts of the placeholder asset pack\n"
        "===================================\n\n"
        "ARLRDBD.TTF is not Arial Rounded: it is DejaVu Sans Bold (" +
        textFontPath() +
        "), a free font from Debian's fonts-dejavu-core package, stored under the name the game asks for.\n"
        "font_3.fnt and its page picture font_3.png are rendered from the same font.\n"
        "Both are under the DejaVu fonts licence (a Bitstream Vera derivative; free to use,\n"
        "copy and redistribute, including modified versions under another name). Its full text:\n\n";
    // The first of these files with any text in it is appended; with neither, the note ends with a
    // pointer to the package instead.
    for (const char* p : {"/usr/share/doc/fonts-dejavu-core/copyright", "/usr/share/doc/fonts-dejavu/copyright"}) {
        const std::string text = readFile(p);
        if (!text.empty()) return note + text;
    }
    return note +
           "(The licence file of fonts-dejavu-core was not found on the machine that made this pack; see\n"
           "the package's copyright file.)\n";
}

}  // namespace

// The order here is the order of the glyphs on the page and of the char lines, so a change alters
// both files.
const std::string& bitmapFontCharacters() {
    static const std::string chars = "0123456789 +-*=?!";
    return chars;
}

// The page picture has the ordinary kind Picture and is told apart only by the .fnt file that
// names it.
bool isFontFile(const assets::Entry& e) {
    return e.kind == assets::Kind::Font || e.kind == assets::Kind::BitmapFont || e.kind == assets::Kind::Document ||
           (e.kind == assets::Kind::Picture && endsWith(e.namedBy, ".fnt"));
}

bool makeFontFile(const assets::Entry& e, std::string& bytes, std::string& error) {
    if (e.kind == assets::Kind::Font) {
        if (!haveTextFont()) {
            error = "no free TrueType font on this machine (install fonts-dejavu-core)";
            return false;
        }
        bytes = readFile(textFontPath());
        if (bytes.empty()) error = "cannot read " + textFontPath();
        return !bytes.empty();
    }
    if (e.kind == assets::Kind::Document) {
        bytes = licenceNote();
        return true;
    }
    // The bitmap font and its page: the page's size is the manifest's.
    const assets::Entry* page = nullptr;
    std::string pageName;
    if (e.kind == assets::Kind::BitmapFont) {
        // Finds the page through the manifest, since the description needs its size and file name;
        // a page entry is its own page.
        for (const assets::Entry& m : assets::manifest())
            if (m.namedBy == e.file) page = &m;
    } else {
        page = &e;
    }
    if (!page) {
        error = "the manifest names no page picture for " + e.file;
        return false;
    }
    BitmapFont font;
    if (!buildBitmapFont(page->width, page->height, font, error)) return false;
    bytes = e.kind == assets::Kind::BitmapFont ? fntText(font, page->file) : pagePicture(font);
    return true;
}

}  // namespace gen
