// Sound effects, music and voice clips of the placeholder pack.
//
// Effects and music are synthesized (tones, noise and envelopes: a click for a button, a
// bark for the dog, a horn for the train, a little tune for every scene's music). Voice
// clips are spoken by espeak-ng, made to fit the time the game gives them, and encoded to
// MP3 with lame. Without lame (or with voices switched off) a clip is a short silence.
#pragma once

#include <filesystem>
#include <string>

#include "Audio.h"
#include "core/AssetManifest.h"

namespace gen {

struct SoundSettings {
    std::filesystem::path workDir;  // scratch folder for the encoder's files
    bool voices = true;             // speak the voice clips (false: silence, quickly)
    bool useTools = true;           // may run espeak-ng and lame at all
};

/// The synthesized clip of an effect or a music piece.
Pcm synthesize(const assets::Entry& entry);

/// MP3 bytes of a clip through lame; false with a reason when lame fails or is missing.
bool encodeMp3(const Pcm& pcm, const SoundSettings& settings, std::string& out, std::string& error);

/// The bytes of a sound or music file (MP3, or WAV for ".WAV" names). `note` says when
/// the clip is a stand-in silence.
bool makeSound(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
               std::string& error);

/// The bytes of a voice clip: spoken, fitted to its longest playing time, encoded.
bool makeVoice(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
               std::string& error);

/// Length a voice clip aims at: its longest playing time, or a comfortable length for a
/// clip the game does not cut.
double voiceBudget(const assets::Entry& entry);

}  // namespace gen
