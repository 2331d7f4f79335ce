/*
 * Looks at files on disk through the non-throwing std::filesystem calls: one function records size
 * and modification time, the other loads a file into memory after checking its kind and size, and
 * both report failure as false.
 */
#include "ui/AssetFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace eng::detail {

namespace fs = std::filesystem;

bool fileStamp(const std::string& path, FileStamp& stamp) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    // The size is written before the later checks, so after a false return the stamp may be half
    // filled and must not be used.
    stamp.size = fs::file_size(path, ec);
    if (ec) return false;
    auto t = fs::last_write_time(path, ec);
    if (ec) return false;
    stamp.modified = int64_t(t.time_since_epoch().count());
    return true;
}

bool readFileBounded(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        error = "file not found";
        return false;
    }
    if (!fs::is_regular_file(path, ec)) {
        error = "not a regular file";
        return false;
    }
    uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read its size";
        return false;
    }
    if (size == 0) {
        error = "empty file";
        return false;
    }
    if (size > maxBytes) {
        error = "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    bytes.resize(size_t(size));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A file that shrank after its size was taken gives fewer bytes and fails here, with the
    // buffer emptied.
    if (size_t(in.gcount()) != size_t(size)) {
        error = "read failed";
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace eng::detail
