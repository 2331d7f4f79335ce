// The sound track of a recording (engine-internal): what a listener would hear, mixed from
// the clips themselves as the audio player is asked to play them.
//
// The player tells the track about every effect and music piece it starts, stops or changes
// the volume of; the track keeps one voice for each and mixes them, block by block, when the
// recorder asks for the next samples. A sound starts at the track's clock when it is
// played (the samples mixed so far), so a recorder that mixes one frame's worth of samples
// after every frame puts each sound on the frame that started it.
//
// Voices follow the device: a loop repeats its clip, pitch plays it faster (by linear
// interpolation), pan is the device's balance (the centre keeps both sides at full, a side
// pan fades the other side out), and the volume is the effect's gain times the effects
// volume or the music volume, changed at once for sounds already playing. A stopped sound
// ends at the sample it was stopped on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Limiter.h"
#include "eng/Audio.h"

namespace eng::audio {

/// A decoded clip: interleaved stereo samples (left, right) at `rate` Hz.
struct DecodedClip {
    std::vector<float> samples;
    int rate = 0;
    size_t frames() const { return samples.size() / 2; }
};

class SoundTrack {
public:
    /// The largest sample the mix lets through: 3 dB under full scale, since the track is
    /// encoded to AAC, whose peaks come out over a decibel above what went in.
    static constexpr float kCeiling = 0.708f;

    /// A track of `rate` sample frames a second.
    explicit SoundTrack(int rate);
    int rate() const { return _rate; }
    /// Sample frames mixed so far.
    uint64_t position() const { return _position; }

    void startEffect(uint32_t id, std::shared_ptr<const DecodedClip> clip, bool loop, float pitch, float pan,
                     float volume);
    void stopEffect(uint32_t id);
    void stopAllEffects();
    void setEffectVolume(uint32_t id, float volume);
    /// Starts the music, replacing what music was playing.
    void startMusic(std::shared_ptr<const DecodedClip> clip, bool loop, float volume);
    /// Starts the music from a stream already at the track's rate (a long piece is decoded
    /// as it is mixed, never whole), replacing what music was playing.
    void startMusicStream(std::unique_ptr<ClipStream> stream, bool loop, float volume);
    void stopMusic();
    void setMusicVolume(float volume);

    /// Mixes the next `frames` sample frames into `out` (interleaved stereo, overwritten),
    /// through the track's limiter (nothing past its ceiling, nothing delayed), and
    /// advances the clock.
    void mix(float* out, size_t frames);
    /// Voices sounding now (effects and music).
    size_t voices() const { return _voices.size(); }

private:
    struct Voice {
        std::shared_ptr<const DecodedClip> clip;
        std::unique_ptr<ClipStream> stream;  // instead of a clip: read as it is mixed
        bool ended = false;                  // a stream that has played out
        uint32_t id = 0;                     // 0 for the music
        bool music = false;
        bool loop = false;
        double pos = 0.0;   // in the clip's sample frames
        double step = 1.0;  // clip frames per track frame
        float volume = 1.0f;
        float left = 1.0f, right = 1.0f;
    };
    void add(Voice v);
    void mixStream(Voice& v, float* out, size_t frames);

    int _rate;
    Limiter _limiter;
    uint64_t _position = 0;
    std::vector<Voice> _voices;
    std::vector<float> _block;  // a stream's samples on their way into the mix
};

}  // namespace eng::audio
