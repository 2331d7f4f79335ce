// The clip-length reader (WAV, MP3 and the other formats it knows) on any bytes.
#include "FuzzTarget.h"
#include "eng/ClipProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::audio::ClipProbe probe = eng::audio::probeClip(data, size);
    // A length it reports is a real one.
    if (probe.result == eng::audio::ClipProbe::Result::Length && !(probe.seconds >= 0.0)) __builtin_trap();
    return 0;
}
