// The audio player: effect ids, the clock of the sounds, volumes, the clip folder and the
// trace. What makes the sound is the backend (AudioBackend.h); the player keeps every
// effect's elapsed time itself, so an effect the backend does not play (recording, a missing
// clip, a full mixer) still ends when its clip would have ended.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "audio/AudioBackend.h"
#include "audio/SoundTrack.h"
#include "eng/AssetFiles.h"
#include "eng/Audio.h"
#include "eng/ClipProbe.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NumberText.h"
#include "eng/Trace.h"

namespace eng {

namespace {

AudioEngine* g_instance = nullptr;
bool g_wantDevice = true;

constexpr uint64_t kMaxClipBytes = 256ull << 20;
// An effect is over once its clip's time has run out; the margin absorbs the float dt
// of whole frames adding up (30 frames of 1/60 s end a 0.5 s clip).
constexpr double kEndMargin = 1e-6;

// The number as a reader expects it in the trace: 0.3f is 0.3, not 0.30000001192092896.
double traceNumber(float v) { return shortestDecimal(v); }

float clampVolume(float v, float current) {
    if (std::isnan(v)) return current;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

struct AudioEngine::Impl {
    struct Effect {
        uint32_t id = 0;
        bool loop = false;
        float gain = 1.0f;
        double length = 0.0;  // seconds at its pitch
        double elapsed = 0.0;
        bool onBackend = false;
    };
    struct Music {
        bool active = false;
        bool loop = false;
        double length = 0.0;
        double elapsed = 0.0;
        bool onBackend = false;
    };
    struct Clip {
        bool probed = false;  // the headers were read
        bool tried = false;   // decoding was tried
        bool known = false;   // the length is known
        double length = 0.0;
        std::string reason;    // why the headers did not tell
        std::string name;      // the asset name it was found by
        std::string cutShort;  // what a cut copy lacks
    };

    std::unique_ptr<AudioBackend> backend;
    // The engine's file source (AssetFiles.h) the clips below were found in; when another
    // source is set, what was learned of the old one's clips is forgotten.
    std::shared_ptr<const FileSource> source;
    std::unordered_map<std::string, Clip> clips;  // by full path
    std::vector<Effect> effects;                  // ascending id
    Music music;
    uint32_t nextId = 1;
    std::weak_ptr<void> hook;
    std::unique_ptr<audio::SoundTrack> track;  // only while recording
    audio::ClipStreamOpener musicStreams;      // how the track streams its music
    // Clips decoded for the track, by full path, while a voice plays them (a clip played
    // again after it ended is decoded again, so the track holds only what sounds); and the
    // clips that cannot be decoded.
    std::unordered_map<std::string, std::weak_ptr<const audio::DecodedClip>> decoded;
    std::unordered_set<std::string> undecodable;

    // The music on the track: streamed from its bytes when the track has a stream opener,
    // else decoded like an effect.
    void startTrackMusic(const Clip& clip, const std::string& file, const std::string& path, bool loop, float volume) {
        if (!musicStreams) return track->startMusic(pcmOf(file, path), loop, volume);
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        std::string error;
        std::unique_ptr<audio::ClipStream> stream;
        if (readAsset(files(), clip.name, kMaxClipBytes, *bytes, error))
            stream = musicStreams(std::move(bytes), track->rate(), error);
        if (!stream) {
            logOnce("audio.track:" + file,
                    "audio: cannot decode clip \"" + file + "\" for the sound track (" + error + ")");
            return track->stopMusic();
        }
        track->startMusicStream(std::move(stream), loop, volume);
    }

    // A clip decoded for the track; null (logged once) when it cannot be decoded.
    std::shared_ptr<const audio::DecodedClip> pcmOf(const std::string& file, const std::string& path) {
        auto it = decoded.find(path);
        if (it != decoded.end())
            if (auto clip = it->second.lock()) return clip;
        if (undecodable.count(path)) return nullptr;
        std::string error;
        auto clip = backend->decodeClip(path, error);
        if (!clip) {
            logOnce("audio.track:" + file,
                    "audio: cannot decode clip \"" + file + "\" for the sound track (" + error + ")");
            undecodable.insert(path);
            return nullptr;
        }
        decoded[path] = clip;
        return clip;
    }  // alive while a director holds our frame hook

    void selectBackend(bool device) {
        for (auto& e : effects) {
            if (e.onBackend) {
                backend->stopEffect(e.id);
                backend->releaseEffect(e.id);
            }
            e.onBackend = false;  // goes on as silence for the rest of its time
        }
        if (music.onBackend) backend->stopMusic();
        music.onBackend = false;
        backend.reset();
        if (device) {
            std::string error;
            backend = openDeviceBackend(error);
            if (!backend)
                logAt(LogLevel::Warning, "audio: cannot open the sound device (%s); recording instead", error.c_str());
        }
        if (!backend) backend = makeRecordingBackend();
    }

    // Registers the clock with the director. The hook's token dies with the hook, so a
    // director that was reset (and took the hook with it) is noticed and the next one gets
    // a new hook.
    void hookInto(AudioEngine* engine, Director* director) {
        if (!hook.expired() || !director) return;
        auto token = std::make_shared<char>(0);
        hook = token;
        director->addFrameHook(engine, [engine, token](float dt) { engine->update(dt); });
    }

    // The engine's file source now, held for one operation of the player.
    const FileSource& files() {
        std::shared_ptr<const FileSource> now = assetFiles();
        if (now != source) {
            source = std::move(now);
            clips.clear();
            decoded.clear();
            undecodable.clear();
        }
        return *source;
    }

    // The clip behind a file name, or null (logged once by name) when it is refused or
    // missing. Missing files are not remembered, so a clip that appears later is found.
    Clip* find(const std::string& file, std::string& path) {
        FileStamp stamp;
        std::string why;
        const FileSource& from = files();
        if (!stampAsset(from, file, stamp, why)) {
            if (why.rfind("refused", 0) == 0)
                logOnce("audio.refused:" + file,
                        "audio: refusing clip \"" + file + "\" (" + why.substr(9, why.size() - 10) + ")");
            else if (why == "missing")
                logOnce("audio.missing:" + file, "audio: missing clip \"" + file + "\"");
            else
                logOnce("audio.unreadable:" + file, "audio: cannot read clip \"" + file + "\" (" + why + ")");
            return nullptr;
        }
        path = from.locate(file);
        auto it = clips.find(path);
        if (it != clips.end()) return &it->second;
        Clip clip;
        clip.name = file;
        return &clips.emplace(path, std::move(clip)).first->second;
    }

    // Reads the clip's headers for its length.
    void probe(Clip& clip) {
        clip.probed = true;
        std::vector<uint8_t> bytes;
        if (!readAsset(files(), clip.name, kMaxClipBytes, bytes, clip.reason)) return;
        audio::ClipProbe p = audio::probeClip(bytes.data(), bytes.size());
        if (p.result == audio::ClipProbe::Result::Length) {
            clip.known = true;
            clip.length = p.seconds;
            clip.cutShort = p.cutShort;
            if (!p.cutShort.empty())
                logOnce("audio.cut:" + clip.name,
                        "audio: clip \"" + clip.name + "\" is cut short (" + p.cutShort + "); it plays what it holds");
        } else if (p.result == audio::ClipProbe::Result::Broken) {
            clip.reason = std::string(p.format) + ": " + p.reason;
        } else {
            clip.reason = "unknown format";
        }
    }

    // The clip's length: from its headers, else by decoding it (each at most once a clip).
    double lengthOf(Clip& clip, const std::string& file, const std::string& path) {
        if (!clip.probed) probe(clip);
        if (!clip.known && !clip.tried) {
            clip.tried = true;
            std::string error;
            if (auto seconds = backend->decodeLength(path, error)) {
                clip.known = true;
                clip.length = *seconds;
            } else {
                logOnce("audio.unreadable:" + file,
                        "audio: cannot read clip \"" + file + "\" (" + clip.reason + "; " + error + ")");
            }
        }
        return clip.known ? clip.length : 0.0;
    }

    bool sounds(const Effect& e) const {
        if (e.onBackend) return backend->isEffectPlaying(e.id);
        return e.loop || e.elapsed + kEndMargin < e.length;
    }

    bool musicSounds() const {
        if (!music.active) return false;
        if (music.onBackend) return backend->isMusicPlaying();
        return music.loop || music.elapsed + kEndMargin < music.length;
    }

    Effect* effect(uint32_t id) {
        auto it =
            std::lower_bound(effects.begin(), effects.end(), id, [](const Effect& e, uint32_t v) { return e.id < v; });
        return it != effects.end() && it->id == id ? &*it : nullptr;
    }
};

// --- instance --------------------------------------------------------------------------------

AudioEngine* AudioEngine::getInstance() {
    if (!g_instance) g_instance = new AudioEngine();
    g_instance->_impl->hookInto(g_instance, Director::peekInstance());
    return g_instance;
}

void AudioEngine::useDevice(bool device) {
    g_wantDevice = device;
    if (g_instance && g_instance->_impl->backend->isDevice() != device) g_instance->_impl->selectBackend(device);
}

void AudioEngine::reset() {
    delete g_instance;
    g_instance = nullptr;
}

AudioEngine::AudioEngine() : _impl(std::make_unique<Impl>()) {
    _impl->selectBackend(g_wantDevice);
    _impl->hookInto(this, Director::getInstance());
}

AudioEngine::~AudioEngine() {
    if (!_impl->hook.expired())
        if (Director* d = Director::peekInstance()) d->removeFrameHook(this);
    for (auto& e : _impl->effects)
        if (e.onBackend) _impl->backend->stopEffect(e.id);
    _impl->effects.clear();
    _impl->backend.reset();  // closes the mixer, if one was opened
}

bool AudioEngine::isUsingDevice() const { return _impl->backend->isDevice(); }

namespace audio {
bool readClipFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error, std::string* name) {
    bytes.clear();
    if (!g_instance) {
        error = "no audio player";
        return false;
    }
    AudioEngine::Impl& m = *g_instance->_impl;
    const FileSource& from = m.files();
    auto it = m.clips.find(path);
    if (it == m.clips.end()) {
        error = "not a clip of the player";
        return false;
    }
    if (name) *name = it->second.name;
    return readAsset(from, it->second.name, kMaxClipBytes, bytes, error);
}
}  // namespace audio

// --- effects ---------------------------------------------------------------------------------

uint32_t AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Impl& m = *_impl;
    // Pitch in hundredths, so the timing here and the device's resampled copy agree.
    pitch = std::isfinite(pitch) && pitch > 0.0f ? std::clamp(pitch, 0.5f, 2.0f) : 1.0f;
    pitch = std::round(pitch * 100.0f) / 100.0f;
    pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);

