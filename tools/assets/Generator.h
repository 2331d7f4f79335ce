// Writing the placeholder pack: one job per manifest file, run by a pool of worker threads
// (voice and sound jobs start espeak-ng and lame as worker processes of their own).
//
// Incremental: each written file gets a stamp (its manifest entry, the generator's version
// for its kind and the tools it was made with) in the folder's stamp list, together with
// its size and time; a file whose stamp, size and time are unchanged is left alone, so a
// second run with nothing changed only reads the list and looks at the files.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "Sounds.h"
#include "core/AssetManifest.h"

namespace gen {

/// Stamp list and scratch folder inside the pack folder (hidden; the audit skips them).
inline constexpr const char* kStampFile = ".tilkoland-assets-stamps";
inline constexpr const char* kWorkFolder = ".tilkoland-assets-work";

struct GenerateOptions {
    std::filesystem::path outDir;
    bool voices = true;           // speak the voice clips (false: short silences, quickly)
    bool useTools = true;         // may run espeak-ng and lame
    bool force = false;           // write every file, stamps or not
    int jobs = 0;                 // worker threads (0: one per core)
    std::ostream* out = nullptr;  // progress and notes (null: silent)
};

/// A voice clip written by this run and how it was fitted to its time.
struct SpokenClip {
    std::string file;
    double allowed = 0;  // the longest the game plays it (0: not cut)
    VoiceFit fit;
};

struct GenerateReport {
    int written = 0, upToDate = 0, failed = 0, removed = 0;
    std::vector<SpokenClip> spoken;  // by file name
    int silentVoices = 0, silentSounds = 0;
    std::vector<std::string> failures;  // "file: reason"
    double seconds = 0;
};

/// Writes the files of `entries`. With `wholeManifest`, files this generator wrote earlier
/// that the manifest no longer names are removed.
GenerateReport generate(const std::vector<const assets::Entry*>& entries, const GenerateOptions& options,
                        bool wholeManifest);

/// The bytes of one file of the pack; `note` says when it is a stand-in (a silence), `fit`
/// (when given) how a spoken clip was fitted to its time.
bool makeFile(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
              std::string& error, VoiceFit* fit = nullptr);

/// A name that can only be a file directly inside the pack folder: not empty, no folders,
/// not hidden, no "..", no control characters.
bool safeFileName(const std::string& name);

}  // namespace gen
