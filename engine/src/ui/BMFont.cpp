/*
 * Turns the text form of a bitmap font into glyph boxes, kerning pairs and page textures, and
 * keeps the results for reuse. A request enters through get, which stamps the file and returns the
 * stored result while the stamp is unchanged; otherwise it reads the file and passes the text to
 * parse. There each line is split into a tag and fields, and the numbers used are checked against
 * ranges. Pictures are loaded only after the last line, and then the glyphs are checked against
 * them. Failure gives null and a reason, and get stores a failed read or parse as it does a good
 * font.
 */
#include "ui/BMFont.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "eng/AssetFiles.h"

namespace eng::detail {

namespace {

// Both views point into the text being parsed, so they must not outlive it; what parse keeps, it
// copies into strings.
struct Field {
    std::string_view key, value;
};

// One line of a .fnt file: its tag ("char", "page", ...) and its key=value fields.
struct FntLine {
    std::string_view tag;
    std::vector<Field> fields;

    const Field* find(std::string_view key) const {
        // When a key appears twice on a line, the first one counts.
        for (const Field& f : fields)
            if (f.key == key) return &f;
        return nullptr;
    }
};

// The carriage return counts as space, so files with Windows line ends parse the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits `page id=0 file="my font.png"` into the tag "page" and two fields, the second with its
// space kept. Returns false only for a quote that is not closed on the same line.
bool splitLine(std::string_view line, FntLine& out, std::string& error) {
    // The caller reuses one FntLine for all lines, so fields left from the line before must go.
    out.fields.clear();
    size_t i = 0, n = line.size();
    while (i < n && isSpace(line[i])) ++i;
    size_t start = i;
    while (i < n && !isSpace(line[i])) ++i;
    out.tag = line.substr(start, i - start);
    while (i < n) {
        while (i < n && isSpace(line[i])) ++i;
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && !isSpace(line[i])) ++i;
        std::string_view key = line.substr(keyStart, i - keyStart);
        std::string_view value;
        // The equals sign must follow the key directly. A word without one becomes a field with an
        // empty value, which intField then refuses as a number.
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    error = "unterminated quoted value of '" + std::string(key) + "'";
                    return false;
                }
                value = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                size_t valueStart = i;
                while (i < n && !isSpace(line[i])) ++i;
                value = line.substr(valueStart, i - valueStart);
            }
        }
        out.fields.push_back({key, value});
    }
    return true;
}

// Reads an integer field within [lo, hi]; a missing field gives `fallback` when one is allowed.
bool intField(const FntLine& line, std::string_view key, long long lo, long long hi, long long& out, std::string& error,
              const long long* fallback = nullptr) {
    const Field* f = line.find(key);
    if (!f) {
        if (fallback) {
            out = *fallback;
            return true;
        }
        error = "'" + std::string(line.tag) + "' has no '" + std::string(key) + "'";
        return false;
    }
    long long v = 0;
    auto [end, ec] = std::from_chars(f->value.data(), f->value.data() + f->value.size(), v);
    // The whole value has to be used up, so "12px" fails at the end test. An empty value or one
    // too large for long long fails through `ec`. In these cases `out` is left untouched.
    if (ec != std::errc() || end != f->value.data() + f->value.size()) {
        error = "'" + std::string(key) + "' is not a whole number ('" + std::string(f->value) + "')";
        return false;
    }
    if (v < lo || v > hi) {
        error = "'" + std::string(key) + "' = " + std::to_string(v) + " is out of range (" + std::to_string(lo) +
                " to " + std::to_string(hi) + ")";
        return false;
    }
    out = v;
    return true;
}

// A page file must name a picture inside the asset folder.
bool safePageName(std::string_view name) { return assetNameRefusal(name).empty(); }

// Puts the first character in the upper 32 bits and the second in the lower, so the order counts:
// the pair 65, 86 has a different key from 86, 65.
uint64_t pairKey(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

// The last Unicode code point. Ids up to it fit the uint32_t casts below.
constexpr long long kMaxCodepoint = 0x10FFFF;

}  // namespace

const BMGlyph* BMFont::glyph(uint32_t codepoint) const {
    auto it = _glyphs.find(codepoint);
    return it == _glyphs.end() ? nullptr : &it->second;
}

float BMFont::kerning(uint32_t first, uint32_t second) const {
    if (_kernings.empty()) return 0.0f;
    auto it = _kernings.find(pairKey(first, second));
    return it == _kernings.end() ? 0.0f : it->second;
}

