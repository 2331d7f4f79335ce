/*
 * Loads PNG pictures into RGBA textures, shares them by file name and tracks the objects that
 * renderers build from them. A file's bytes pass a header check, then the decoder, and end up in a
 * texture that the cache owns. Pixel memory may be dropped after upload and is read again on
 * demand from the same source. Backend handles carry the pixel version they were made for, and a
 * global list of live textures lets a renderer withdraw its handles from all of them.
 */
#include "eng/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "eng/AssetFiles.h"
#include "eng/Log.h"
#include "eng/Trace.h"

namespace eng {

// --- Texture2D ----------------------------------------------------------------------------

namespace {
// Head of a doubly linked list threaded through the textures themselves; the constructor puts each
// at the front and the destructor unlinks it.
Texture2D* g_liveTextures = nullptr;

// The byte count must match exactly: a 2 x 3 picture needs 24 bytes. The sides are bounded before
// they are multiplied.
bool validSize(int w, int h, size_t bytes) {
    return w > 0 && h > 0 && w <= Texture2D::kMaxSide && h <= Texture2D::kMaxSide &&
           bytes == size_t(w) * size_t(h) * 4u;
}
}  // namespace

Texture2D::Texture2D() {
    _nextLive = g_liveTextures;
    if (g_liveTextures) g_liveTextures->_prevLive = this;
    g_liveTextures = this;
}

Texture2D::~Texture2D() {
    for (Backend& b : _backends)
        if (b.destroy && b.handle) b.destroy(b.handle);
    _backends.clear();
    if (_prevLive)
        _prevLive->_nextLive = _nextLive;
    else
        g_liveTextures = _nextLive;
    if (_nextLive) _nextLive->_prevLive = _prevLive;
}

// The result carries one reference that the caller must hand on: createWithPixels gives it to the
// release pool, addImage releases it once the cache holds its own.
Texture2D* Texture2D::make(int width, int height, std::vector<uint8_t> rgba, const std::string& name) {
    if (!validSize(width, height, rgba.size())) return nullptr;
    auto* t = new Texture2D();
    t->_w = width;
    t->_h = height;
    t->_rgba = std::move(rgba);
    t->_name = name;
    t->updateOpaque();
    return t;
}

// Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4; the first value
// below 255 settles it.
void Texture2D::updateOpaque() {
    _opaque = true;
    for (size_t i = 3; i < _rgba.size(); i += 4)
        if (_rgba[i] != 255) {
            _opaque = false;
            return;
        }
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& name) {
    Texture2D* t = make(width, height, std::move(rgba), name);
    if (t) t->autorelease();
    return t;
}

// Although const, this may read and decode the file when the pixels were dropped. The reference is
// to the texture's own buffer, so a later release or update of the pixels changes what it shows.
const std::vector<uint8_t>& Texture2D::getPixels() const {
    if (_rgba.empty()) reloadPixels();
    return _rgba;
}

bool Texture2D::releasePixelsAfterUpload() {
    if (keepsPixels() || _rgba.empty()) return false;
    std::vector<uint8_t>().swap(_rgba);  // gives the memory back, not just the size
    return true;
}

void Texture2D::reloadPixels() const {
    // Asked for pixels again: something reads them now, so they stay from here on.
    _keepPixels = true;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    // Read again from where it came from, through the same checked path.
    std::vector<uint8_t> bytes;
    // A texture from the cache reads through the file source it was loaded with, under its name;
    // one without a source falls back to the path in _source.
    const bool read = _files ? readAsset(*_files, _name, kMaxFileBytes, bytes, error) &&
                                   decodePicture(bytes.data(), bytes.size(), w, h, rgba, error)
                             : loadPicture(_source, w, h, rgba, error);
    // The size must be unchanged, because _w and _h stay as they are and the buffer has to fit
    // them.
    if (read && w == _w && h == _h) {
        _rgba = std::move(rgba);
        return;
    }
    logOnce("picture-reload:" + _name, "picture " + _name + ": cannot read it again (" +
                                           (error.empty() ? "its size changed" : error) + "); drawn empty");
    _rgba.assign(size_t(_w) * size_t(_h) * 4u, 0);
    _opaque = false;  // renderers must blend the empty picture, not copy it
}

bool Texture2D::updatePixels(const uint8_t* rgba, size_t bytes) {
    if (!rgba || bytes != size_t(_w) * size_t(_h) * 4u) return false;
    _rgba.resize(bytes);
    std::memcpy(_rgba.data(), rgba, bytes);
    _keepPixels = true;  // the file no longer holds these pixels
    ++_version;
    updateOpaque();
    // The backend objects show the old pixels; drop them so each renderer uploads anew.
    for (Backend& b : _backends)
        if (b.destroy && b.handle) b.destroy(b.handle);
    _backends.clear();
    return true;
}

// Null tells the renderer to upload: either it has no object for this variant, or the one it has
// was made from older pixels.
void* Texture2D::getBackendHandle(void* renderer, int variant) const {
    for (const Backend& b : _backends)
        if (b.renderer == renderer && b.variant == variant) return b.version == _version ? b.handle : nullptr;
    return nullptr;
}

// The texture takes over the handle and calls destroy on it later. Each renderer and variant pair
// has one entry; setting the same handle again only refreshes its destroy function and version,
// without destroying it.
void Texture2D::setBackendHandle(void* renderer, void* handle, void (*destroy)(void*), int variant) {
    for (Backend& b : _backends) {
        if (b.renderer == renderer && b.variant == variant) {
            if (b.handle != handle && b.destroy && b.handle) b.destroy(b.handle);
            b.handle = handle;
            b.destroy = destroy;
            b.version = _version;
            return;
        }
    }
    _backends.push_back({renderer, handle, destroy, variant, _version});
}

void Texture2D::destroyBackendHandles(void* renderer) {
    for (size_t i = 0; i < _backends.size();) {
        Backend& b = _backends[i];
        if (b.renderer == renderer) {
            if (b.destroy && b.handle) b.destroy(b.handle);
            // The last entry fills the gap and i stays put, so the moved entry is examined next.
            // Order in the list carries no meaning.
            _backends[i] = _backends.back();
            _backends.pop_back();
        } else {
            ++i;
        }
    }
}

// Walks the live list rather than the cache, so textures made with createWithPixels are reached
// too.
void Texture2D::releaseBackendHandles(void* renderer) {
    for (Texture2D* t = g_liveTextures; t; t = t->_nextLive) t->destroyBackendHandles(renderer);
}

// --- loading --------------------------------------------------------------------------------

namespace {
// Most significant byte first: 00 00 01 00 gives 256. Widening before the shift keeps a top byte
// of 0x80 or more out of the sign bit.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The colour types of a PNG header with the bit depths each allows.
bool validPngDepth(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;  // palette
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;  // RGB, grey+alpha, RGBA
        default:
            return false;
    }
}
}  // namespace

