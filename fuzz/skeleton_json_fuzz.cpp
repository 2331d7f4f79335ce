// The skeleton reader on any JSON text, against a small atlas with one region.
#include <eng/Skeleton.h>

#include "FuzzTarget.h"
#include "skeleton/SkeletonLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    eng::RefPtr<eng::SkeletonData> skeleton(eng::SkeletonLoader::newData());
    skeleton->release();  // the RefPtr holds the one reference
    try {
        eng::SkeletonLoader::parseAtlas(*skeleton, "page body.png\nregion body 0 0 8 8\n", "fuzz.atlas");
        eng::SkeletonLoader::parseSkeleton(*skeleton, std::string(fuzz::text(data, size)), 1.0f);
    } catch (const eng::SkeletonLoader::Error&) {
        // refused with a reason: what a damaged file must get
    }
    return 0;
}
