/*
 * Turns a string and a font into something drawable: one texture holding the whole text for a
 * TrueType font, or a list of textured quads for a bitmap font. The create functions and the
 * setters store their values and then call layout(), which clears the old result, breaks the text
 * into lines and hands them to layoutTTF() or layoutBitmap(). Those two set the line count and the
 * content size. draw() computes no layout; it shows what the last layout() left, so a change to
 * text, font size, width or alignment must go through layout() first.
 */
#include "eng/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "eng/AssetFiles.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "ui/BMFont.h"
#include "ui/TTFFont.h"
#include "ui/TextLayout.h"

namespace eng {

namespace {

// Largest text picture a TrueType label renders (per side, in pixels).
constexpr int kMaxTextPixels = Texture2D::kMaxSide;

// The log key uses the located path, so labels sharing one bad font file report it once rather
// than once per label.
void reportFont(const std::string& fontFile, const std::string& reason) {
    logOnce("label-font:" + assetFiles()->locate(fontFile), "Label: font '" + fontFile + "' cannot be used: " + reason);
}

// `room` is the widest line's width less this line's. Centring rounds down to a whole unit, so a
// room of 5 gives 2 on the left and 3 on the right.
float alignOffset(TextHAlignment a, float room) {
    switch (a) {
        case TextHAlignment::LEFT:
            return 0.0f;
        case TextHAlignment::RIGHT:
            return room;
        default:
            return std::floor(room * 0.5f);
    }
}

// Multiplies two channels as fractions of 255, rounding down: 255 leaves the other value
// unchanged, and 128 with 128 gives 16384 / 255 = 64.
uint8_t mul(uint8_t a, uint8_t b) { return uint8_t(unsigned(a) * b / 255u); }

}  // namespace

// A negative width becomes 0, which breakLines() takes as no wrapping. Layout waits for
// finishCreate(), because the font is not attached yet.
Label::Label(const std::string& fontFile, const std::string& text, TextHAlignment alignment, float maxLineWidth)
    : _text(text), _fontFile(fontFile), _maxLineWidth(std::max(0.0f, maxLineWidth)), _alignment(alignment) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}
Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, float maxLineWidth,
                            TextHAlignment alignment) {
    auto* label = new Label(fontFile, text, alignment, maxLineWidth);
    label->_fontSize = fontSize;
    std::string why;
    // Fonts open at whole point sizes, so 12.6 opens as 13 while _fontSize keeps 12.6.
    label->_ttf = detail::TTFFont::get(fontFile, int(std::lround(fontSize)), why);
    return label->finishCreate(label->_ttf != nullptr, why);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment,
                               float maxLineWidth) {
    auto* label = new Label(fntFile, text, alignment, maxLineWidth);
    label->_bitmap = true;
    std::string why;
    label->_bm = detail::BMFont::get(fntFile, why);
    // Starting at the font's own size makes bitmapScale() 1 until setBMFontSize() changes it.
    if (label->_bm) label->_fontSize = label->_bm->size();
    return label->finishCreate(label->_bm != nullptr, why);
}

// A font that failed is logged, but the label is still returned, so callers get an empty label
// instead of null.
Label* Label::finishCreate(bool fontOpen, const std::string& why) {
    if (!fontOpen) reportFont(_fontFile, why);
    layout();
    autorelease();
    return this;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    layout();
}

void Label::setAlignment(TextHAlignment alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    layout();
}

void Label::setMaxLineWidth(float width) {
    // Clamped before the comparison, so a negative width on a label that does not wrap counts as
    // no change.
    width = std::max(0.0f, width);
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    layout();
}

void Label::setBMFontSize(float size) {
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes.
    if (!_bitmap || !(size > 0.0f) || size == _fontSize) return;
    _fontSize = size;
    layout();
}

float Label::getBMFontSize() const { return _bitmap ? _fontSize : 0.0f; }

// Factor from the font's own units to the label's: a font made at 32 and shown at 24 gives 0.75.
float Label::bitmapScale() const { return _bm && _bm->size() > 0.0f ? _fontSize / _bm->size() : 1.0f; }

