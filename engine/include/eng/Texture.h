// Textures and the texture cache.
//
// The cache is keyed by file name (relative to the asset folder) and loads each PNG once.
// Sprites hold their own reference, so emptying the cache ("remove all", then "remove
// unused") never changes what is on screen. A missing or unreadable file is logged once
// by name and yields null; a sprite made from it is empty (0 x 0) and draws nothing. Names
// that leave the asset folder (absolute, or with a ".." step) are refused the same way. The
// cache remembers a miss, so asking again for a missing file costs a lookup, not a disk
// read, until the cache is emptied with removeAllTextures.
//
// Each renderer that draws a texture makes its own backend object from the RGBA pixels on
// first use and keeps it until the texture or the renderer goes away.
//
// Which textures keep their decoded pixels in memory:
//  - A picture read from a file gives its pixels up once a renderer that keeps a copy of its
//    own has made it: the window's GPU renderer once it uploaded the picture, the software
//    frames (headless runs, screenshots, video, the pixel hit test's 1 x 1 target) once they
//    made their premultiplied copy, which they all share. That copy is what they draw from,
//    and the decoded one would double the memory of every picture on screen. Asked for its
//    pixels again (another renderer, a mirrored copy), it reads its file again, once: from
//    then on it keeps them.
//  - SDL's own software renderer (kept for comparisons) composes from the decoded pixels
//    at every draw, so the pictures it draws keep them.
//  - A texture made from pixels in memory (labels, render targets, generated pictures) has
//    no file to read again and always keeps them; so does one marked setKeepsPixels(true).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class FileSource;

class Texture2D : public Ref {
public:
    /// Largest width or height of a picture; bigger ones are refused before any pixel
    /// memory is allocated.
    static constexpr int kMaxSide = 8192;
    /// Largest picture file read.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    /// A texture from RGBA8 pixels (row-major, top row first); null when the size is not
    /// positive, above kMaxSide, or does not match the pixel data.
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& name);
    ~Texture2D() override;
    int getPixelsWide() const { return _w; }
    int getPixelsHigh() const { return _h; }
    Size getContentSize() const { return Size(float(_w), float(_h)); }
    const std::string& getName() const { return _name; }
    /// RGBA8 pixel data, top row first. A picture that gave up its pixels after an upload
    /// reads its file again (fully transparent if that fails) and keeps them from then on.
    const std::vector<uint8_t>& getPixels() const;
    /// True while the decoded pixels are in memory.
    bool hasPixels() const { return !_rgba.empty(); }
    /// Drops the decoded pixels after a renderer made its own full copy, unless this texture
    /// keeps them (see the top of this file). True when they were dropped.
    bool releasePixelsAfterUpload();
    /// Keeps the decoded pixels whatever renderers do (software drawing, read-back).
    void setKeepsPixels(bool keep) { _keepPixels = keep; }
    bool keepsPixels() const { return _keepPixels || _source.empty(); }
    /// Replaces the pixels (same size, RGBA8, top row first); renderers upload them again
    /// before they next draw the texture. False (and nothing changes) on a size mismatch.
    bool updatePixels(const uint8_t* rgba, size_t bytes);
    /// Goes up by one on every updatePixels.
    uint32_t getVersion() const { return _version; }
    /// True when every pixel has alpha 255 (renderers then copy it without blending).
    bool isOpaque() const { return _opaque; }

    /// How the picture is sampled where it is drawn scaled or turned: the nearest texel, or
    /// a blend of the four nearest (the default, as on the device). A picture drawn upright
    /// at its own size shows its texels as they are either way.
    enum class ScaleMode { Nearest, Linear };
    void setScaleMode(ScaleMode mode) { _scaleMode = mode; }
    ScaleMode getScaleMode() const { return _scaleMode; }

    /// Renderer-side object of this texture for one backend renderer (null when it has
    /// none yet or the pixels changed since it was made). `variant` tells apart several
    /// objects one renderer keeps for the same picture (mirrored copies).
    void* getBackendHandle(void* renderer, int variant = 0) const;
    /// Stores a backend object, destroying the one it replaces; the texture destroys it
    /// with `destroy` when it dies or the pixels change.
    void setBackendHandle(void* renderer, void* handle, void (*destroy)(void*), int variant = 0);
    /// Destroys the backend objects that every live texture holds for `renderer`; a
    /// renderer calls it before it goes away.
    static void releaseBackendHandles(void* renderer);

private:
    friend class TextureCache;
    Texture2D();
    /// As createWithPixels, but the caller owns the one reference (no release pool).
    static Texture2D* make(int width, int height, std::vector<uint8_t> rgba, const std::string& name);
    /// Decodes the file again after the pixels were released.
    void reloadPixels() const;
    void destroyBackendHandles(void* renderer);
    void updateOpaque();

    struct Backend {
        void* renderer;
        void* handle;
        void (*destroy)(void*);
        int variant;
        uint32_t version;
    };
    int _w = 0, _h = 0;
    std::string _name;
    mutable std::vector<uint8_t> _rgba;        // empty once released after an upload
    std::string _source;                       // the file the pixels came from ("" when made in memory)
    std::shared_ptr<const FileSource> _files;  // the source it was read from (null when made in memory)
    mutable bool _keepPixels = false;
    uint32_t _version = 0;
    mutable bool _opaque = false;
    ScaleMode _scaleMode = ScaleMode::Linear;
    std::vector<Backend> _backends;
    // Every live texture is on one list, so a dying renderer can find its objects.
    Texture2D* _prevLive = nullptr;
    Texture2D* _nextLive = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    /// Loads (once) and returns the texture of a picture file, or null when it is missing.
    Texture2D* addImage(const std::string& file);
    /// The cached texture, or null.
    Texture2D* getTextureForKey(const std::string& file) const;
    /// Forgets every texture (textures still in use stay alive with their users) and
    /// every remembered miss. Reported as a `textures` trace event (op "remove_all").
    void removeAllTextures();
    /// Forgets textures nobody but the cache holds (trace op "remove_unused").
    void removeUnusedTextures();
    size_t getTextureCount() const { return _textures.size(); }

    /// Folder the asset files are read from: it becomes the engine's one file source
    /// (AssetFiles.h), which pictures, clips, skeletons, particle files and fonts read from.
    void setSearchPath(const std::string& dir);

private:
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    std::unordered_set<std::string> _missing;
};

/// Reads the size of a picture from its header without decoding it. Pictures are PNG: any
/// other format is refused, and so is a size above Texture2D::kMaxSide a side.
bool readPictureHeader(const uint8_t* data, size_t size, int& width, int& height, std::string& error);
/// Decodes a PNG held in memory into RGBA8 pixels (top row first), after its header has
/// passed readPictureHeader; false with the reason otherwise.
bool decodePicture(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string& error);
/// Reads and decodes a picture file of the file system through the checked file path.
bool loadPicture(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);

}  // namespace eng