std::shared_ptr<BMFont> BMFont::parse(const std::string& text, const std::string& file, std::string& error) {
    if (text.compare(0, 3, "BMF") == 0) {
        error = "binary .fnt files are not read; the text format is expected";
        return nullptr;
    }
    if (text.find('\0') != std::string::npos) {
        error = "not a text file";
        return nullptr;
    }

    auto font = std::make_shared<BMFont>();
    const long long kM = kMaxMetric;
    // -1 marks a value no line has given yet. The accepted ranges start at 0 for pages and 1 for
    // the line height, so it cannot be mistaken for a real one.
    long long declaredPages = -1, infoSize = 0, lineHeight = -1, base = 0;
    std::vector<std::string> pageFiles;
    std::vector<unsigned> pageLines;
    unsigned kerningCount = 0;
    std::unordered_map<uint32_t, unsigned> glyphLine;  // where each glyph was declared, for messages

    FntLine line;
    std::string why;
    size_t pos = 0;
    unsigned lineNo = 0;
    // Returns nullptr so that a caller can set the message and leave parse in a single statement.
    auto fail = [&](unsigned at, const std::string& reason) {
        error = "line " + std::to_string(at) + ": " + reason;
        return nullptr;
    };

    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string_view raw(text.data() + pos, nl - pos);
        // When the last line has no newline, `nl` is the text's size, so this steps past the end
        // and the loop stops.
        pos = nl + 1;
        ++lineNo;
        if (!splitLine(raw, line, why)) return fail(lineNo, why);
        if (line.tag.empty()) continue;

        if (line.tag == "info") {
            long long zero = 0;
            if (!intField(line, "size", -kM, kM, infoSize, why, &zero)) return fail(lineNo, why);
            infoSize = std::llabs(infoSize);  // negative sizes mean "matched by cell height"
        } else if (line.tag == "common") {
            long long zero = 0, none = -1;
            if (!intField(line, "lineHeight", 1, kM, lineHeight, why)) return fail(lineNo, why);
            if (!intField(line, "base", -kM, kM, base, why, &zero)) return fail(lineNo, why);
            if (!intField(line, "pages", 0, kMaxPages, declaredPages, why, &none)) return fail(lineNo, why);
        } else if (line.tag == "page") {
            long long id = 0;
            // With 2 declared pages the ids 0 and 1 are allowed. If no count has been read by this
            // line, only the general limit applies.
            long long maxId = declaredPages >= 0 ? declaredPages - 1 : kMaxPages - 1;
            if (maxId < 0) return fail(lineNo, "a page line, but the font declares 0 pages");
            if (!intField(line, "id", 0, maxId, id, why)) return fail(lineNo, why);
            const Field* f = line.find("file");
            if (!f || f->value.empty()) return fail(lineNo, "page " + std::to_string(id) + " names no file");
            if (!safePageName(f->value))
                return fail(lineNo, "page file '" + std::string(f->value) + "' must lie inside the asset folder");
            // Page lines may come in any order. Ids that are skipped stay as empty names, which
            // the check after the loop reports. Both lists grow together so that a page's line
            // number can be found by its id.
            if (size_t(id) >= pageFiles.size()) {
                pageFiles.resize(size_t(id) + 1);
                pageLines.resize(size_t(id) + 1);
            }
            pageFiles[size_t(id)] = std::string(f->value);
            pageLines[size_t(id)] = lineNo;
        } else if (line.tag == "chars") {
            long long count = 0;
            if (!intField(line, "count", 0, kMaxGlyphs, count, why)) return fail(lineNo, why);
            // The count is only a hint for reserving space and is not compared with the char lines
            // that follow. Its range limit bounds how much a wrong count can reserve.
            font->_glyphs.reserve(size_t(count));
        } else if (line.tag == "char") {
            long long id, x, y, w, h, xo, yo, adv, page, zero = 0;
            // The chain stops at the first bad field, so `why` names that one. The offsets and the
            // page default to 0; position, size and advance are required.
            if (!intField(line, "id", 0, kMaxCodepoint, id, why) || !intField(line, "x", 0, 2 * kM, x, why) ||
                !intField(line, "y", 0, 2 * kM, y, why) || !intField(line, "width", 0, kM, w, why) ||
                !intField(line, "height", 0, kM, h, why) || !intField(line, "xoffset", -kM, kM, xo, why, &zero) ||
                !intField(line, "yoffset", -kM, kM, yo, why, &zero) || !intField(line, "xadvance", -kM, kM, adv, why) ||
                !intField(line, "page", 0, kMaxPages - 1, page, why, &zero))
                return fail(lineNo, why);
            // At the limit a repeated id is still accepted, because it replaces a glyph instead of
            // adding one.
            if (font->_glyphs.size() >= kMaxGlyphs && !font->glyph(uint32_t(id)))
                return fail(lineNo, "more than " + std::to_string(kMaxGlyphs) + " characters");
            BMGlyph& g = font->_glyphs[uint32_t(id)];
            g.rect = Rect(float(x), float(y), float(w), float(h));
            g.xoffset = float(xo);
            g.yoffset = float(yo);
            g.xadvance = float(adv);
            g.page = unsigned(page);
            glyphLine[uint32_t(id)] = lineNo;
        } else if (line.tag == "kernings") {
            long long count = 0;
            if (!intField(line, "count", 0, kMaxKernings, count, why)) return fail(lineNo, why);
            font->_kernings.reserve(size_t(count));
        } else if (line.tag == "kerning") {
            long long first, second, amount;
            if (!intField(line, "first", 0, kMaxCodepoint, first, why) ||
                !intField(line, "second", 0, kMaxCodepoint, second, why) ||
                !intField(line, "amount", -kM, kM, amount, why))
                return fail(lineNo, why);
            // Counts lines, not distinct pairs, so repeated pairs use up the limit too. For a
            // repeated pair the last amount stands.
            if (++kerningCount > kMaxKernings)
                return fail(lineNo, "more than " + std::to_string(kMaxKernings) + " kerning pairs");
            font->_kernings[pairKey(uint32_t(first), uint32_t(second))] = float(amount);
        }
        // Other lines (future additions of the format) are skipped.
    }

    if (lineHeight < 0) {
        error = "no 'common' line with the line height";
        return nullptr;
    }
    if (font->_glyphs.empty()) {
        error = "no characters";
        return nullptr;
    }
    // Without a declared count, the highest page id seen decides how many pages there are.
    size_t pageCount = declaredPages >= 0 ? size_t(declaredPages) : pageFiles.size();
    if (pageFiles.size() < pageCount) pageFiles.resize(pageCount);

    // Page pictures sit beside the .fnt file.
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    for (size_t i = 0; i < pageCount; ++i) {
        // Tested before the picture is loaded, so the message below reads pageLines only for pages
        // that had a line of their own.
        if (pageFiles[i].empty()) {
            error = "page " + std::to_string(i) + " is declared but has no page line";
            return nullptr;
        }
        // For "fonts/a.fnt" and the page "a.png" this gives "fonts/a.png", with forward slashes on
        // every platform.
        std::string picture = (folder / pageFiles[i]).generic_string();
        Texture2D* tex = TextureCache::getInstance()->addImage(picture);
        if (!tex) {
            error =
                "line " + std::to_string(pageLines[i]) + ": page picture '" + picture + "' is missing or unreadable";
            return nullptr;
        }
        // Pages are added in id order with no gaps, so a glyph's page number is directly its index
        // in this list.
        font->_pages.emplace_back(tex);
    }
    // Done last because it needs the pictures' sizes, and because page lines may come after the
    // char lines that use them.
    for (const auto& [id, g] : font->_glyphs) {
        if (g.page >= font->_pages.size()) {
            error = "line " + std::to_string(glyphLine[id]) + ": char " + std::to_string(id) + " is on page " +
                    std::to_string(g.page) + ", but the font has " + std::to_string(font->_pages.size()) + " pages";
            return nullptr;
        }
        Texture2D* tex = font->_pages[g.page].get();
        // Touching the edge is allowed: on a picture 256 wide, x 240 with width 16 fits and width
        // 17 does not. The lower edges need no test, since intField refused negative positions.
        if (g.rect.getMaxX() > float(tex->getPixelsWide()) || g.rect.getMaxY() > float(tex->getPixelsHigh())) {
            error = "line " + std::to_string(glyphLine[id]) + ": char " + std::to_string(id) + " lies outside page " +
                    std::to_string(g.page) + " (" + std::to_string(tex->getPixelsWide()) + " x " +
                    std::to_string(tex->getPixelsHigh()) + ")";
            return nullptr;
        }
    }
    font->_lineHeight = float(lineHeight);
    font->_base = float(base);
    // A missing or zero size falls back to the line height, which is at least 1, so the font's
    // size is above zero.
    font->_size = infoSize > 0 ? float(infoSize) : float(lineHeight);
    return font;
}