float Label::getLineHeight() const {
    if (_ttf) return float(_ttf->lineSkip());
    if (_bm) return _bm->lineHeight() * bitmapScale();
    return 0.0f;
}

// Old quads, texture and line count go first, so an early return here or in layoutTTF() leaves
// nothing of the former text to draw.
void Label::layout() {
    _quads.clear();
    _texture.reset();
    _lineCount = 0;
    if (!hasFont() || _text.empty()) {
        setContentSize(Size());
        return;
    }
    if (_ttf) {
        auto measure = [this](std::string_view s) { return float(_ttf->measure(s)); };
        layoutTTF(detail::breakLines(_text, _maxLineWidth, measure));
    } else {
        // The wrapping width is in points; the font measures in its own units.
        float scale = bitmapScale();
        // Must walk the text as layoutBitmap() does, with the same kerning and the same skipping
        // of missing glyphs, or lines would break at a width other than the one drawn. The width
        // is the larger of the pen and the furthest right edge: at pen 10, a glyph with offset 1,
        // width 9 and advance 8 reaches 20 while the pen stops at 18, so the line measures 20
        // before scaling.
        auto measure = [this, scale](std::string_view s) {
            float pen = 0.0f, right = 0.0f;
            uint32_t prev = 0;
            for (size_t i = 0; i < s.size();) {
                uint32_t cp = detail::nextCodepoint(s, i);
                const detail::BMGlyph* g = _bm->glyph(cp);
                if (!g) continue;
                pen += _bm->kerning(prev, cp);
                right = std::max(right, pen + g->xoffset + g->rect.size.width);
                pen += g->xadvance;
                prev = cp;
            }
            return std::max(pen, right) * scale;
        };
        layoutBitmap(detail::breakLines(_text, _maxLineWidth, measure));
    }
}

// Renders the lines separately first, since the picture's size is known only once all of them are
// measured, then copies them into one pixel buffer.
void Label::layoutTTF(const std::vector<std::string>& lines) {
    struct Line {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
    };
    std::vector<Line> rendered(lines.size());
    int skip = std::max(1, _ttf->lineSkip());
    int width = 0;
    // Lines are `skip` apart; the text is as tall as its lines and at least as tall as the
    // last line's glyph box, so descenders of the last line are not cut.
    long long height = (long long)skip * (long long)lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        if (!_ttf->renderLine(lines[i], rendered[i].rgba, rendered[i].w, rendered[i].h, why)) {
            logOnce("label-text:" + _fontFile + ":" + why, "Label: text in '" + _fontFile + "' not rendered: " + why);
            // A line that fails becomes an empty one, so the lines after it keep their places.
            rendered[i] = Line{};
        }
        width = std::max(width, rendered[i].w);
        height = std::max(height, (long long)skip * (long long)i + rendered[i].h);
    }
    _lineCount = lines.size();
    // Tested before the buffer is allocated and before height is narrowed to int. Text that is too
    // large gets no texture and an empty content size, but keeps its line count.
    if (width > kMaxTextPixels || height > kMaxTextPixels) {
        logOnce("label-size:" + _fontFile, "Label: text in '" + _fontFile + "' is too large to show (" +
                                               std::to_string(width) + " x " + std::to_string(height) + " pixels)");
        setContentSize(Size());
        return;
    }
    // Empty lines still take their height.
    if (width == 0) {
        setContentSize(Size(0.0f, float(height)));
        return;
    }
    int h = int(height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(h) * 4, 0);
    for (size_t i = 0; i < rendered.size(); ++i) {
        const Line& l = rendered[i];
        int x0 = int(alignOffset(_alignment, float(width - l.w)));
        int y0 = int(i) * skip;
        for (int y = 0; y < l.h && y0 + y < h; ++y) {
            const uint8_t* src = l.rgba.data() + size_t(y) * size_t(l.w) * 4;
            uint8_t* dst = pixels.data() + (size_t(y0 + y) * size_t(width) + size_t(x0)) * 4;
            for (int x = 0; x < l.w; ++x) {
                // Lines may overlap by a few rows (tall glyphs); keep the stronger ink.
                if (src[x * 4 + 3] > dst[x * 4 + 3]) std::copy(src + x * 4, src + x * 4 + 4, dst + x * 4);
            }
        }
    }
    _texture = RefPtr<Texture2D>(Texture2D::createWithPixels(width, h, std::move(pixels), "label:" + _fontFile));
    setContentSize(Size(float(width), float(h)));
}

