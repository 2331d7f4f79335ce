/*
 * Opens TrueType and OpenType files through SDL2_ttf and turns lines of text into widths and RGBA
 * pixels. TTFFont::get() keeps a process-wide table of files: it compares the file's stamp, reads
 * and checks the bytes when they are new or changed, then returns the font already open at the
 * wanted size or opens it. A failure to read, check or open is stored with the file, so an
 * unchanged bad file is not read again. An open font shares ownership of its bytes, so replacing a
 * table entry does not disturb fonts that callers still hold.
 */
#include "ui/TTFFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>
#include <unordered_map>

#include "eng/AssetFiles.h"
#include "eng/Texture.h"

namespace eng::detail {

namespace {

// 64 MiB, which also keeps the byte count within the int that SDL_RWFromConstMem() takes.
constexpr size_t kMaxFontBytes = 64u << 20;
constexpr int kMaxPointSize = 1000;
constexpr unsigned kMaxTables = 1024;
constexpr unsigned kMaxCollectionFonts = 256;

// Reads a big-endian number, the byte order of these font files. There is no bounds check, so the
// caller must make sure that at + 3 is inside the buffer.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
// The array of 5 is four letters and the closing null, so a tag of another length does not
// compile.
constexpr uint32_t tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// The statics run once, so a failed start is not tried again and later calls give the same reason.
// The text is copied at once because a later SDL error would replace it.
bool startTTF(std::string& error) {
    static bool started = TTF_WasInit() || TTF_Init() == 0;
    static std::string why = started ? "" : TTF_GetError();
    if (!started) error = "the TrueType renderer could not start: " + why;
    return started;
}

}  // namespace

bool checkFontFile(const std::vector<uint8_t>& b, std::string& error) {
    // The fixed header takes 12 bytes, so the reads at offsets 0, 4 and 8 below stay inside the
    // buffer.
    if (b.size() < 12) {
        error = "too short for a font file";
        return false;
    }
    uint32_t version = be32(b, 0);
    if (version == tag("ttcf")) {
        uint32_t fonts = be32(b, 8);
        // The list of 4-byte offsets must fit before it is read: two fonts need 12 + 2 * 4 = 20
        // bytes.
        if (fonts == 0 || fonts > kMaxCollectionFonts || 12 + uint64_t(fonts) * 4 > b.size()) {
            error = "font collection header is damaged";
            return false;
        }
        for (uint32_t i = 0; i < fonts; ++i)
            if (be32(b, 12 + size_t(i) * 4) >= b.size()) {
                error = "font collection points past the end of the file";
                return false;
            }
        return true;
    }
    if (version != 0x00010000u && version != tag("true") && version != tag("typ1") && version != tag("OTTO")) {
        error = "not a TrueType or OpenType font";
        return false;
    }
    unsigned tables = be16(b, 4);
    // Records are 16 bytes each, so 10 tables need 12 + 160 = 172 bytes. Once this holds, the loop
    // can read its records without further checks.
    if (tables == 0 || tables > kMaxTables || 12 + uint64_t(tables) * 16 > b.size()) {
        error = "table directory is damaged (" + std::to_string(tables) + " tables)";
        return false;
    }
    for (unsigned i = 0; i < tables; ++i) {
        size_t rec = 12 + size_t(i) * 16;
        // Held in 64 bits because the sum could wrap in 32: 0xFFFFFFF0 + 0x20 would become 0x10
        // and pass the test.
        uint64_t offset = be32(b, rec + 8), length = be32(b, rec + 12);
        if (offset + length > b.size()) {
            error = "table " + std::to_string(i) + " lies past the end of the file";
            return false;
        }
    }
    return true;
}

struct TTFFont::Impl {
    std::shared_ptr<std::vector<uint8_t>> bytes;  // FreeType reads from these while the font is open
    TTF_Font* font = nullptr;
};

TTFFont::TTFFont(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

TTFFont::~TTFFont() {
    // Runs before _impl is destroyed, so the bytes are still there while the font closes. Once the
    // library has shut down, the font must not be passed to it.
    if (_impl->font && TTF_WasInit()) TTF_CloseFont(_impl->font);
}

int TTFFont::lineSkip() const { return TTF_FontLineSkip(_impl->font); }

int TTFFont::measure(std::string_view text) const {
    if (text.empty()) return 0;
    // SDL_ttf needs a null-terminated string, which a string_view does not promise.
    std::string s(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(_impl->font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool TTFFont::renderLine(std::string_view text, std::vector<uint8_t>& rgba, int& width, int& height,
                         std::string& error) const {
    rgba.clear();
    width = height = 0;
    if (text.empty()) return true;
    std::string s(text);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(_impl->font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) {
        error = TTF_GetError();
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, which is the layout
    // renderLine() hands out.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!conv) {
        error = SDL_GetError();
        return false;
    }
    width = conv->w;
    height = conv->h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(conv);
    // Copied row by row because a surface's pitch may be larger than width * 4, while the output
    // has no padding between rows.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(conv->pixels) + size_t(y) * size_t(conv->pitch), size_t(width) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return true;
}

std::shared_ptr<TTFFont> TTFFont::get(const std::string& file, int pointSize, std::string& error) {
    if (pointSize < 1 || pointSize > kMaxPointSize) {
        error =
            "font size " + std::to_string(pointSize) + " is out of range (1 to " + std::to_string(kMaxPointSize) + ")";
        return nullptr;
    }
    if (!startTTF(error)) return nullptr;

    // One entry per file: its bytes (or why it cannot be used) and the sizes opened from it.
    // Kept for the life of the process, never destroyed, so no font outlives the library.
    struct FileEntry {
        FileStamp stamp;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        std::string error;
        std::map<int, std::shared_ptr<TTFFont>> sizes;
    };
    static auto* files = new std::unordered_map<std::string, FileEntry>();

    // One snapshot of the source for the stamp and the read.
    const std::shared_ptr<const FileSource> held = assetFiles();
    const FileSource& source = *held;
    std::string path = source.locate(file);
    FileStamp stamp;
    // A file that cannot be stamped loses its entry, so it is read afresh when it comes back.
    if (!stampAsset(source, file, stamp, error)) {
        files->erase(path);
        return nullptr;
    }
    FileEntry& entry = (*files)[path];
    // A new entry has neither bytes nor an error and is loaded here. A changed stamp resets the
    // whole entry, including the sizes opened from the old bytes.
    if (!(entry.bytes || !entry.error.empty()) || !(entry.stamp == stamp)) {
        entry = FileEntry{};
        entry.stamp = stamp;
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        std::string why;
        if (!readAsset(source, file, kMaxFontBytes, *bytes, why) || !checkFontFile(*bytes, why))
            entry.error = why;
        else
            entry.bytes = std::move(bytes);
    }
    if (!entry.error.empty()) {
        error = entry.error;
        return nullptr;
    }
    auto found = entry.sizes.find(pointSize);
    if (found != entry.sizes.end()) return found->second;

    // The stream reads from the vector without copying it, so the font needs these bytes for as
    // long as it is open; impl->bytes keeps them alive. The 1 passed to TTF_OpenFontRW() makes
    // SDL_ttf close the stream.
    SDL_RWops* rw = SDL_RWFromConstMem(entry.bytes->data(), int(entry.bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pointSize) : nullptr;
    if (!font) {
        entry.error = std::string("FreeType cannot open it: ") + TTF_GetError();
        entry.bytes.reset();
        error = entry.error;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes = entry.bytes;
    impl->font = font;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<TTFFont> made(new TTFFont(std::move(impl)));
    entry.sizes.emplace(pointSize, made);
    return made;
}

}  // namespace eng::detail