    Impl::Effect e;
    e.id = m.nextId++;
    if (m.nextId == 0) m.nextId = 1;
    e.loop = loop;
    e.gain = gain;
    std::string path;
    if (Impl::Clip* clip = m.find(file, path)) {
        e.length = m.lengthOf(*clip, file, path) / pitch;
        e.onBackend = m.backend->startEffect(e.id, path, loop, pitch, pan, gain * _effectsVolume);
        if (m.track) m.track->startEffect(e.id, m.pcmOf(file, path), loop, pitch, pan, gain * _effectsVolume);
    }
    m.effects.push_back(e);
    trace::event("effect", {{"id", e.id}, {"file", file}, {"loop", loop}});
    return e.id;
}

void AudioEngine::stopEffect(uint32_t id) {
    Impl& m = *_impl;
    Impl::Effect* e = m.effect(id);
    if (!e || !m.sounds(*e)) return;  // unknown or already over: nothing to stop
    if (e->onBackend) {
        m.backend->stopEffect(id);
        m.backend->releaseEffect(id);
    }
    m.effects.erase(m.effects.begin() + (e - m.effects.data()));
    if (m.track) m.track->stopEffect(id);
    trace::event("effect_stop", {{"id", id}});
}

void AudioEngine::stopAllEffects() {
    Impl& m = *_impl;
    for (auto& e : m.effects) {
        if (!e.onBackend) continue;
        m.backend->stopEffect(e.id);
        m.backend->releaseEffect(e.id);
    }
    m.effects.clear();
    if (m.track) m.track->stopAllEffects();
    trace::event("effects_stop_all", trace::Json::object());
}

