// The clip-length reader (WAV, MP3 and the other formats it knows) on any bytes, and the cut
// that bounds what a decoder is given of them.
#include <vector>

#include "FuzzTarget.h"
#include "eng/ClipProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::audio::ClipProbe probe = eng::audio::probeClip(data, size);
    // A length it reports is a real one.
    if (probe.result == eng::audio::ClipProbe::Result::Length && !(probe.seconds >= 0.0)) __builtin_trap();
    // A cut keeps a front part of the file (a WAV's two sizes written anew) and never grows it.
    std::vector<uint8_t> bytes(data, data + size);
    const eng::audio::ClipBound bound = eng::audio::boundClip(bytes, 0.05);
    if (bytes.size() > size) __builtin_trap();
    if (bound.result != eng::audio::ClipBound::Result::Cut && bytes.size() != size) __builtin_trap();
    return 0;
}
