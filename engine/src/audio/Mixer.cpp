/*
 * Opens SDL_mixer for a device or for decoding only, loads clip files as chunks and makes pitched
 * or stereo float copies of them. Mixer::open stores the rate, format and channel count SDL_mixer
 * reports, and the later conversions rely on these: the format picks the Pcm specialisation that
 * the templates read and write with. loadChunk feeds decodeStereo, which frees its chunk itself;
 * chunks returned by loadChunk and resampled belong to the caller. In device mode SDL_mixer also
 * passes each finished mix through the limiter, so the destructor detaches that callback first and
 * then undoes the steps of open.
 */
#include "audio/Mixer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eng/Audio.h"
#include "eng/ClipProbe.h"
#include "eng/Log.h"

namespace eng::audio {

namespace {

constexpr int kRate = MIX_DEFAULT_FREQUENCY;
constexpr int kChunkFrames = 1024;  // ~23 ms at 44.1 kHz: short enough for button clicks

int bytesPerSample(Uint16 format) { return SDL_AUDIO_BITSIZE(format) / 8; }

// Sample access in the mixer's own format, as floats in -1..1.
template <typename T>
struct Pcm;
template <>
struct Pcm<Sint16> {
    static float get(const Sint16* p) { return *p / 32768.0f; }
    // The clamp comes before the cast because 1.0 scales to 32768, one more than a Sint16 holds;
    // it becomes 32767, while -1.0 fits exactly as -32768.
    static Sint16 put(float v) { return Sint16(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, v * 32768.0f)))); }
};
template <>
struct Pcm<Sint32> {
    static float get(const Sint32* p) { return float(*p / 2147483648.0); }
    static Sint32 put(float v) {
        // Done in double because a float cannot hold 2147483647: it would round up to 2147483648
        // and the clamped value would overflow the cast.
        return Sint32(std::llround(std::fmax(-2147483648.0, std::fmin(2147483647.0, double(v) * 2147483648.0))));
    }
};
template <>
struct Pcm<float> {
    static float get(const float* p) { return *p; }
    static float put(float v) { return v; }
};
template <>
struct Pcm<Uint8> {
    // Unsigned samples have their silence at 128, so 0 reads as -1, 128 as 0 and 255 as about
    // 0.992.
    static float get(const Uint8* p) { return (*p - 128) / 128.0f; }
    static Uint8 put(float v) { return Uint8(std::lround(std::fmax(0.0f, std::fmin(255.0f, v * 128.0f + 128.0f)))); }
};
template <>
struct Pcm<Sint8> {
    static float get(const Sint8* p) { return *p / 128.0f; }
    static Sint8 put(float v) { return Sint8(std::lround(std::fmax(-128.0f, std::fmin(127.0f, v * 128.0f)))); }
};

// Linear interpolation between neighbouring frames; pitch must be above 0, which Mixer::resampled
// checks. Five frames at pitch 2 give 4 / 2 + 1 = 3 frames, read at 0, 2 and 4; at pitch 0.5 they
// give 9.
template <typename T>
Mix_Chunk* resample(const Mix_Chunk* src, int channels, double pitch) {
    const T* in = reinterpret_cast<const T*>(src->abuf);
    const size_t frames = src->alen / (sizeof(T) * size_t(channels));
    // One frame has no neighbour to blend with, and with none frames - 1 would wrap round to a
    // huge size_t.
    if (frames < 2) return nullptr;
    // Output frame k reads input position k * pitch; the last one stays inside the input.
    const size_t outFrames = size_t(double(frames - 1) / pitch) + 1;
    const size_t bytes = outFrames * size_t(channels) * sizeof(T);
    // A chunk's length is a Uint32, so a longer copy, possible at a low pitch, would be cut short
    // by the cast below.
    if (bytes > 0xFFFFFFFFu) return nullptr;
    // Taken from SDL's allocator because Mix_FreeChunk later releases it with SDL's own free.
    T* out = static_cast<T*>(SDL_malloc(bytes));
    if (!out) return nullptr;
    for (size_t k = 0; k < outFrames; ++k) {
        double pos = double(k) * pitch;
        // Both indices are held to the last frame in case rounding carries pos that far. At pitch
        // 1.5, k = 1 reads position 1.5: frames 1 and 2, mixed with w = 0.5.
        size_t i = std::min(size_t(pos), frames - 1);
        size_t j = std::min(i + 1, frames - 1);
        float w = float(pos - double(i));
        for (int c = 0; c < channels; ++c) {
            float a = Pcm<T>::get(in + i * channels + c), b = Pcm<T>::get(in + j * channels + c);
            out[k * channels + c] = Pcm<T>::put(a + (b - a) * w);
        }
    }
    // This wraps the buffer without copying it, so until it succeeds the samples must be freed
    // here.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), Uint32(bytes));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    return chunk;
}

// Mono is copied to both sides; with more than two channels only the first two are kept.
template <typename T>
void toStereo(const Mix_Chunk* c, int channels, std::vector<float>& out) {
    const T* in = reinterpret_cast<const T*>(c->abuf);
    const size_t frames = c->alen / (sizeof(T) * size_t(channels));
    out.resize(frames * 2);
    for (size_t k = 0; k < frames; ++k) {
        float l = Pcm<T>::get(in + k * size_t(channels));
        out[2 * k] = l;
        out[2 * k + 1] = channels > 1 ? Pcm<T>::get(in + k * size_t(channels) + 1) : l;
    }
}