void AudioEngine::setEffectsVolume(float v) {
    _effectsVolume = clampVolume(v, _effectsVolume);
    for (auto& e : _impl->effects) {
        if (e.onBackend) _impl->backend->setEffectVolume(e.id, e.gain * _effectsVolume);
        if (_impl->track) _impl->track->setEffectVolume(e.id, e.gain * _effectsVolume);
    }
    trace::event("volume", {{"kind", "effects"}, {"value", traceNumber(_effectsVolume)}});
}

bool AudioEngine::isEffectPlaying(uint32_t id) const {
    Impl::Effect* e = _impl->effect(id);
    return e && _impl->sounds(*e);
}

std::vector<uint32_t> AudioEngine::getPlayingEffects() const {
    std::vector<uint32_t> ids;
    for (auto& e : _impl->effects)
        if (_impl->sounds(e)) ids.push_back(e.id);
    return ids;
}

float AudioEngine::getEffectOutputVolume(uint32_t id) const {
    Impl::Effect* e = _impl->effect(id);
    if (!e || !_impl->sounds(*e)) return 0.0f;
    if (e->onBackend)
        if (auto v = _impl->backend->effectVolume(id)) return *v;
    return e->gain * _effectsVolume;
}

double AudioEngine::getClipLength(const std::string& file) {
    std::string path;
    Impl::Clip* clip = _impl->find(file, path);
    return clip ? _impl->lengthOf(*clip, file, path) : 0.0;
}