// Places quads in the font's own units, with y pointing up from the bottom of the text. The scale
// is applied to the content size here and to the quads in draw().
void Label::layoutBitmap(const std::vector<std::string>& lines) {
    const detail::BMFont& font = *_bm;
    float lineHeight = font.lineHeight();
    float total = lineHeight * float(lines.size());
    std::vector<float> widths(lines.size(), 0.0f);
    // The extra entry marks the end, so line li owns the quads from firstQuad[li] up to, but not
    // including, firstQuad[li + 1].
    std::vector<size_t> firstQuad(lines.size() + 1, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        firstQuad[li] = _quads.size();
        std::string_view s = lines[li];
        // Line tops count down from the total height: two lines of height 20 start at 40 and 20. A
        // glyph on the second with yoffset 4 and height 12 has its bottom at 20 - 4 - 12 = 4.
        float top = total - lineHeight * float(li);
        float pen = 0.0f, right = 0.0f;
        uint32_t prev = 0;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = detail::nextCodepoint(s, i);
            const detail::BMGlyph* g = font.glyph(cp);
            if (!g) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
                logOnce("label-glyph:" + _fontFile + ":" + hex,
                        "Label: font '" + _fontFile + "' has no character " + hex);
                // prev stays as it was, so kerning is taken between the characters on either side
                // of the missing one.
                continue;
            }
            pen += font.kerning(prev, cp);
            // A glyph without area, as a space may be, gets no quad but still moves the pen.
            if (g->rect.size.width > 0.0f && g->rect.size.height > 0.0f)
                _quads.push_back(
                    {font.page(g->page), g->rect, Vec2(pen + g->xoffset, top - g->yoffset - g->rect.size.height)});
            right = std::max(right, pen + g->xoffset + g->rect.size.width);
            pen += g->xadvance;
            prev = cp;
        }
        widths[li] = std::max(pen, right);
    }
    firstQuad[lines.size()] = _quads.size();
    float width = lines.empty() ? 0.0f : *std::max_element(widths.begin(), widths.end());
    // Alignment depends on the widest line, so quads are first placed flush left and shifted in
    // this second pass.
    for (size_t li = 0; li < lines.size(); ++li) {
        float dx = alignOffset(_alignment, width - widths[li]);
        for (size_t q = firstQuad[li]; q < firstQuad[li + 1]; ++q) _quads[q].pos.x += dx;
    }
    _lineCount = lines.size();
    float scale = bitmapScale();
    setContentSize(Size(width * scale, total * scale));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer) return;
    // Node colour and text colour multiply, so white in one leaves the other unchanged.
    Color3B tint{mul(_color.r, _textColor.r), mul(_color.g, _textColor.g), mul(_color.b, _textColor.b)};
    uint8_t alpha = mul(opacity, _textColor.a);
    if (alpha == 0) return;
    if (_texture) {
        Rect all(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh()));
        renderer->drawTexture(_texture.get(), all, transform, tint, alpha, false, false);
        return;
    }
    float s = bitmapScale();
    for (const Quad& q : _quads) {
        // Quads are stored unscaled, so the position is scaled as well as the picture: at 0.75, a
        // quad at x = 40 is drawn at x = 30.
        AffineTransform local{s, 0.0f, 0.0f, s, q.pos.x * s, q.pos.y * s};
        renderer->drawTexture(q.page, q.rect, transform.after(local), tint, alpha, false, false);
    }
}

void Label::describe(nlohmann::ordered_json& fields) const { fields["text"] = _text; }

}  // namespace eng
