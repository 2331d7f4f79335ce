// The recording backend: tests and headless runs. Nothing sounds and no device is opened;
// the player keeps every effect's time from its clip's length and reports each call to the
// trace. Only a clip whose headers do not tell its length, or a clip a sound track mixes, is
// decoded, on a mixer opened on SDL's dummy driver the first time such a clip comes up.
#include "audio/AudioBackend.h"
#include "audio/Mixer.h"

namespace eng {

namespace {

class RecordingBackend final : public AudioBackend {
public:
    bool isDevice() const override { return false; }
    bool startEffect(uint32_t, const std::string&, bool, float, float, float) override { return false; }
    bool isEffectPlaying(uint32_t) override { return false; }
    void stopEffect(uint32_t) override {}
    void releaseEffect(uint32_t) override {}
    void setEffectVolume(uint32_t, float) override {}
    std::optional<float> effectVolume(uint32_t) override { return std::nullopt; }
    bool playMusic(const std::string&, bool, float) override { return false; }
    void stopMusic() override {}
    bool isMusicPlaying() override { return false; }
    void setMusicVolume(float) override {}

    std::optional<double> decodeLength(const std::string& path, std::string& error) override {
        if (!decoder(error)) return std::nullopt;
        Mix_Chunk* chunk = audio::Mixer::loadChunk(path, error);
        if (!chunk) return std::nullopt;
        double seconds = _decoder->chunkSeconds(chunk);
        Mix_FreeChunk(chunk);  // only the length was wanted; the player caches it
        return seconds;
    }

    std::shared_ptr<const audio::DecodedClip> decodeClip(const std::string& path, std::string& error) override {
        if (!decoder(error)) return nullptr;
        auto clip = std::make_shared<audio::DecodedClip>();
        if (!_decoder->decodeStereo(path, *clip, error)) return nullptr;
        return clip;
    }

private:
    // The mixer that decodes, opened on SDL's dummy driver the first time one is needed.
    audio::Mixer* decoder(std::string& error) {
        if (!_decoder && !_decoderFailed) {
            _decoder = audio::Mixer::open(true, _decoderError);
            _decoderFailed = !_decoder;
        }
        if (!_decoder) error = "no decoder (" + _decoderError + ")";
        return _decoder.get();
    }

    std::unique_ptr<audio::Mixer> _decoder;
    bool _decoderFailed = false;
    std::string _decoderError;
};

}  // namespace

std::unique_ptr<AudioBackend> makeRecordingBackend() { return std::make_unique<RecordingBackend>(); }

}  // namespace eng