std::shared_ptr<const BMFont> BMFont::get(const std::string& file, std::string& error) {
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const BMFont> font;
        std::string error;
    };
    // Allocated once and not destroyed, so the cache is still usable while other static objects
    // are torn down at exit.
    static auto* cache = new std::unordered_map<std::string, Entry>();

    // One snapshot of the source for the stamp and the read.
    const std::shared_ptr<const FileSource> held = assetFiles();
    const FileSource& source = *held;
    std::string path = source.locate(file);
    FileStamp stamp;
    if (!stampAsset(source, file, stamp, error)) {
        // A file that cannot be stamped loses its entry, so it is read afresh once it is back.
        // Fonts already handed out live on through their shared pointers.
        cache->erase(path);
        return nullptr;
    }
    auto it = cache->find(path);
    // Failures are stored as well: a broken file gives null and the same reason again without
    // being parsed, until its stamp changes.
    if (it != cache->end() && it->second.stamp == stamp) {
        error = it->second.error;
        return it->second.font;
    }
    Entry entry;
    entry.stamp = stamp;
    std::vector<uint8_t> bytes;
    if (readAsset(source, file, kMaxFileBytes, bytes, entry.error)) {
        std::string text(bytes.begin(), bytes.end());
        entry.font = parse(text, file, entry.error);
    }
    error = entry.error;
    // Taken before the entry is moved into the cache, which leaves its font pointer empty.
    auto font = entry.font;
    (*cache)[path] = std::move(entry);
    return font;
}

}  // namespace eng::detail
