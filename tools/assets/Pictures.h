// The pictures of the placeholder pack: each manifest picture drawn at its size.
#pragma once

#include "Canvas.h"
#include "core/AssetManifest.h"

namespace gen {

/// The picture of a manifest entry (a Picture entry other than an atlas or font page); with
/// `texts`, every text drawn on it is noted there too.
Image drawPicture(const assets::Entry& entry, std::vector<TextMark>* texts = nullptr);

// The recipes, by part of the game; each returns false when the name is not one of its own.
bool drawScreenPicture(const assets::Entry& e, Canvas& c);
bool drawWorldPicture(const assets::Entry& e, Canvas& c);
bool drawGamePicture(const assets::Entry& e, Canvas& c);
/// The tracing game's outline, stroke guides and pieces (PicturesTracing.cpp).
bool drawTracingPicture(const assets::Entry& e, Canvas& c);

/// True when the name starts with the prefix.
inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
/// The file name without its extension.
std::string stemOf(const std::string& file);

}  // namespace gen
