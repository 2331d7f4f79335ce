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

/// What a clip file holds, as the audit sees it.
struct ClipInfo {
    bool ok = false;
    double seconds = 0;     // playing length (gapless, when the encoder noted its delay and padding)
    double rawSeconds = 0;  // every frame, the tag frame too, as a player without gapless support plays it
    std::string error;
};
ClipInfo inspectWav(const std::string& bytes);
/// Walks the MPEG audio frames of an MP3 (after any ID3v2 tag) and reads a Xing/Info and
/// LAME tag when there is one.
ClipInfo inspectMp3(const std::string& bytes);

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