// Initialises SDL audio on the dummy driver without touching the environment: the hint
// overrides SDL_AUDIODRIVER only for this call.
bool initDummyAudio(std::string& error) {
    // A running driver is not swapped: only the dummy one is accepted. It is initialised again to
    // raise SDL's reference count, which the destructor's SDL_QuitSubSystem lowers.
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::strcmp(driver, "dummy") != 0) {
            error = "SDL audio already runs on a device";
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace

std::unique_ptr<Mixer> Mixer::open(bool decodeOnly, std::string& error) {
    if (decodeOnly) {
        if (!initDummyAudio(error)) return nullptr;
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Decoders that are missing simply leave their formats unplayable.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_OPUS);
    // The device mixes in floats (SDL converts to what the sound card takes), so that the
    // limiter sees the mix before anything is cut off; decoding keeps 16-bit samples.
    if (Mix_OpenAudio(kRate, decodeOnly ? MIX_DEFAULT_FORMAT : AUDIO_F32SYS, 2, kChunkFrames) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<Mixer> m(new Mixer());
    // The device may run at another rate or channel count than was asked for, so the actual values
    // are read back.
    Mix_QuerySpec(&m->_rate, &m->_format, &m->_channels);
    if (!decodeOnly && m->_format == AUDIO_F32SYS && m->_channels > 0) {
        // The limiter must exist before the callback is set, since the audio thread may call
        // limitMix at once and it uses _limiter unchecked.
        m->_limiter = std::make_unique<Limiter>(m->_rate);
        Mix_SetPostMix(limitMix, m.get());
    }
    return m;
}

// Runs on the audio thread. A stereo block of 8192 bytes is 8192 / (4 * 2) = 1024 frames.
void Mixer::limitMix(void* self, Uint8* stream, int bytes) {
    auto* m = static_cast<Mixer*>(self);
    size_t frames = size_t(bytes) / (sizeof(float) * size_t(m->_channels));
    m->_limiter->process(reinterpret_cast<float*>(stream), frames, m->_channels);
}

Mixer::~Mixer() {
    if (_limiter) Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// For example, 176400 bytes of 16-bit stereo at 44100 Hz are 44100 frames, so 1 second.
double Mixer::chunkSeconds(const Mix_Chunk* chunk) const {
    if (!chunk || _rate <= 0 || _channels <= 0) return 0.0;
    double frames = double(chunk->alen) / (double(bytesPerSample(_format)) * _channels);
    return frames / _rate;
}

bool Mixer::decodeStereo(const std::string& path, DecodedClip& out, std::string& error) const {
    if (_channels <= 0 || _rate <= 0) {
        error = "the mixer is not open";
        return false;
    }
    Mix_Chunk* chunk = loadChunk(path, error);
    if (!chunk) return false;
    bool ok = true;
    switch (_format) {
        case AUDIO_S16SYS:
            toStereo<Sint16>(chunk, _channels, out.samples);
            break;
        case AUDIO_S32SYS:
            toStereo<Sint32>(chunk, _channels, out.samples);
            break;
        case AUDIO_F32SYS:
            toStereo<float>(chunk, _channels, out.samples);
            break;
        case AUDIO_U8:
            toStereo<Uint8>(chunk, _channels, out.samples);
            break;
        case AUDIO_S8:
            toStereo<Sint8>(chunk, _channels, out.samples);
            break;
        default:
            ok = false;
            error = "the mixer's sample format is not one read here";
    }
    // Reached for an unreadable format as well, so the chunk is freed either way; out.samples is
    // then left as it was.
    Mix_FreeChunk(chunk);
    out.rate = _rate;
    return ok;
}

Mix_Chunk* Mixer::resampled(const Mix_Chunk* chunk, double pitch) const {
    // Written as a negation so that a NaN pitch is refused along with zero and negative ones.
    if (!chunk || !(pitch > 0.0)) return nullptr;
    // Only the machine's own byte order is handled; SDL_mixer opens in it by default.
    switch (_format) {
        case AUDIO_S16SYS:
            return resample<Sint16>(chunk, _channels, pitch);
        case AUDIO_S32SYS:
            return resample<Sint32>(chunk, _channels, pitch);
        case AUDIO_F32SYS:
            return resample<float>(chunk, _channels, pitch);
        case AUDIO_U8:
            return resample<Uint8>(chunk, _channels, pitch);
        case AUDIO_S8:
            return resample<Sint8>(chunk, _channels, pitch);
        default:
            return nullptr;
    }
}

// SDL_mixer converts the clip to the opened device's format while loading, so a mixer must be
// open. On failure the result is null and error says why.
Mix_Chunk* Mixer::loadChunk(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string name;
    if (!readClipFile(path, bytes, error, &name)) return nullptr;
    // A chunk holds the whole clip decoded, so no clip is decoded past the bound, whatever
    // its headers say: effects play at most that long, and longer music streams.
    const ClipBound bound = boundClip(bytes, AudioEngine::kMaxDecodedSeconds);
    if (bound.result == ClipBound::Result::Refused) {
        error = bound.reason;
        return nullptr;
    }
    // A cut clip is no failure: it is logged and loading goes on.
    if (bound.result == ClipBound::Result::Cut) {
        char text[160];
        std::snprintf(text, sizeof text, "audio: clip \"%s\" plays %.1f s; only its first %.0f s are decoded",
                      name.c_str(), bound.seconds, AudioEngine::kMaxDecodedSeconds);
        logOnce("audio.bound:" + name, text);
    }
    // The RWops reads bytes in place, so the vector must outlive the load; the 1 makes
    // Mix_LoadWAV_RW close rw even when decoding fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decodes it all; the bytes can go
    if (!chunk) error = Mix_GetError();
    return chunk;
}

}  // namespace eng::audio
