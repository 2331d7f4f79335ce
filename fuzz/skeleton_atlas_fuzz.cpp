// The skeleton atlas reader on any text.
#include <eng/Skeleton.h>

#include "FuzzTarget.h"
#include "skeleton/SkeletonLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    eng::RefPtr<eng::SkeletonData> skeleton(eng::SkeletonLoader::newData());
    // Gives up the reference that came with creation, so the RefPtr holds the only one and frees
    // the data on return, also after a refusal.
    skeleton->release();
    try {
        eng::SkeletonLoader::parseAtlas(*skeleton, std::string(fuzz::text(data, size)), "fuzz.atlas");
    } catch (const eng::SkeletonLoader::Error&) {
    }
    return 0;
}
