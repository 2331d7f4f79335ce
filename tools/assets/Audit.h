// The audit: checks an asset pack against the game's manifest and says what is wrong,
// grouped and counted, so the content team knows what their pack lacks:
//  - files the game names that the pack lacks (and pictures that its own atlases, bitmap
//    fonts and particle files name);
//  - files that do not load (bad PNG, bad JSON skeleton or atlas, bad property list, bad
//    font, bad clip), with the reason;
//  - skeletons lacking an animation, skin or slot the game sets on them;
//  - clips longer than the game lets them play (it cuts them there), with both lengths;
//  - files in the pack that nothing names.
// It also names the three voice clips that leave the least of their time unused (not a fault).
// Every file is judged by the game's own readers and limits (the engine's checked file read,
// its PNG reader, its clip reader and decoder, its skeleton, particle and font readers), so
// "nothing wrong" means the game can use every file. Files and folders whose names start
// with a dot are not looked at.
//
// It does not judge what a picture shows. One thing a content team must know that no file
// check tells: the fishing game shows "touch_max_min_find_minimum.png" while it asks for the
// biggest number and "touch_max_min_find_maximum.png" while it asks for the smallest, so the
// "find_minimum" picture carries the maximum task's words and the "find_maximum" picture the
// minimum task's (the placeholder pack draws them so: "Biggest" and "Smallest").
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/AssetManifest.h"

namespace gen {

struct Finding {
    std::string file;
    std::string detail;
};

/// A voice clip the game cuts at a time, and how long it plays.
struct ClipFit {
    std::string file;
    double seconds = 0, allowed = 0;
};

struct AuditReport {
    std::vector<Finding> missing, broken, skeletons, overlong, unnamed;
    std::vector<ClipFit> voices;  // every timed voice clip that plays, the tightest first
    int checked = 0;              // files of the manifest looked at
    int present = 0;              // files in the folder
    bool clean() const { return problems() == 0; }
    size_t problems() const {
        return missing.size() + broken.size() + skeletons.size() + overlong.size() + unnamed.size();
    }
    void print(std::ostream& out, const std::string& folder) const;
};

/// Clips count as too long only beyond this margin: the game's lengths are rounded to
/// hundredths of a second.
inline constexpr double kClipTolerance = 0.01;

/// Audits the folder for `entries` (a whole manifest or some of its groups); every name of
/// the manifest counts as named when looking for files nothing names.
AuditReport audit(const std::filesystem::path& dir, const std::vector<const assets::Entry*>& entries);

}  // namespace gen
