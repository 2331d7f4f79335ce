// Where the game binary finds its asset pack when --assets does not say: beside the binary
// in its build tree (`<build>/assets`, where the build generates the placeholder pack), then
// in the share folder of the prefix the binary is installed under
// (`<prefix>/games/tilkoland` or `<prefix>/bin/tilkoland` reads
// `<prefix>/share/tilkoland/assets`, so an unpacked or
// relocated installation finds its own pack), then in the system's
// (`/usr/share/tilkoland/assets`). Other packs may stand beside `assets` there.
#pragma once

#include <string>
#include <vector>

namespace runner {

/// The folders to look in, in order, for a binary at `binary` (an absolute path; empty
/// when unknown, which leaves only the system's folder).
std::vector<std::string> packCandidates(const std::string& binary);

/// The running program's own path (empty when the system does not say).
std::string runningBinary();

/// The first candidate that is a folder; empty when none is.
std::string findPack(const std::vector<std::string>& candidates);

}  // namespace runner
