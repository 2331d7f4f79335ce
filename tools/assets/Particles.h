// The particle files of the pack (XML property lists with the emitter keys the engine's
// particle system reads) and the small pictures their particles are drawn with.
#pragma once

#include <string>

#include "core/AssetManifest.h"

namespace gen {

/// True for a particle file or a particle picture.
bool isParticleFile(const assets::Entry& entry);
/// The bytes of a particle file or particle picture; false with a reason otherwise.
bool makeParticleFile(const assets::Entry& entry, std::string& bytes, std::string& error);

}  // namespace gen
