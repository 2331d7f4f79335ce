/*
 * Lists the folders that may hold the asset pack, worked out from the binary's path, and picks the
 * first that exists.
 */
#include "PackSearch.h"

#include <algorithm>
#include <filesystem>

#ifndef TILKO_INSTALLED_ASSETS
#define TILKO_INSTALLED_ASSETS "/usr/share/tilkoland/assets"
#endif

namespace runner {

namespace fs = std::filesystem;

std::vector<std::string> packCandidates(const std::string& binary) {
    std::vector<std::string> out;
    if (!binary.empty()) {
        const fs::path dir = fs::path(binary).parent_path();
        out.push_back((dir / "assets").string());
        out.push_back((dir.parent_path() / "share" / "tilkoland" / "assets").string());
    }
    // A binary in /usr/bin has already produced /usr/share/tilkoland/assets, so the default is not
    // listed twice.
    if (std::find(out.begin(), out.end(), TILKO_INSTALLED_ASSETS) == out.end()) out.push_back(TILKO_INSTALLED_ASSETS);
    return out;
}

std::string runningBinary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.lexically_normal().string();
}

std::string findPack(const std::vector<std::string>& candidates) {
    for (const std::string& c : candidates) {
        std::error_code ec;
        // With `ec`, a folder that cannot be examined is passed over instead of throwing.
        if (fs::is_directory(c, ec)) return c;
    }
    return "";
}

}  // namespace runner