// Judges the picture from its first 33 bytes, before anything is decoded. Width and height are
// written only on success.
bool readPictureHeader(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    // The header chunk comes first and is 13 bytes long.
    if (size < 8 + 8 + 13 + 4 || bigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "PNG without its header";
        return false;
    }
    // The header's fields start after 8 signature bytes, 4 of length and 4 of type: width, height,
    // then bit depth at 8 and colour type at 9.
    const uint8_t* h = data + 16;
    const uint32_t w = bigEndian32(h), ht = bigEndian32(h + 4);
    // Compared while still unsigned, so a huge value is refused here instead of turning negative
    // in the int conversion below.
    if (w == 0 || ht == 0 || w > uint32_t(Texture2D::kMaxSide) || ht > uint32_t(Texture2D::kMaxSide)) {
        error = "size " + std::to_string(w) + " x " + std::to_string(ht) + " is out of range (at most " +
                std::to_string(Texture2D::kMaxSide) + " a side)";
        return false;
    }
    if (!validPngDepth(h[9], h[8]) || h[10] != 0 || h[11] != 0 || h[12] > 1) {
        error = "PNG header with an unknown pixel format";
        return false;
    }
    width = int(w);
    height = int(ht);
    return true;
}

bool decodePicture(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string& error) {
    rgba.clear();
    int hw = 0, hh = 0;
    if (!readPictureHeader(data, size, hw, hh, error)) return false;
    // SDL takes the length as an int, so a larger buffer must stop here.
    if (size > size_t(INT32_MAX)) {
        error = "too large";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // Only the PNG decoder: a file of another format under a picture's name never reaches
    // a decoder that would trust its claimed size.
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    // IMG_LoadPNG_RW leaves the stream open, so it is closed here whether or not decoding worked.
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = IMG_GetError();
        if (error.empty()) error = "the PNG does not decode";
        return false;
    }
    // Brings grey, palette and 16-bit pictures alike to four bytes a pixel in R, G, B, A order.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    // The side limits were checked on the header's numbers, so the decoded surface has to agree
    // with them.
    if (s->w != hw || s->h != hh) {
        error = "decoded size differs from the header";
        SDL_FreeSurface(s);
        return false;
    }
    width = s->w;
    height = s->h;
    // Copied row by row because the surface may pad its rows, while rgba is packed: a width of 3
    // takes 12 bytes a row.
    size_t row = size_t(width) * 4u;
    rgba.resize(row * size_t(height));
    SDL_LockSurface(s);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + row * size_t(y),
                    static_cast<const uint8_t*>(s->pixels) + size_t(s->pitch) * size_t(y), row);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

