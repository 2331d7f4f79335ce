/*
 * Measures how well the words on the finished pictures stand out, and prints the result as a
 * table. pictureWords walks the entries: a bitmap font gets one row made from its two fixed
 * colours, while any other entry goes to textsOf, which draws the picture and collects a mark for
 * each text. readText then compares the pixels a mark lists as glyph and as surroundings, so
 * whatever was painted over or beside the words counts too. writePictureWords only formats the
 * rows.
 */
#include "PictureWords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "Fonts.h"
#include "Pictures.h"

namespace gen {
namespace {

// Undoes the sRGB curve for one channel, since luminance adds up light and not stored values: a
// straight line near black, a power above it. 0 gives 0 and 255 gives 1.
double channel(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::string hex(Rgba c) {
    char s[16];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r, c.g, c.b);
    return s;
}

}  // namespace

double relativeLuminance(Rgba c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

double contrastRatio(Rgba a, Rgba b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgba over(Rgba top, Rgba ground) {
    const float a = top.a / 255.0f;
    auto mix = [a](uint8_t t, uint8_t g) { return uint8_t(std::lround(t * a + g * (1 - a))); };
    return Rgba{mix(top.r, ground.r), mix(top.g, ground.g), mix(top.b, ground.b), 255};
}

WordsRow readText(const Image& img, const TextMark& m, const std::string& file) {
    WordsRow row;
    row.file = file, row.words = m.words, row.fill = m.fill, row.edge = m.edge, row.outline = m.outline;
    row.x0 = m.x0, row.y0 = m.y0, row.x1 = m.x1, row.y1 = m.y1;
    auto px = [&](int i) {
        const uint8_t* p = &img.pixels[size_t(i) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // 21 is the highest ratio there is (1.05 / 0.05), so a lower reading replaces it. A mark with
    // an empty ring keeps 21 and the mark's own colours.
    row.contrast = 21;
    row.behind = m.edge;
    for (Rgba scene : {rgb(0x000000), rgb(0xFFFFFF)}) {
        // The glyphs' colour as finished (something drawn later may lie over them).
        double r = 0, g = 0, b = 0;
        for (int i : m.body) {
            const Rgba c = over(px(i), scene);
            r += c.r, g += c.g, b += c.b;
        }
        const size_t n = m.body.size();
        // Without body pixels there is nothing to average, so the colour noted in the mark is
        // used. The + 0.5 rounds, as the cast alone would cut off.
        const Rgba fill =
            n ? Rgba{uint8_t(r / n + 0.5), uint8_t(g / n + 0.5), uint8_t(b / n + 0.5), 255} : over(m.fill, scene);
        std::vector<std::pair<double, Rgba>> around;
        around.reserve(m.ring.size());
        for (int i : m.ring) {
            const Rgba c = over(px(i), scene);
            around.push_back({contrastRatio(fill, c), c});
        }
        if (around.empty()) continue;
        // 120 ring pixels give k = 2: the two weakest are passed over and the third weakest
        // counts. Below 50 pixels k is 0 and the weakest itself counts.
        const size_t k = around.size() / 50;
        std::nth_element(around.begin(), around.begin() + long(k), around.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Contrast, background and glyph colour are replaced together, so a row never mixes
        // readings over black with readings over white.
        if (around[k].first < row.contrast) {
            row.contrast = around[k].first;
            row.behind = around[k].second;
            row.fill = fill;
        }
    }
    return row;
}

std::vector<WordsRow> textsOf(const assets::Entry& e) {
    std::vector<WordsRow> rows;
    if (e.kind != assets::Kind::Picture || !e.namedBy.empty()) return rows;
    std::vector<TextMark> marks;
    const Image img = drawPicture(e, &marks);
    for (const TextMark& m : marks) rows.push_back(readText(img, m, e.file));
    return rows;
}

std::vector<WordsRow> pictureWords(const std::vector<const assets::Entry*>& entries) {
    std::vector<WordsRow> rows;
    for (const assets::Entry* e : entries) {
        if (e->kind == assets::Kind::BitmapFont) {
            WordsRow font;
            font.file = e->file, font.words = bitmapFontCharacters();
            // No picture is read here, so the box stays at zeros.
            font.fill = kBitmapFontFill, font.edge = font.behind = kBitmapFontEdge, font.outline = 5;
            font.contrast = contrastRatio(kBitmapFontFill, kBitmapFontEdge);
            rows.push_back(font);
            continue;
        }
        for (WordsRow& r : textsOf(*e)) rows.push_back(std::move(r));
    }
    return rows;
}

void writePictureWords(std::ostream& out, const std::vector<WordsRow>& rows) {
    out << "file\twords\tfill\toutline\tbehind\tcontrast\tbox\n";
    for (const WordsRow& r : rows) {
        char c[32];
        // Rounded for reading only: 4.496 prints as 4.50, so compare the contrast field, not this
        // text, with kReadableContrast.
        std::snprintf(c, sizeof c, "%.2f", r.contrast);
        out << r.file << '\t' << r.words << '\t' << hex(r.fill) << '\t'
            << (r.outline > 0 ? std::to_string(r.outline) + " " + hex(r.edge) : std::string("-")) << '\t'
            << hex(r.behind) << '\t' << c << '\t' << r.x0 << ',' << r.y0 << ',' << r.x1 << ',' << r.y1 << '\n';
    }
}

}  // namespace gen
