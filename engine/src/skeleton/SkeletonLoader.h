// Reading skeleton files: the JSON skeleton and its text atlas, checked as they are
// parsed. Every check failure throws SkeletonLoader::Error with a reason that names what
// is wrong; SkeletonData::load turns it into one log line with the file name.
#pragma once

#include <cstddef>
#include <string>

#include "eng/AssetFiles.h"
#include "eng/Skeleton.h"

namespace eng {

class SkeletonLoader {
public:
    struct Error {
        std::string reason;
    };

    // Bounds on what one file may hold; anything larger is refused before it is read.
    static constexpr size_t kMaxJsonBytes = 8u << 20;
    static constexpr size_t kMaxAtlasBytes = 1u << 20;
    static constexpr size_t kMaxJsonDepth = 32;
    static constexpr size_t kMaxNameBytes = 256;
    static constexpr size_t kMaxBones = 1024;
    static constexpr size_t kMaxSlots = 1024;
    static constexpr size_t kMaxSkins = 256;
    static constexpr size_t kMaxAttachments = 65536;  // over all skins
    static constexpr size_t kMaxAnimations = 1024;
    static constexpr size_t kMaxKeys = 65536;  // per timeline
    static constexpr size_t kMaxPages = 64;
    static constexpr size_t kMaxRegions = 65536;
    static constexpr size_t kMaxLineBytes = 4096;

    /// Reads a whole asset file (by its asset name) of at most `maxBytes` from `files` (the
    /// engine's file source, held for the whole load); throws Error with the file layer's reason.
    static std::string readFile(const FileSource& files, const std::string& path, size_t maxBytes);
    /// Fills the pages and regions from atlas text; pages are found beside `atlasFile`.
    static void parseAtlas(SkeletonData& data, const std::string& text, const std::string& atlasFile);
    /// Fills bones, slots, skins and animations from skeleton JSON text (atlas parsed first).
    static void parseSkeleton(SkeletonData& data, const std::string& text, float scale);
    /// Allocates an empty data object for the loader to fill.
    static SkeletonData* newData() { return new SkeletonData(); }
    static void setIdentity(SkeletonData& data, const std::string& file, const std::string& cacheKey, float scale) {
        data._file = file;
        data._cacheKey = cacheKey;
        data._scale = scale;
    }
    static const std::string& cacheKey(const SkeletonData& data) { return data._cacheKey; }
};

}  // namespace eng
