// The audio player: sound effects and background music.
//
// Effects: play returns an id; ids are unique and increase from 1; stopping an unknown or
// finished id does nothing; volumes (0 to 1) apply to playing and later sounds. A clip that
// is missing is logged once and plays as silence, and still gets an id. Every operation is
// reported to the trace (`effect`, `effect_stop`, `effects_stop_all`, `music`,
// `music_stop`, `volume`).
//
// Backends: a real one on the sound device, and a recording one (tests, headless runs)
// that plays nothing but keeps time with each clip's real length. Asking for the device
// when none opens logs one line and records instead.
//
// Clips are read from the engine's one file source (AssetFiles.h, the asset folder that
// TextureCache::setSearchPath sets) by the names the game passes; a name that would leave
// that folder (an absolute path, a ".." step) is refused like a missing clip.
// The clock of the sounds advances once a frame through the director.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend;

class FileSource;
class AudioEngine;
namespace audio {
/// A clip decoded as it plays, for a sound track's music: interleaved stereo floats at the
/// track's rate, a block at a time, so a long piece costs no more memory than a short one.
class ClipStream {
public:
    virtual ~ClipStream() = default;
    /// Writes up to `frames` next sample frames into `out`; fewer, down to 0, at the end.
    virtual size_t read(float* out, size_t frames) = 0;
    /// Goes back to the clip's first sample (a loop); false when it cannot.
    virtual bool restart() = 0;
};
/// Opens a stream of a clip's file bytes at `rate` Hz; null, with `error`, when it cannot.
using ClipStreamOpener = std::function<std::unique_ptr<ClipStream>(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                                   int rate, std::string& error)>;
/// The bytes of a clip the player found (by the path it handed to its backend), read
/// through the engine's file source; `name` gets its asset name.
bool readClipFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                  std::string* name = nullptr);
}  // namespace audio

class AudioEngine {
public:
    /// The longest a clip is decoded whole, in seconds (what an effect plays at most; a
    /// stereo chunk of it is about 10 MB): a longer effect plays its first minute. Music
    /// is not decoded whole: the device and a sound track given a stream opener stream it.
    static constexpr double kMaxDecodedSeconds = 60.0;

    static AudioEngine* getInstance();
    /// Chooses the backend: true for the sound device, false for the recording one.
    static void useDevice(bool device);
    /// Drops the instance (tests).
    static void reset();

    uint32_t playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(uint32_t id);
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return _effectsVolume; }
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return _musicVolume; }
    bool isBackgroundMusicPlaying() const;
    const std::string& getBackgroundMusicFile() const { return _musicFile; }

    /// True while the effect with this id is playing.
    bool isEffectPlaying(uint32_t id) const;
    /// Ids of the effects playing now.
    std::vector<uint32_t> getPlayingEffects() const;
    /// Length of a clip in seconds (0 for a missing one).
    double getClipLength(const std::string& file);
    /// Advances the clock of the sounds (the director calls it every frame).
    void update(float dt);
    /// True when sounds reach the sound device, false while recording.
    bool isUsingDevice() const;
    /// Volume a playing effect comes out at (its gain times the effects volume, as the
    /// backend applies it); 0 when the id is not playing.
    float getEffectOutputVolume(uint32_t id) const;

    /// How the player judges a clip, for the pack's audit: read through the player's file
    /// source, its length taken from its headers (else from decoding it), and decoded
    /// whole by the decoder that plays it on the device. `playable` is false, with the
    /// reason, when the file cannot be read or does not decode.
    struct ClipCheck {
        bool playable = false;
        double seconds = 0.0;
        std::string reason;
    };
    ClipCheck checkClip(const std::string& file);

    /// Starts mixing everything played from now on into a sound track, as a listener hears
    /// it (recording a run as video): each clip decoded from the clip folder, with its loop,
    /// pitch, pan and gain and the effects and music volumes, cut where it is stopped. The
    /// track's clock starts at 0; a sound starts at the clock's time when it is played.
    /// Without a track nothing of this is done. Effects are decoded whole (at most
    /// kMaxDecodedSeconds); music is streamed through `musicStreams` when one is given
    /// (else decoded like an effect, so only its first minute sounds).
    void startSoundTrack(int sampleRate, audio::ClipStreamOpener musicStreams = {});
    /// Mixes the track's next `frames` sample frames into `out` (interleaved stereo floats,
    /// -1..1) and advances its clock. Silence when no track was started.
    void mixSoundTrack(float* out, size_t frames);
    void stopSoundTrack();
    bool hasSoundTrack() const;

    ~AudioEngine();

private:
    friend bool audio::readClipFile(const std::string&, std::vector<uint8_t>&, std::string&, std::string*);
    AudioEngine();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _effectsVolume = 1.0f, _musicVolume = 1.0f;
    std::string _musicFile;
};

}  // namespace eng