AudioEngine::ClipCheck AudioEngine::checkClip(const std::string& file) {
    Impl& m = *_impl;
    ClipCheck check;
    FileStamp stamp;
    if (!stampAsset(m.files(), file, stamp, check.reason)) return check;
    std::string path;
    Impl::Clip* clip = m.find(file, path);
    if (!clip) return check;
    check.seconds = m.lengthOf(*clip, file, path);
    std::string error;
    const bool decodes = m.backend->decodeLength(path, error).has_value();
    if (!clip->known) {
        check.reason = clip->reason + "; the decoder cannot read it (" + error + ")";
        return check;
    }
    if (!clip->cutShort.empty()) {
        check.reason = "cut short: " + clip->cutShort;
        return check;
    }
    if (!decodes) {
        check.reason =
            "the headers tell " + std::to_string(check.seconds) + " s, but it does not decode (" + error + ")";
        return check;
    }
    check.playable = true;
    return check;
}

// --- music -----------------------------------------------------------------------------------

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Impl& m = *_impl;
    if (m.music.onBackend) m.backend->stopMusic();
    m.music = Impl::Music{};
    m.music.active = true;
    m.music.loop = loop;
    std::string path;
    if (Impl::Clip* clip = m.find(file, path)) {
        // The device says when its music is over; the length times it otherwise (and
        // after a switch to recording).
        m.music.length = m.lengthOf(*clip, file, path);
        m.music.onBackend = m.backend->playMusic(path, loop, _musicVolume);
        if (m.track) m.startTrackMusic(*clip, file, path, loop, _musicVolume);
    } else if (m.track) {
        m.track->stopMusic();
    }
    _musicFile = file;
    trace::event("music", {{"file", file}, {"loop", loop}});
}

void AudioEngine::stopBackgroundMusic() {
    Impl& m = *_impl;
    if (m.music.onBackend) m.backend->stopMusic();
    m.music = Impl::Music{};
    _musicFile.clear();
    if (m.track) m.track->stopMusic();
    trace::event("music_stop", trace::Json::object());
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    _musicVolume = clampVolume(v, _musicVolume);
    _impl->backend->setMusicVolume(_musicVolume);
    if (_impl->track) _impl->track->setMusicVolume(_musicVolume);
    trace::event("volume", {{"kind", "music"}, {"value", traceNumber(_musicVolume)}});
}

bool AudioEngine::isBackgroundMusicPlaying() const { return _impl->musicSounds(); }

// --- sound track -----------------------------------------------------------------------------

void AudioEngine::startSoundTrack(int sampleRate, audio::ClipStreamOpener musicStreams) {
    _impl->track = std::make_unique<audio::SoundTrack>(sampleRate);
    _impl->musicStreams = std::move(musicStreams);
}

void AudioEngine::mixSoundTrack(float* out, size_t frames) {
    if (_impl->track)
        _impl->track->mix(out, frames);
    else
        std::fill(out, out + frames * 2, 0.0f);
}

void AudioEngine::stopSoundTrack() {
    _impl->track.reset();
    _impl->musicStreams = nullptr;
    _impl->decoded.clear();
    _impl->undecodable.clear();
}

bool AudioEngine::hasSoundTrack() const { return _impl->track != nullptr; }

// --- clock -----------------------------------------------------------------------------------

void AudioEngine::update(float dt) {
    Impl& m = *_impl;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    for (auto& e : m.effects) e.elapsed += dt;
    // Effects that are over are forgotten, so the list holds only what sounds.
    std::erase_if(m.effects, [&](const Impl::Effect& e) {
        if (m.sounds(e)) return false;
        if (e.onBackend) m.backend->releaseEffect(e.id);
        return true;
    });
    if (m.music.active) {
        m.music.elapsed += dt;
        if (!m.musicSounds()) m.music.active = false;
    }
}

}  // namespace eng
