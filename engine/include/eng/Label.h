// Label: a node that shows text, in a TrueType font or in a bitmap font.
//
//   Label* a = Label::createWithTTF("7", "ARLRDBD.TTF", 50);      // TrueType, 50 points
//   Label* b = Label::createWithBMFont("font_3.fnt", "12");         // bitmap font (.fnt, text)
//   b->setBMFontSize(100);                                          // draw it at 100 points
//   a->setString("8");                                              // re-lays out the text
//
// A TrueType label renders its whole text into one texture (white glyphs, tinted when
// drawn); a bitmap-font label draws every glyph as a quad of the font's page pictures.
// Lines break at "\n" and, when a maximum line width is set, between words; each line is
// aligned inside the widest one (centred by default). The content size is the size of the
// laid-out text, 0 x 0 for empty text, and the anchor point is the centre.
//
// Font files are read from the asset folder. TrueType fonts are opened once per file and
// size; bitmap fonts are parsed once per file. A missing or bad font file is logged once
// with the reason; the label then shows nothing and has size 0 x 0, but accepts every call
// and keeps its text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

namespace detail {
class TTFFont;
class BMFont;
}  // namespace detail

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
public:
    /// Largest bitmap font description read (its page pictures are pictures).
    static constexpr size_t kMaxBitmapFontBytes = 8u << 20;

    /// A label in the TrueType font `fontFile` at `fontSize` points.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                float maxLineWidth = 0.0f, TextHAlignment alignment = TextHAlignment::CENTER);
    /// A label in the bitmap font `fntFile`, drawn at the font's own size until setBMFontSize.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::CENTER, float maxLineWidth = 0.0f);
    ~Label() override;
    const char* getTypeName() const override { return "Label"; }

    /// Shows another text; nothing is re-laid out when the text is the same.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    /// Number of laid-out lines (0 for empty text).
    size_t getStringNumLines() const { return _lineCount; }

    /// Colour and alpha of the glyphs; multiplied with the node colour (setColor) when drawn.
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return _alignment; }
    /// Lines longer than this break between words (0: lines break only at "\n").
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }

    /// Bitmap fonts: the size in points the glyphs are drawn at (they scale from the size
    /// the font was made at). TrueType labels ignore it.
    void setBMFontSize(float size);
    float getBMFontSize() const;
    /// TrueType labels: the point size; bitmap-font labels: 0.
    float getTTFFontSize() const { return _bitmap ? 0.0f : _fontSize; }
    /// Distance between two lines' tops, in points (0 without a font).
    float getLineHeight() const;
    /// The font file the label was made with.
    const std::string& getFontFile() const { return _fontFile; }
    /// True when the font file could be used.
    bool hasFont() const { return _ttf || _bm; }
    /// TrueType labels: the texture the text is rendered into (null for empty text).
    Texture2D* getTexture() const { return _texture.get(); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    void describe(nlohmann::ordered_json& fields) const override;

private:
    /// One glyph of a bitmap-font label: a rectangle of a page picture and where its
    /// bottom-left corner goes, in the font's own units (scaled when drawn).
    struct Quad {
        Texture2D* page;
        Rect rect;
        Vec2 pos;
    };

    /// A label of `text` in `fontFile`, its font not yet opened.
    Label(const std::string& fontFile, const std::string& text, TextHAlignment alignment, float maxLineWidth);
    /// The last step of both factories, once the font is open or known to be unusable (`why`):
    /// names an unusable font in the log, lays the text out and hands the label to the pool.
    Label* finishCreate(bool fontOpen, const std::string& why);
    void layout();
    void layoutTTF(const std::vector<std::string>& lines);
    void layoutBitmap(const std::vector<std::string>& lines);
    float bitmapScale() const;

    bool _bitmap = false;
    std::string _text;
    std::string _fontFile;
    float _fontSize = 0.0f;  // TrueType point size, or the bitmap font's drawing size
    float _maxLineWidth = 0.0f;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    Color4B _textColor;
    size_t _lineCount = 0;
    std::shared_ptr<detail::TTFFont> _ttf;
    std::shared_ptr<const detail::BMFont> _bm;
    RefPtr<Texture2D> _texture;  // TrueType: the rendered text
    std::vector<Quad> _quads;    // bitmap font: the glyphs
};

}  // namespace eng
