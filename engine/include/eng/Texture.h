// Textures and the texture cache.
//
// The cache is keyed by file name (relative to the asset folder) and loads each PNG once.
// Sprites hold their own reference, so emptying the cache ("remove all", then "remove
// unused") never changes what is on screen. A missing or unreadable file is logged once
// by name and yields null; a sprite made from it is empty (0 x 0) and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    /// A texture from RGBA8 pixels (row-major, top row first).
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& name);
    ~Texture2D() override;
    int getPixelsWide() const { return _w; }
    int getPixelsHigh() const { return _h; }
    Size getContentSize() const { return Size(float(_w), float(_h)); }
    const std::string& getName() const { return _name; }
    /// RGBA8 pixel data, top row first.
    const std::vector<uint8_t>& getPixels() const { return _rgba; }
    /// Renderer-side object of this texture (owned by the texture, made on first draw).
    void* getBackendHandle(void* renderer);
    void setBackendHandle(void* renderer, void* handle, void (*destroy)(void*));

private:
    Texture2D() = default;
    int _w = 0, _h = 0;
    std::string _name;
    std::vector<uint8_t> _rgba;
    void* _backendRenderer = nullptr;
    void* _backendHandle = nullptr;
    void (*_backendDestroy)(void*) = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    /// Loads (once) and returns the texture of a picture file, or null when it is missing.
    Texture2D* addImage(const std::string& file);
    /// The cached texture, or null.
    Texture2D* getTextureForKey(const std::string& file) const;
    /// Forgets every texture (textures still in use stay alive with their users).
    void removeAllTextures();
    /// Forgets textures nobody but the cache holds.
    void removeUnusedTextures();
    size_t getTextureCount() const { return _textures.size(); }

    /// Folder the pictures are read from (the asset folder).
    void setSearchPath(const std::string& dir) { _dir = dir; }
    const std::string& getSearchPath() const { return _dir; }
    /// Full path of an asset file.
    std::string fullPath(const std::string& file) const;

private:
    TextureCache() = default;
    std::string _dir;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
};

}  // namespace eng
