// TrueType fonts for labels, opened through SDL2_ttf once per (file, point size).
//
// The font file is read into memory and its table directory checked before FreeType sees
// it; the bytes are shared by every size opened from the same file. Fonts stay open for
// the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::detail {

class TTFFont {
public:
    /// The font `file` (asset-relative) at `pointSize`; null with `error` set when the file
    /// is missing or unusable. A file that changed on disk is read again.
    static std::shared_ptr<TTFFont> get(const std::string& file, int pointSize, std::string& error);
    ~TTFFont();
    TTFFont(const TTFFont&) = delete;
    TTFFont& operator=(const TTFFont&) = delete;

    /// Distance between two baselines, in pixels.
    int lineSkip() const;
    /// Width of one line of UTF-8 text, in pixels.
    int measure(std::string_view text) const;
    /// Renders one line as white glyphs with alpha (RGBA8, top row first). Empty text gives
    /// a 0-wide result and true; false with `error` when the text cannot be rendered.
    bool renderLine(std::string_view text, std::vector<uint8_t>& rgba, int& width, int& height,
                    std::string& error) const;

private:
    struct Impl;
    explicit TTFFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

/// Checks the header and table directory of a TrueType / OpenType font file in memory;
/// false with a reason when it is not one.
bool checkFontFile(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace eng::detail
