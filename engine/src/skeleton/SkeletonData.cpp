// Skeleton data: loading through the checks of SkeletonLoader, sharing loaded data between
// skeletons made from the same files, and name look-ups.
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "eng/AssetFiles.h"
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

// Identity of a file for the cache: where it is, its size and modification time, so that a
// file rewritten on disk is read again.
std::string fileStamp(const FileSource& files, const std::string& file) {
    FileStamp stamp;
    std::string error;
    if (!stampAsset(files, file, stamp, error)) return files.locate(file) + "|?";
    return files.locate(file) + "|" + std::to_string(stamp.size) + "|" + std::to_string(stamp.modified);
}

}  // namespace

std::string SkeletonLoader::readFile(const FileSource& files, const std::string& file, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readAsset(files, file, maxBytes, bytes, error)) throw Error{error};
    return std::string(bytes.begin(), bytes.end());
}

SkeletonData* SkeletonData::load(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%a", double(scale));
    // One snapshot of the source for the stamps the cache knows the files by and the reads.
    const std::shared_ptr<const FileSource> files = assetFiles();
    std::string key = fileStamp(*files, jsonFile) + "\n" + fileStamp(*files, atlasFile) + "\n" + scaleText;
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
        std::string jsonText = SkeletonLoader::readFile(*files, jsonFile, SkeletonLoader::kMaxJsonBytes);
        std::string atlasText;
        try {
            atlasText = SkeletonLoader::readFile(*files, atlasFile, SkeletonLoader::kMaxAtlasBytes);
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
