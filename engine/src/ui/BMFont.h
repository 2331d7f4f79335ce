// Bitmap fonts in the text .fnt format, parsed once per file.
//
// A .fnt file lists its size and line height ("info", "common"), its page pictures
// ("page"), one rectangle per character ("char") and kerning pairs ("kerning"). Every
// value is checked as it is read: counts and sizes are bounded before anything is
// reserved, each glyph must lie inside its page picture, and page files must stay inside
// the asset folder. Page pictures come through the texture cache; the font keeps its own
// references, so emptying the cache does not change what labels show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Label.h"
#include "eng/Ref.h"
#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng::detail {

struct BMGlyph {
    Rect rect;             // in the page picture, pixels, top-left origin
    float xoffset = 0.0f;  // from the pen to the glyph's left edge
    float yoffset = 0.0f;  // from the line's top down to the glyph's top edge
    float xadvance = 0.0f;
    unsigned page = 0;
};

class BMFont {
public:
    /// Limits on what a .fnt file may declare.
    static constexpr size_t kMaxFileBytes = Label::kMaxBitmapFontBytes;
    static constexpr unsigned kMaxPages = 64;
    static constexpr unsigned kMaxGlyphs = 65536;
    static constexpr unsigned kMaxKernings = 1u << 20;
    static constexpr int kMaxMetric = 8192;

    /// The font `file` (asset-relative); null with `error` set when it is missing or bad.
    /// A file that changed on disk is parsed again.
    static std::shared_ptr<const BMFont> get(const std::string& file, std::string& error);
    /// Parses the text of a .fnt file; page pictures are looked up relative to `file`'s folder.
    static std::shared_ptr<BMFont> parse(const std::string& text, const std::string& file, std::string& error);

    /// Size the font was made at, in points (never 0).
    float size() const { return _size; }
    float lineHeight() const { return _lineHeight; }
    float base() const { return _base; }
    const BMGlyph* glyph(uint32_t codepoint) const;
    float kerning(uint32_t first, uint32_t second) const;
    Texture2D* page(unsigned i) const { return i < _pages.size() ? _pages[i].get() : nullptr; }
    size_t glyphCount() const { return _glyphs.size(); }

private:
    float _size = 0.0f;
    float _lineHeight = 0.0f;
    float _base = 0.0f;
    std::vector<RefPtr<Texture2D>> _pages;
    std::unordered_map<uint32_t, BMGlyph> _glyphs;
    std::unordered_map<uint64_t, float> _kernings;
};

}  // namespace eng::detail
