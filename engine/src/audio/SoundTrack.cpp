/*
 * Keeps a list of playing voices and adds them together into blocks of interleaved stereo floats.
 * The start calls build a voice and hand it to add, which drops one that could not sound; the stop
 * calls erase voices, and the volume calls change them in place. mix moves each voice forward,
 * removes those that have ended, limits the sum and advances the clock. Nothing here locks, so the
 * calls must not overlap across threads.
 */
#include "audio/SoundTrack.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

// A rate of zero or less becomes 44100, because later steps divide by _rate. The limiter is built
// from the corrected value, which relies on _rate being declared before _limiter.
SoundTrack::SoundTrack(int rate) : _rate(rate > 0 ? rate : 44100), _limiter(_rate, kCeiling) {}

void SoundTrack::add(Voice v) {
    // mix relies on this check: it dereferences the clip, and wrapping a loop over zero frames
    // would make the position NaN.
    if (!v.stream && (!v.clip || v.clip->frames() == 0 || v.clip->rate <= 0)) return;
    _voices.push_back(std::move(v));
}

void SoundTrack::startEffect(uint32_t id, std::shared_ptr<const DecodedClip> clip, bool loop, float pitch, float pan,
                             float volume) {
    Voice v;
    v.clip = std::move(clip);
    v.id = id;
    v.loop = loop;
    // A 22050 Hz clip on a 44100 Hz track steps 0.5 frames at pitch 1 and 1.0 at pitch 2.
    if (v.clip) v.step = double(v.clip->rate) / double(_rate) * double(pitch > 0.0f ? pitch : 1.0f);
    v.volume = volume;
    float p = std::clamp(pan, -1.0f, 1.0f);
    // A pan of 0.25 gives left 0.75 and right 1.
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
    // Comes first, so a null or empty clip still silences the old music.
    stopMusic();
    Voice v;
    v.clip = std::move(clip);
    v.music = true;
    v.loop = loop;
    if (v.clip) v.step = double(v.clip->rate) / double(_rate);
    v.volume = volume;
    add(std::move(v));
}

void SoundTrack::startMusicStream(std::unique_ptr<ClipStream> stream, bool loop, float volume) {
    stopMusic();
    Voice v;
    v.stream = std::move(stream);
    v.music = true;
    v.loop = loop;
    v.volume = volume;
    if (v.stream) add(std::move(v));
}

// A stream voice adds what it reads; at its end a loop starts it again, unless it gave
// nothing since its last start (a clip without samples).
void SoundTrack::mixStream(Voice& v, float* out, size_t frames) {
    const float gl = v.volume * v.left, gr = v.volume * v.right;
    bool sinceStart = true;
    for (size_t k = 0; k < frames;) {
        const size_t want = std::min<size_t>(frames - k, 4096);
        _block.resize(want * 2);
        const size_t got = v.stream->read(_block.data(), want);
        if (got == 0) {
            // sinceStart begins true, so a stream that ended exactly on the previous block's edge
            // may restart. A second empty read straight after that restart ends the voice, where
            // the loop would otherwise spin for ever.
            if (!v.loop || !sinceStart || !v.stream->restart()) {
                v.ended = true;
                return;
            }
            sinceStart = false;
            continue;
        }
        sinceStart = true;
        for (size_t i = 0; i < got; ++i) {
            out[2 * (k + i)] += _block[2 * i] * gl;
            out[2 * (k + i) + 1] += _block[2 * i + 1] * gr;
        }
        k += got;
    }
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
        if (v.stream) {
            mixStream(v, out, frames);
            continue;
        }
        const float* s = v.clip->samples.data();
        const size_t n = v.clip->frames();
        const float gl = v.volume * v.left, gr = v.volume * v.right;
        for (size_t k = 0; k < frames; ++k) {
            if (v.pos >= double(n)) {
                if (!v.loop) break;
                // Wrapping keeps the fraction: in a looping clip of 100 frames, 100.5 becomes 0.5.
                // fmod also copes with a step longer than the clip.
                v.pos = std::fmod(v.pos, double(n));
            }
            size_t i = size_t(v.pos);
            // On the last frame a loop blends towards frame 0, while a one-shot holds its last
            // sample.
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
    std::erase_if(_voices,
                  [](const Voice& v) { return v.stream ? v.ended : !v.loop && v.pos >= double(v.clip->frames()); });
    // Several loud clips at once go past full scale: turned down, not clipped.
    _limiter.process(out, frames);
    // The clock moves even when no voice sounds, so silence takes up time too.
    _position += frames;
}

}  // namespace eng::audio
