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

/// How a spoken clip was fitted to the time the game gives it.
struct VoiceFit {
    int rate = 0;           // words a minute it was spoken at
    int normalRate = 0;     // the language's normal rate
    double seconds = 0;     // how long it plays (as a player without gapless support plays it)
    double cutSeconds = 0;  // speech cut off its end because even the fastest pace was too long
};

/// A clip longer than its time is spoken faster, up to this many times the language's normal
/// pace: still a natural, clear voice for a small child (the English object clips, "eleven
/// kites" in 0.72 s, need 1.7).
inline constexpr double kNaturalPace = 1.8;
/// Beyond the natural pace a clip is hurried, up to this many times the normal pace, rather
/// than lose its last word; the generator names such a clip, whose table should say it more
/// shortly. Only a clip too long even then is cut at its time.
inline constexpr double kHurriedPace = 2.6;
/// A cut this long or less takes only the quiet tail a clip keeps after its last word.
inline constexpr double kQuietTail = 0.03;

/// The bytes of a voice clip: spoken, fitted to its longest playing time, encoded. `fit`
/// (when given) says how, for a clip that was spoken.
bool makeVoice(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
               std::string& error, VoiceFit* fit = nullptr);

/// Length a voice clip aims at: its longest playing time, or a comfortable length for a
/// clip the game does not cut.
double voiceBudget(const assets::Entry& entry);

}  // namespace gen
