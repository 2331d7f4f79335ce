// The skeletons of the pack: the front mascot (tilko_front), the riding mascot
// (tilko_side_new) and the bird, each as a JSON skeleton file, a text atlas and one page
// picture, in the engine's skeleton format (docs/skeleton-format.md).
//
// Each skeleton is built in memory from its parts (pictures drawn with the picture kit),
// bones, slots, skins and animations; the three files are written from that one model, so
// the atlas, the page and the skeleton always agree.
#pragma once

#include <string>

#include "core/AssetManifest.h"

namespace gen {

/// True when the entry is one of the skeleton files (.json, .atlas or its page picture).
bool isSkeletonFile(const assets::Entry& entry);
/// The bytes of a skeleton file; false with a reason for a name it does not know.
bool makeSkeletonFile(const assets::Entry& entry, std::string& bytes, std::string& error);

}  // namespace gen
