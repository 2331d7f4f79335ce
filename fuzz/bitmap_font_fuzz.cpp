// The bitmap font (.fnt text) reader on any text.
#include "FuzzTarget.h"
#include "ui/BMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    std::string error;
    eng::detail::BMFont::parse(std::string(fuzz::text(data, size)), "fuzz.fnt", error);
    return 0;
}
