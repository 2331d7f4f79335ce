/*
 * Prepares the engine once per process; the static flag makes repeated calls return at once, so a
 * target can call it for each input.
 */
#include <eng/Log.h>
#include <eng/Texture.h>

#include <filesystem>

#include "FuzzTarget.h"

namespace fuzz {

void quietEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::setLogToStderr(false);
    auto empty = std::filesystem::temp_directory_path() / "tilko-fuzz-empty";
    std::error_code ec;
    // With the error code passed in, a folder that cannot be made raises no exception here.
    std::filesystem::create_directories(empty, ec);
    eng::TextureCache::getInstance()->setSearchPath(empty.string());
}

}  // namespace fuzz
