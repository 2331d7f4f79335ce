// Writing a whole file: the bytes go to a temporary file beside it, which takes the file's
// name only once every byte is written and the file is closed. A write that fails part-way
// (a full disk, a file-size limit) leaves nothing under the name, not a cut copy, and an
// earlier file of that name stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

/// Writes `size` bytes as the file `path`; false with the system's reason ("File too large",
/// "No space left on device", ...) when it cannot, and then nothing is left behind.
bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& error);

}  // namespace eng
