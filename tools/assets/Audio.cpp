/*
 * Converts sound between float samples and file bytes, and edits samples in place. Decoding first
 * walks the file's chunks to learn the layout, then averages the channels of each frame into one;
 * encoding writes a fixed header and one 16-bit value per sample. The editing functions keep the
 * rate and change just the samples, so they can be chained, but order matters: scaling before
 * trimming changes what counts as silence.
 */
#include "Audio.h"

#include <eng/ClipProbe.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gen {
namespace {

void put16(std::string& s, uint16_t v) { s += char(v & 0xff), s += char(v >> 8); }
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
// The top byte is widened before the shift, because a byte of 128 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

struct WavLayout {
    int channels = 0, rate = 0, bits = 0, format = 0, blockAlign = 0;
    size_t dataOffset = 0, dataSize = 0;
};

// Skips unknown chunks and stops at the first data chunk, so a format chunk placed after it is not
// found. On success the sample range lies within the bytes. Formats that decodeWav refuses can
// pass here.
bool parseWav(const std::string& bytes, WavLayout& w, std::string& error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    size_t pos = 12;
    bool haveFormat = false, haveData = false;
    while (pos + 8 <= n) {
        const uint32_t len = le32(p + pos + 4);
        const std::string id(reinterpret_cast<const char*>(p + pos), 4);
        if (id == "fmt ") {
            if (len < 16 || pos + 8 + len > n) break;
            w.format = le16(p + pos + 8);
            w.channels = le16(p + pos + 10);
            w.rate = int(le32(p + pos + 12));
            w.blockAlign = le16(p + pos + 20);
            w.bits = le16(p + pos + 22);
            haveFormat = true;
        } else if (id == "data") {
            w.dataOffset = pos + 8;
            w.dataSize = std::min<size_t>(len, n - (pos + 8));
            haveData = true;
            if (len > n - (pos + 8)) {
                error = "truncated (sample data ends early)";
                return false;
            }
            break;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + len + (len & 1);
    }
    if (!haveFormat)
        error = "damaged (no format chunk)";
    else if (!haveData)
        error = "truncated (no sample data)";
    else if ((w.format != 1 && w.format != 3 && w.format != 0xfffe) || w.channels < 1 || w.rate <= 0 ||
             w.blockAlign <= 0)
        error = "unsupported sample format";
    else
        return true;
    return false;
}

}  // namespace

std::string encodeWav(const Pcm& pcm) {
    std::string out = "RIFF";
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    // This size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, uint32_t(pcm.rate));
    put32(out, uint32_t(pcm.rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    out.reserve(out.size() + dataBytes);
    for (float s : pcm.samples) {
        // Clamping first keeps a sample above 1 from wrapping to a negative value; 1 becomes 32767
        // and -1 becomes -32767.
        const int v = int(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(out, uint16_t(int16_t(v)));
    }
    return out;
}

bool decodeWav(const std::string& bytes, Pcm& out, std::string* error) {
    WavLayout w;
    std::string err;
    if (!parseWav(bytes, w, err) || w.format != 1 || w.bits != 16) {
        // The parser's message is empty when the layout was readable but the sample format is
        // another one. The output is untouched on failure.
        if (error) *error = err.empty() ? "not 16-bit PCM" : err;
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + w.dataOffset;
    const size_t frames = w.dataSize / size_t(w.blockAlign);
    out.rate = w.rate;
    out.samples.assign(frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < w.channels; ++c) sum += int16_t(le16(p + i * w.blockAlign + c * 2)) / 32768.0f;
        out.samples[i] = sum / w.channels;
    }
    return true;
}

double rawLength(const std::string& bytes) {
    const eng::audio::ClipProbe p = eng::audio::probeClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return p.result == eng::audio::ClipProbe::Result::Length ? p.rawSeconds : -1.0;
}

// The length is rounded up to whole frames, at least one: 1 second is 38.3 frames, so 39 are
// written, about 1.02 seconds.
std::string silentMp3(double seconds) {
    // MPEG-2 layer III, 32 kbit/s, 22050 Hz, mono: 104-byte frames of 576 samples; all
    // side information zero, so every frame decodes to silence.
    const int frames = std::max(1, int(std::ceil(seconds * 22050.0 / 576.0)));
    std::string frame(104, '\0');
    frame[0] = char(0xff);
    frame[1] = char(0xf3);
    frame[2] = char(0x40);
    frame[3] = char(0xc0);
    std::string out;
    out.reserve(size_t(frames) * frame.size());
    for (int k = 0; k < frames; ++k) out += frame;
    return out;
}

// A clip that is quiet throughout is not emptied: both marks meet at its end, and the padding
// brings back the last `keep` seconds.
void trimSilence(Pcm& pcm, float threshold, double keep) {
    auto& s = pcm.samples;
    size_t a = 0, b = s.size();
    while (a < b && std::fabs(s[a]) < threshold) ++a;
    while (b > a && std::fabs(s[b - 1]) < threshold) --b;
    const size_t pad = size_t(keep * pcm.rate);
    a = a > pad ? a - pad : 0;
    b = std::min(s.size(), b + pad);
    s = std::vector<float>(s.begin() + long(a), s.begin() + long(b));
}

void cutTo(Pcm& pcm, double seconds) {
    const size_t n = size_t(std::max(0.0, seconds) * pcm.rate);
    if (pcm.samples.size() <= n) return;
    pcm.samples.resize(n);
    // The fade takes 0.03 seconds, 661 samples at 22050 Hz, or the whole clip if that is shorter.
    // The last sample becomes exactly 0, which avoids a click.
    const size_t fade = std::min<size_t>(n, size_t(0.03 * pcm.rate));
    for (size_t i = 0; i < fade; ++i) pcm.samples[n - 1 - i] *= float(i) / float(fade);
}

void normalize(Pcm& pcm, float peak) {
    float m = 0;
    for (float s : pcm.samples) m = std::max(m, std::fabs(s));
    // A silent clip stays as it is; its peak of zero cannot be divided by.
    if (m <= 1e-6f) return;
    const float k = peak / m;
    for (float& s : pcm.samples) s *= k;
}

}  // namespace gen
