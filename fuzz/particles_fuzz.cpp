// The particle property-list reader on any text.
#include <eng/ParticleSystem.h>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    eng::ParticleConfig config;
    std::string error;
    eng::ParticleConfig::parse(fuzz::text(data, size), config, error);
    return 0;
}
