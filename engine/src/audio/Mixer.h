// One opened SDL_mixer: either on the sound device, or on SDL's "dummy" driver, where it
// only decodes (the recording backend uses that for clips whose headers do not tell their
// length). Opening it initialises SDL's audio subsystem; closing it undoes exactly that.
//
// On the device the mixer works in floats, where the sum of the music and the effects can
// go past full scale without being cut off, and the finished mix goes through a limiter
// (Limiter.h) before the device has it: loud moments are turned down instead of clipped.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "audio/Limiter.h"
#include "audio/SoundTrack.h"

namespace eng::audio {

class Mixer {
public:
    /// Opens the mixer on the sound device (SDL's usual driver choice), or only for
    /// decoding on the dummy driver. Null, with `error`, when it cannot be opened.
    static std::unique_ptr<Mixer> open(bool decodeOnly, std::string& error);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Decodes the whole clip the player found at `path`, its bytes read through the
    /// player's file source (the path is never opened); null with `error` set.
    static Mix_Chunk* loadChunk(const std::string& path, std::string& error);
    /// How long a decoded chunk plays, in seconds.
    double chunkSeconds(const Mix_Chunk* chunk) const;
    /// Decodes a clip file as the device would play it, into stereo floats at the mixer's
    /// rate. False, with `error`, when it cannot be decoded.
    bool decodeStereo(const std::string& path, DecodedClip& out, std::string& error) const;
    /// A copy of `chunk` played `pitch` times as fast (and so higher), by linear
    /// interpolation; null when the mixer's sample format is not one handled here.
    Mix_Chunk* resampled(const Mix_Chunk* chunk, double pitch) const;

    int rate() const { return _rate; }
    int channels() const { return _channels; }

private:
    Mixer() = default;
    /// SDL_mixer's last step on the device: the limiter over the finished mix.
    static void limitMix(void* self, Uint8* stream, int bytes);
    int _rate = 0, _channels = 0;
    Uint16 _format = 0;
    std::unique_ptr<Limiter> _limiter;  // on the device only, run on the device's thread
};

}  // namespace eng::audio
