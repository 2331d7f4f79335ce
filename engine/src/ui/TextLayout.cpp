/*
 * Decodes UTF-8 and splits text into display lines. breakLines cuts at newlines and hands each
 * paragraph to wrapParagraph, which fills lines word by word, asking the caller's measure function
 * for widths, and breaks a word between code points when it does not fit on a line. Nothing is
 * kept between calls.
 */
#include "ui/TextLayout.h"

namespace eng::detail {

// Needs i < s.size(). It moves i forward by at least one byte, so loops over it end; bad input
// gives U+FFFD and skips a single byte.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;  // a stray continuation byte, or a lead byte cut off by the end
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, and cp goes from 0x2
    // to 0x82 to 0x20AC.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + size_t(k));
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Smallest value for each count of extra bytes; C0 80 decodes to 0, below 0x80, and is
    // rejected.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;  // overlong form, surrogate or beyond Unicode
        return 0xFFFD;
    }
    i += size_t(extra) + 1;
    return cp;
}

namespace {

// Breaks one paragraph (no "\n" in it) into lines no wider than maxWidth.
void wrapParagraph(std::string_view para, float maxWidth, const std::function<float(std::string_view)>& measure,
                   std::vector<std::string>& out) {
    std::string line;
    size_t pos = 0;
    // The <= allows one more pass with an empty word after a trailing space, which keeps that
    // space.
    while (pos <= para.size()) {
        size_t sp = para.find(' ', pos);
        if (sp == std::string_view::npos) sp = para.size();
        std::string_view word = para.substr(pos, sp - pos);
        pos = sp + 1;

        // The joined text is measured as a whole, so spacing between neighbouring glyphs is
        // included.
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(candidate) <= maxWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) out.push_back(std::move(line));
            line.clear();
            // The word alone may still be too wide: break it between characters.
            size_t i = 0;
            while (i < word.size()) {
                size_t start = i;
                nextCodepoint(word, i);
                std::string next = line + std::string(word.substr(start, i - start));
                // A character wider than maxWidth still gets a line of its own. With 10 per
                // character and a limit of 25, "abcde" becomes "ab" and "cd", while "e" stays open
                // for the next word.
                if (!line.empty() && measure(next) > maxWidth) {
                    out.push_back(std::move(line));
                    line = std::string(word.substr(start, i - start));
                } else {
                    line = std::move(next);
                }
            }
        }
        if (sp == para.size()) break;
    }
    out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> breakLines(const std::string& text, float maxWidth,
                                    const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    // Empty text gives no lines, whereas a lone newline gives two empty ones.
    if (text.empty()) return lines;
    std::string_view rest(text);
    while (true) {
        size_t nl = rest.find('\n');
        std::string_view para = rest.substr(0, nl);
        // Drops the carriage return of a CR LF line end.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        // A width of zero or less turns wrapping off. Empty paragraphs skip it too and stay as
        // blank lines.
        if (maxWidth > 0.0f && !para.empty())
            wrapParagraph(para, maxWidth, measure, lines);
        else
            lines.emplace_back(para);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return lines;
}

}  // namespace eng::detail
