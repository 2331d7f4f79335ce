#include "audio/SoundTrack.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

SoundTrack::SoundTrack(int rate) : _rate(rate > 0 ? rate : 44100), _limiter(_rate, kCeiling) {}

void SoundTrack::add(Voice v) {
    if (!v.clip || v.clip->frames() == 0 || v.clip->rate <= 0) return;
    _voices.push_back(std::move(v));
}

void SoundTrack::startEffect(uint32_t id, std::shared_ptr<const DecodedClip> clip, bool loop, float pitch, float pan,
                             float volume) {
    Voice v;
    v.clip = std::move(clip);
    v.id = id;
    v.loop = loop;
    if (v.clip) v.step = double(v.clip->rate) / double(_rate) * double(pitch > 0.0f ? pitch : 1.0f);
    v.volume = volume;
    float p = std::clamp(pan, -1.0f, 1.0f);
    v.left = p > 0.0f ? 1.0f - p : 1.0f;
    v.right = p < 0.0f ? 1.0f + p : 1.0f;
    add(std::move(v));
}

void SoundTrack::stopEffect(uint32_t id) {
    std::erase_if(_voices, [id](const Voice& v) { return !v.music && v.id == id; });
}

void SoundTrack::stopAllEffects() {
    std::erase_if(_voices, [](const Voice& v) { return !v.music; });
}

void SoundTrack::setEffectVolume(uint32_t id, float volume) {
    for (Voice& v : _voices)
        if (!v.music && v.id == id) v.volume = volume;
}

void SoundTrack::startMusic(std::shared_ptr<const DecodedClip> clip, bool loop, float volume) {
    stopMusic();
    Voice v;
    v.clip = std::move(clip);
    v.music = true;
    v.loop = loop;
    if (v.clip) v.step = double(v.clip->rate) / double(_rate);
    v.volume = volume;
    add(std::move(v));
}

void SoundTrack::stopMusic() {
    std::erase_if(_voices, [](const Voice& v) { return v.music; });
}

void SoundTrack::setMusicVolume(float volume) {
    for (Voice& v : _voices)
        if (v.music) v.volume = volume;
}

void SoundTrack::mix(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (Voice& v : _voices) {
        const float* s = v.clip->samples.data();
        const size_t n = v.clip->frames();
        const float gl = v.volume * v.left, gr = v.volume * v.right;
        for (size_t k = 0; k < frames; ++k) {
            if (v.pos >= double(n)) {
                if (!v.loop) break;
                v.pos = std::fmod(v.pos, double(n));
            }
            size_t i = size_t(v.pos);
            size_t j = i + 1 < n ? i + 1 : (v.loop ? 0 : i);
            float w = float(v.pos - double(i));
            float l = s[2 * i] + (s[2 * j] - s[2 * i]) * w;
            float r = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * w;
            out[2 * k] += l * gl;
            out[2 * k + 1] += r * gr;
            v.pos += v.step;
        }
    }
    // Voices whose clip has played out are over.
    std::erase_if(_voices, [](const Voice& v) { return !v.loop && v.pos >= double(v.clip->frames()); });
    // Several loud clips at once go past full scale: turned down, not clipped.
    _limiter.process(out, frames);
    _position += frames;
}

}  // namespace eng::audio