bool loadPicture(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
    std::vector<uint8_t> bytes;
    rgba.clear();
    if (!readRegularFile(path, Texture2D::kMaxFileBytes, bytes, error)) return false;
    return decodePicture(bytes.data(), bytes.size(), width, height, rgba, error);
}

// --- TextureCache -------------------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

// Textures already loaded hold on to their earlier source and reload from that one.
void TextureCache::setSearchPath(const std::string& dir) { setAssetFiles(std::make_shared<FolderSource>(dir)); }

// The returned pointer is borrowed from the cache; a caller that keeps it across a removal must
// hold its own reference.
Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = _textures.find(file);
    if (it != _textures.end()) return it->second.get();
    // A name that failed once is not tried again until removeAllTextures clears the list, which
    // spares a disk read on every request.
    if (_missing.count(file)) return nullptr;

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    Texture2D* tex = nullptr;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const FileSource> files = assetFiles();
    if (readAsset(*files, file, Texture2D::kMaxFileBytes, bytes, error) &&
        decodePicture(bytes.data(), bytes.size(), w, h, rgba, error)) {
        tex = Texture2D::make(w, h, std::move(rgba), file);
        if (tex) {
            // Must come before the next line, which moves the source pointer away.
            tex->_source = files->locate(file);
            tex->_files = std::move(files);
        }
    }
    if (!tex) {
        // An error starting with "refused" is logged as it stands; an empty one means make turned
        // the size down.
        const bool refused = error.rfind("refused", 0) == 0;
        logOnce("picture:" + file,
                "picture " + file + ": " +
                    (refused ? error : "cannot load (" + (error.empty() ? "bad size" : error) + ")"));
        _missing.insert(file);
        return nullptr;
    }
    RefPtr<Texture2D>& slot = _textures[file];
    slot = RefPtr<Texture2D>(tex);
    tex->release();  // the cache's RefPtr is now the one owner
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = _textures.find(file);
    return it == _textures.end() ? nullptr : it->second.get();
}

// Drops only the cache's references. A texture held elsewhere lives on, but the next addImage of
// its name loads a separate one.
void TextureCache::removeAllTextures() {
    _textures.clear();
    _missing.clear();
    trace::event("textures", {{"op", "remove_all"}});
}

void TextureCache::removeUnusedTextures() {
    trace::event("textures", {{"op", "remove_unused"}});
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1)
            it = _textures.erase(it);
        else
            ++it;
    }
}

}  // namespace eng
