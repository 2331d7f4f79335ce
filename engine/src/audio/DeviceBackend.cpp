// The sound-device backend on SDL_mixer.
//
// Effects are decoded once per clip into a Mix_Chunk and kept until the player is reset;
// each effect takes a free mixer channel, and the channels grow when all are busy. Volume
// (gain times effects volume) is the channel's volume, pan the channel's panning. SDL_mixer
// has no pitch control, so an effect with a pitch other than 1 plays a resampled copy of
// its chunk (made once per clip and pitch, in steps of 1/100): faster and higher, or
// slower and lower, like a tape.
//
// An effect's id belongs to its channel from its start until the channel is given to
// another effect, so a finished effect never reports the sound of the next one.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/Mixer.h"
#include "eng/Audio.h"
#include "eng/Log.h"

namespace eng {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

int mixVolume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class DeviceBackend final : public AudioBackend {
public:
    explicit DeviceBackend(std::unique_ptr<audio::Mixer> mixer) : _mixer(std::move(mixer)) {
        _owner.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
    }

    ~DeviceBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        for (auto& [key, chunk] : _chunks)
            if (chunk) Mix_FreeChunk(chunk);
        // _mixer closes the device after this.
    }

    bool isDevice() const override { return true; }

    bool startEffect(uint32_t id, const std::string& path, bool loop, float pitch, float pan, float volume) override {
        Mix_Chunk* chunk = chunkFor(path, pitch);
        if (!chunk) return false;
        int ch = freeChannel();
        if (ch < 0) {
            logOnce("audio.channels", "audio: all " + std::to_string(kMaxChannels) +
                                          " mixer channels are busy; further effects are silent");
            return false;
        }
        // Volume and panning are set before the channel starts, so no sample plays without them.
        Mix_Volume(ch, mixVolume(volume));
        // Balance: the centre keeps both sides at full, a side pan fades the other side out.
        float p = std::clamp(pan, -1.0f, 1.0f);
        Uint8 left = Uint8(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
        Uint8 right = Uint8(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
        Mix_SetPanning(ch, left, right);
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            logOnce("audio.play:" + path, "audio: cannot play \"" + path + "\" (" + Mix_GetError() + ")");
            return false;
        }
        _owner[size_t(ch)] = id;
        _channelOf[id] = ch;
        return true;
    }

    bool isEffectPlaying(uint32_t id) override {
        int ch = channelOf(id);
        return ch >= 0 && Mix_Playing(ch);
    }

    void stopEffect(uint32_t id) override {
        int ch = channelOf(id);
        if (ch >= 0) Mix_HaltChannel(ch);
    }

    void releaseEffect(uint32_t id) override {
        int ch = channelOf(id);
        if (ch >= 0) _owner[size_t(ch)] = 0;
        _channelOf.erase(id);
    }

    void setEffectVolume(uint32_t id, float volume) override {
        int ch = channelOf(id);
        if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
    }

    std::optional<float> effectVolume(uint32_t id) override {
        int ch = channelOf(id);
        if (ch < 0) return std::nullopt;
        return float(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
    }

    bool playMusic(const std::string& path, bool loop, float volume) override {
        stopMusic();
        // The music streams from memory: its bytes stay with it until it is freed.
        std::string error;
        if (!audio::readClipFile(path, _musicBytes, error)) {
            logOnce("audio.music:" + path, "audio: cannot play music \"" + path + "\" (" + error + ")");
            return false;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(_musicBytes.data(), int(_musicBytes.size()));
        _music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!_music) {
            logOnce("audio.music:" + path, "audio: cannot play music \"" + path + "\" (" + Mix_GetError() + ")");
            _musicBytes.clear();
            return false;
        }
        Mix_VolumeMusic(mixVolume(volume));
        // SDL_mixer counts plays: -1 for ever, 1 once.
        if (Mix_PlayMusic(_music, loop ? -1 : 1) != 0) {
            logOnce("audio.music:" + path, "audio: cannot play music \"" + path + "\" (" + Mix_GetError() + ")");
            Mix_FreeMusic(_music);
            _music = nullptr;
            return false;
        }
        return true;
    }

    void stopMusic() override {
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        _music = nullptr;
        _musicBytes.clear();
    }

    bool isMusicPlaying() override { return _music && Mix_PlayingMusic(); }

    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }

    std::optional<double> decodeLength(const std::string& path, std::string& error) override {
        Mix_Chunk* chunk = chunkFor(path, 1.0f);
        if (!chunk) {
            error = _lastLoadError;
            return std::nullopt;
        }
        return _mixer->chunkSeconds(chunk);
    }

    std::shared_ptr<const audio::DecodedClip> decodeClip(const std::string& path, std::string& error) override {
        auto clip = std::make_shared<audio::DecodedClip>();
        if (!_mixer->decodeStereo(path, *clip, error)) return nullptr;
        return clip;
    }

private:
    int channelOf(uint32_t id) const {
        auto it = _channelOf.find(id);
        if (it == _channelOf.end() || _owner[size_t(it->second)] != id) return -1;
        return it->second;
    }

    int freeChannel() {
        for (size_t i = 0; i < _owner.size(); ++i)
            if (!Mix_Playing(int(i))) return int(i);
        if (_owner.size() >= size_t(kMaxChannels)) return -1;
        size_t first = _owner.size();
        _owner.resize(size_t(Mix_AllocateChannels(int(std::min<size_t>(first * 2, kMaxChannels)))), 0);
        return _owner.size() > first ? int(first) : -1;
    }

    // The decoded clip, and for a pitch other than 1 its resampled copy; null (cached) for
    // a clip that does not decode.
    Mix_Chunk* chunkFor(const std::string& path, float pitch) {
        auto it = _chunks.find(path);
        if (it == _chunks.end()) {
            Mix_Chunk* c = audio::Mixer::loadChunk(path, _lastLoadError);
            it = _chunks.emplace(path, c).first;
        }
        Mix_Chunk* base = it->second;
        int cents = int(std::lround(pitch * 100.0f));
        if (!base || cents == 100) return base;
        std::string key = path + "\n" + std::to_string(cents);
        auto pit = _chunks.find(key);
        if (pit != _chunks.end()) return pit->second ? pit->second : base;
        Mix_Chunk* r = _mixer->resampled(base, cents / 100.0);
        if (!r) logOnce("audio.pitch", "audio: the mixer's sample format cannot be resampled; pitch is ignored");
        _chunks.emplace(key, r);
        return r ? r : base;
    }

    std::unique_ptr<audio::Mixer> _mixer;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    std::string _lastLoadError;
    std::vector<uint8_t> _musicBytes;
    std::vector<uint32_t> _owner;  // effect id on each channel (0: none)
    std::unordered_map<uint32_t, int> _channelOf;
    Mix_Music* _music = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> openDeviceBackend(std::string& error) {
    auto mixer = audio::Mixer::open(false, error);
    if (!mixer) return nullptr;
    return std::make_unique<DeviceBackend>(std::move(mixer));
}

}  // namespace eng
