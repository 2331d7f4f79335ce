// Sound data of the pack: PCM buffers, WAV and MP3 files, and how long a clip plays.
#pragma once

#include <string>
#include <vector>

namespace gen {

/// Mono samples in [-1, 1].
struct Pcm {
    int rate = 22050;
    std::vector<float> samples;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

/// 16-bit mono WAV bytes.
std::string encodeWav(const Pcm& pcm);
/// Reads a 16-bit PCM WAV (channels are mixed down); false with a reason otherwise.
bool decodeWav(const std::string& bytes, Pcm& out, std::string* error = nullptr);

/// How long a player without gapless support plays the clip, read by the engine's clip
/// reader (the one the game times clips with); -1 when it cannot tell.
double rawLength(const std::string& bytes);

/// A valid MP3 of silence of about `seconds` (MPEG-2 layer III, 22.05 kHz mono, frames with
/// no coded samples), for packs made without an encoder.
std::string silentMp3(double seconds);

/// Removes leading and trailing near-silence, keeping `keep` seconds at each end.
void trimSilence(Pcm& pcm, float threshold = 0.01f, double keep = 0.02);
/// Cuts the clip to `seconds` with a short fade-out.
void cutTo(Pcm& pcm, double seconds);
/// Scales the clip so its peak is `peak`.
void normalize(Pcm& pcm, float peak = 0.9f);

}  // namespace gen
