// Skeleton data: loading through the checks of SkeletonLoader, sharing loaded data between
// skeletons made from the same files, and name look-ups.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "eng/Log.h"
#include "eng/Skeleton.h"
#include "skeleton/SkeletonLoader.h"

namespace eng {

namespace {

// Loaded data by file identity. The cache does not own its entries: data leaves it when the
// last skeleton using it is gone, so a finished scene frees its skeletons' data.
std::unordered_map<std::string, SkeletonData*>& cache() {
    static std::unordered_map<std::string, SkeletonData*> entries;
    return entries;
}

// Identity of a file for the cache: its path, size and modification time, so that a file
// rewritten on disk is read again.
std::string fileStamp(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return path + "|?";
    auto time = fs::last_write_time(path, ec);
    long long ticks = ec ? 0 : static_cast<long long>(time.time_since_epoch().count());
    return path + "|" + std::to_string(size) + "|" + std::to_string(ticks);
}

}  // namespace

std::string SkeletonLoader::readFile(const std::string& path, size_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw Error{"file not found"};
    if (!fs::is_regular_file(status)) throw Error{"not a regular file"};
    auto size = fs::file_size(path, ec);
    if (ec) throw Error{"cannot read the file size"};
    if (size > maxBytes)
        throw Error{"file of " + std::to_string(size) + " bytes is larger than the " + std::to_string(maxBytes) +
                    " bytes allowed"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error{"cannot open the file"};
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    if (size_t(in.gcount()) != size) throw Error{"cannot read the whole file"};
    return text;
}

SkeletonData* SkeletonData::load(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    TextureCache* textures = TextureCache::getInstance();
    std::string jsonPath = textures->fullPath(jsonFile);
    std::string atlasPath = textures->fullPath(atlasFile);
    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%a", double(scale));
    std::string key = fileStamp(jsonPath) + "\n" + fileStamp(atlasPath) + "\n" + scaleText;
    auto found = cache().find(key);
    if (found != cache().end()) return found->second;

    RefPtr<SkeletonData> data;
    {
        SkeletonData* fresh = SkeletonLoader::newData();
        data = RefPtr<SkeletonData>(fresh);
        fresh->release();  // the RefPtr holds the only reference now
    }
    std::string stage = "skeleton '" + jsonFile + "'";
    try {
        std::string jsonText = SkeletonLoader::readFile(jsonPath, SkeletonLoader::kMaxJsonBytes);
        std::string atlasText;
        try {
            atlasText = SkeletonLoader::readFile(atlasPath, SkeletonLoader::kMaxAtlasBytes);
        } catch (const SkeletonLoader::Error& e) {
            throw SkeletonLoader::Error{"atlas '" + atlasFile + "': " + e.reason};
        }
        SkeletonLoader::parseAtlas(*data, atlasText, atlasFile);
        SkeletonLoader::parseSkeleton(*data, jsonText, scale);
    } catch (const SkeletonLoader::Error& e) {
        std::string line = stage + ": " + e.reason;
        logOnce("skeleton|" + key + "|" + e.reason, line);
        return nullptr;
    }
    SkeletonLoader::setIdentity(*data, jsonFile, key, scale);
    cache()[key] = data.get();
    data->retain();
    data->autorelease();  // the caller retains what it keeps
    return data.get();
}

SkeletonData::~SkeletonData() {
    if (_cacheKey.empty()) return;
    auto it = cache().find(_cacheKey);
    if (it != cache().end() && it->second == this) cache().erase(it);
}

const SkeletonData::Attachment* SkeletonData::Skin::find(int slot, const std::string& name) const {
    auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : &it->second;
}

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].name == name) return int(i);
    return -1;
}

const SkeletonData::Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const Skin& s : _skins)
        if (s.name == name) return &s;
    return nullptr;
}

const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace eng
