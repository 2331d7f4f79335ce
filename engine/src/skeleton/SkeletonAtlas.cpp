// The text atlas of a skeleton: page pictures and the named rectangles on them.
//
//     # comment
//     page tilko_front.png
//     region head 0 0 64 64
//
// Every line is checked as it is read; the first bad line is the reason the atlas (and so
// the skeleton) is refused.
#include <charconv>
#include <string_view>
#include <unordered_set>

#include "eng/AssetFiles.h"
#include "skeleton/SkeletonLoader.h"

namespace eng {

namespace {

// Throws the error that SkeletonData::load catches and turns into a logged reason and a null
// result. `line` counts from 1.
[[noreturn]] void fail(const std::string& atlasFile, size_t line, const std::string& what) {
    throw SkeletonLoader::Error{"atlas '" + atlasFile + "' line " + std::to_string(line) + ": " + what};
}

// Carriage returns count as blanks, so a file with CRLF line ends reads like one with LF. The
// result is a view into the caller's text, and an all-blank input gives an empty view.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Splits off the next whitespace-separated word of `rest`.
std::string_view nextWord(std::string_view& rest) {
    // Leading blanks go first so that the word starts at offset 0. "head 0 0" gives "head" and
    // leaves " 0 0"; once nothing is left the word is empty, which callers treat as a missing
    // value.
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view word = rest.substr(0, end);
    rest = rest.substr(end);
    return word;
}

// The whole word must be used up: "12" passes, "12px" stops at the p and is refused. A value too
// big for int is refused through `ec`.
bool parseInt(std::string_view word, int& out) {
    if (word.empty()) return false;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

// A page file must stay inside the asset folder.
bool staysInside(std::string_view file) { return assetNameRefusal(file).empty(); }

}  // namespace

// Appends to the page and region lists of `data` as it goes, so a throw leaves them half filled;
// load then drops the whole object. It must run before parseSkeleton, whose attachments look up
// these regions.
void SkeletonLoader::parseAtlas(SkeletonData& data, const std::string& text, const std::string& atlasFile) {
    if (text.find('\0') != std::string::npos) throw Error{"atlas '" + atlasFile + "': not a text file"};
    std::string folder;
    // The slash is kept, so "hero/a.atlas" gives "hero/" and page names can be appended directly.
    // Without a slash the folder stays empty.
    if (size_t slash = atlasFile.find_last_of('/'); slash != std::string::npos) folder = atlasFile.substr(0, slash + 1);

    std::unordered_set<std::string> regionNames;
    std::string_view all(text);
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        // For a last line without a newline this steps one past the end, which also ends the loop.
        pos = end + 1;
        ++lineNo;
        // Measured before trimming, so blanks and a carriage return count towards the limit.
        if (line.size() > kMaxLineBytes)
            fail(atlasFile, lineNo, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        line = trim(line);
        // Skipped lines have already been counted, so the numbers in messages match those in an
        // editor.
        if (line.empty() || line[0] == '#') continue;

        std::string_view rest = line;
        std::string_view keyword = nextWord(rest);
        if (keyword == "page") {
            // The rest of the line is the file name, so it may contain spaces; a region name is a
            // single word.
            std::string_view file = trim(rest);
            if (file.empty()) fail(atlasFile, lineNo, "page without a picture file");
            if (!staysInside(file)) fail(atlasFile, lineNo, "page '" + std::string(file) + "' leaves the asset folder");
            // Checked before addImage, so a page over the limit does not get its picture loaded.
            if (data._pages.size() >= kMaxPages)
                fail(atlasFile, lineNo, "more than " + std::to_string(kMaxPages) + " pages");
            SkeletonData::Page page;
            page.file = folder + std::string(file);
            // A missing page picture is logged by the texture cache; its regions draw nothing.
            page.texture = RefPtr<Texture2D>(TextureCache::getInstance()->addImage(page.file));
            data._pages.push_back(std::move(page));
        } else if (keyword == "region") {
            // A region belongs to the page line most recently read above it.
            if (data._pages.empty()) fail(atlasFile, lineNo, "region before the first page");
            std::string name(nextWord(rest));
            if (name.empty()) fail(atlasFile, lineNo, "region without a name");
            if (name.size() > kMaxNameBytes)
                fail(atlasFile, lineNo, "region name longer than " + std::to_string(kMaxNameBytes) + " bytes");
            int v[4];
            for (int& n : v) {
                // A missing number arrives as an empty word and fails in parseInt. The 65535
                // ceiling keeps the sums below at 131070 or less, well within int, and the values
                // exact as floats.
                std::string_view word = nextWord(rest);
                if (!parseInt(word, n) || n < 0 || n > 65535)
                    fail(atlasFile, lineNo, "region '" + name + "' needs x y width height as whole numbers 0 to 65535");
            }
            if (!trim(rest).empty()) fail(atlasFile, lineNo, "region '" + name + "' has more than x y width height");
            if (v[2] == 0 || v[3] == 0) fail(atlasFile, lineNo, "region '" + name + "' is empty");
            // Names are unique across all pages, not per page, because attachments refer to a
            // region by name alone.
            if (!regionNames.insert(name).second) fail(atlasFile, lineNo, "region '" + name + "' appears twice");
            if (data._regions.size() >= kMaxRegions)
                fail(atlasFile, lineNo, "more than " + std::to_string(kMaxRegions) + " regions");
            const SkeletonData::Page& page = data._pages.back();
            // The bounds can be tested only when the picture is there. On a page 64 wide, x 32
            // with width 32 ends at 64 and fits; x 33 ends at 65 and is refused.
            if (Texture2D* tex = page.texture.get()) {
                if (v[0] + v[2] > tex->getPixelsWide() || v[1] + v[3] > tex->getPixelsHigh())
                    fail(atlasFile, lineNo,
                         "region '" + name + "' lies outside page '" + page.file + "' (" +
                             std::to_string(tex->getPixelsWide()) + " x " + std::to_string(tex->getPixelsHigh()) + ")");
            }
            SkeletonData::Region region;
            // `name` is moved from here, so messages that quote it have to come earlier.
            region.name = std::move(name);
            region.page = int(data._pages.size() - 1);
            region.rect = Rect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
            data._regions.push_back(std::move(region));
        } else {
            fail(atlasFile, lineNo, "unknown keyword '" + std::string(keyword.substr(0, 64)) + "'");
        }
    }
    // A page without regions is accepted; an empty file or one of comments alone ends up here.
    if (data._pages.empty()) throw Error{"atlas '" + atlasFile + "': no page"};
}

}  // namespace eng
