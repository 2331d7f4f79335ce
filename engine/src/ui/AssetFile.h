// Reading the font files of the asset folder: bounded reads and change stamps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::detail {

/// Size and modification time of a file, so caches notice a file that changed on disk.
struct FileStamp {
    uintmax_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

/// The stamp of `path`; false when the file does not exist or is not a regular file.
bool fileStamp(const std::string& path, FileStamp& stamp);

/// Reads the whole file at `path`, refusing files larger than `maxBytes` before reading
/// them; false with a reason ("file not found", "empty file", "too large ...").
bool readFileBounded(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace eng::detail
