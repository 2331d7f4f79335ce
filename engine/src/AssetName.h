// The rule every engine reader applies to a file name that comes from the game or from
// another asset file: names are relative to the asset folder and stay inside it.
#pragma once

#include <string>
#include <string_view>

namespace eng {

/// Why `name` is refused as an asset name (empty when it is fine): empty, a NUL byte, an
/// absolute path or drive prefix, or a ".." step out of the asset folder.
inline std::string assetNameRefusal(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return "absolute path";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return "a \"..\" step leaves the asset folder";
        start = end + 1;
    }
    return {};
}

}  // namespace eng
