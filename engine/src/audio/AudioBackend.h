// What the audio player asks of whatever makes the sound. Two kinds exist: the device
// backend (SDL_mixer on the sound card) and the recording backend (tests and headless runs),
// which plays nothing. The player itself keeps each effect's clock and its bookkeeping, so
// a backend only starts, stops and adjusts sounds, and answers whether one still sounds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/SoundTrack.h"

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// True when sounds really reach a sound device.
    virtual bool isDevice() const = 0;

    /// Starts effect `id` from the clip at `path`. False when the backend plays nothing for
    /// it (the player then times the effect by the clip's length).
    virtual bool startEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan, float volume) = 0;
    /// Whether a started effect still sounds.
    virtual bool isEffectPlaying(uint32_t id) = 0;
    virtual void stopEffect(uint32_t id) = 0;
    /// The player is done with `id` (it was stopped or it ended).
    virtual void releaseEffect(uint32_t id) = 0;
    /// Output volume (gain times effects volume) of a started effect.
    virtual void setEffectVolume(uint32_t id, float volume) = 0;
    /// The output volume the backend applies now, if it knows the effect.
    virtual std::optional<float> effectVolume(uint32_t id) = 0;

    /// Starts the background music; false when the backend plays nothing for it.
    virtual bool playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() = 0;
    virtual void setMusicVolume(float volume) = 0;

    /// Length of a clip found by decoding it, for formats whose headers do not tell.
    virtual std::optional<double> decodeLength(const std::string& path, std::string& error) = 0;
    /// The clip decoded for a sound track, or null with `error`.
    virtual std::shared_ptr<const audio::DecodedClip> decodeClip(const std::string& path, std::string& error) = 0;
};

/// The backend of tests and headless runs: no device, nothing sounds.
std::unique_ptr<AudioBackend> makeRecordingBackend();
/// The SDL_mixer backend on the sound device; null (and `error` set) when no device opens.
std::unique_ptr<AudioBackend> openDeviceBackend(std::string& error);

}  // namespace eng
