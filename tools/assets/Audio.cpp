#include "Audio.h"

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
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

struct WavLayout {
    int channels = 0, rate = 0, bits = 0, format = 0, blockAlign = 0;
    size_t dataOffset = 0, dataSize = 0;
};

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

// --- MPEG audio frame headers ---------------------------------------------------------------

struct Frame {
    int version = 0;  // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;
    int bitrate = 0;  // kbit/s
    int rate = 0;
    int samples = 0;  // per frame
    int length = 0;   // bytes
    bool mono = false;
};

bool parseHeader(const unsigned char* h, Frame& f) {
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return false;
    const int ver = (h[1] >> 3) & 3, lay = (h[1] >> 1) & 3;
    const int bri = (h[2] >> 4) & 15, sri = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
    if (ver == 1 || lay == 0 || bri == 0 || bri == 15 || sri == 3) return false;
    static const int rates[3] = {44100, 48000, 32000};
    f.version = ver == 3 ? 1 : (ver == 2 ? 2 : 25);
    f.layer = 4 - lay;
    f.rate = rates[sri] / (f.version == 1 ? 1 : (f.version == 2 ? 2 : 4));
    static const int v1[3][15] = {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                  {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                  {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int v2[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    f.bitrate = f.version == 1 ? v1[f.layer - 1][bri] : v2[f.layer == 1 ? 0 : 1][bri];
    f.mono = ((h[3] >> 6) & 3) == 3;
    if (f.layer == 1) {
        f.samples = 384;
        f.length = (12 * f.bitrate * 1000 / f.rate + pad) * 4;
    } else if (f.layer == 2 || f.version == 1) {
        f.samples = 1152;
        f.length = 144 * f.bitrate * 1000 / f.rate + pad;
    } else {
        f.samples = 576;
        f.length = 72 * f.bitrate * 1000 / f.rate + pad;
    }
    return f.length >= 4;
}

// Offset of the Xing/Info tag inside a layer III frame: after the header and side info.
int sideInfoSize(const Frame& f) {
    if (f.version == 1) return f.mono ? 17 : 32;
    return f.mono ? 9 : 17;
}

}  // namespace

std::string encodeWav(const Pcm& pcm) {
    std::string out = "RIFF";
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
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
        const int v = int(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(out, uint16_t(int16_t(v)));
    }
    return out;
}

bool decodeWav(const std::string& bytes, Pcm& out, std::string* error) {
    WavLayout w;
    std::string err;
    if (!parseWav(bytes, w, err) || w.format != 1 || w.bits != 16) {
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

ClipInfo inspectWav(const std::string& bytes) {
    ClipInfo info;
    WavLayout w;
    if (!parseWav(bytes, w, info.error)) return info;
    info.ok = true;
    info.seconds = info.rawSeconds = double(w.dataSize / size_t(w.blockAlign)) / w.rate;
    return info;
}

ClipInfo inspectMp3(const std::string& bytes) {
    ClipInfo info;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t pos = 0;
    if (n >= 10 && std::memcmp(p, "ID3", 3) == 0) {
        const size_t tag = (size_t(p[6] & 0x7f) << 21) | (size_t(p[7] & 0x7f) << 14) | (size_t(p[8] & 0x7f) << 7) |
                           size_t(p[9] & 0x7f);
        pos = 10 + tag + ((p[5] & 0x10) ? 10 : 0);
    }
    // A frame counts when the next one follows it (or it ends the file), so that a stray
    // 0xFF in a tag or in damaged data is not taken for audio.
    auto confirmed = [&](size_t at, Frame& f, const Frame* like) {
        if (at + 4 > n || !parseHeader(p + at, f)) return false;
        if (like && (f.rate != like->rate || f.layer != like->layer)) return false;
        const size_t next = at + size_t(f.length);
        Frame g;
        return next == n || (next + 4 <= n && parseHeader(p + next, g) && g.rate == f.rate && g.layer == f.layer);
    };
    Frame first;
    size_t start = n;
    for (size_t i = pos; i + 4 <= n && i < pos + 65536; ++i)
        if (confirmed(i, first, nullptr)) {
            start = i;
            break;
        }
    if (start == n) {
        info.error = "not an MP3 (no audio frames)";
        return info;
    }
    long long frames = 0, samples = 0, rawSamples = 0;
    long delay = 0, padding = 0;
    // A Xing or Info tag (with LAME's delay and padding) sits in the first frame, after the
    // side information (and the CRC when there is one).
    bool tagged = false;
    if (first.layer == 3) {
        const size_t base = start + 4 + size_t(sideInfoSize(first));
        for (size_t tagAt : {base, base + 2}) {
            if (tagAt + 8 > n || tagAt + 8 > start + size_t(first.length)) continue;
            if (std::memcmp(p + tagAt, "Xing", 4) != 0 && std::memcmp(p + tagAt, "Info", 4) != 0) continue;
            tagged = true;
            const uint32_t flags = uint32_t(p[tagAt + 4]) << 24 | uint32_t(p[tagAt + 5]) << 16 |
                                   uint32_t(p[tagAt + 6]) << 8 | p[tagAt + 7];
            const size_t lame = tagAt + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) +
                                ((flags & 8) ? 4 : 0);
            if (lame + 24 <= start + size_t(first.length) && lame + 24 <= n &&
                (std::memcmp(p + lame, "LAME", 4) == 0 || std::memcmp(p + lame, "Lavc", 4) == 0 ||
                 std::memcmp(p + lame, "Lavf", 4) == 0)) {
                const unsigned char* d = p + lame + 21;
                delay = (long(d[0]) << 4) | (d[1] >> 4);
                padding = (long(d[1] & 0x0f) << 8) | d[2];
            }
            break;
        }
    }
    // Walk the frames; after a damaged stretch, pick the stream up at the next frame, as a
    // decoder does. The tag frame holds no sound: a player that does not know tags plays it
    // as a silent frame, so it counts for the raw length only.
    size_t i = start;
    bool firstFrame = true;
    while (i + 4 <= n) {
        Frame f;
        if (parseHeader(p + i, f) && f.rate == first.rate && f.layer == first.layer && i + size_t(f.length) <= n) {
            if (!(firstFrame && tagged)) {
                ++frames;
                samples += f.samples;
            }
            rawSamples += f.samples;
            firstFrame = false;
            i += size_t(f.length);
            continue;
        }
        if (i + 3 <= n && std::memcmp(p + i, "TAG", 3) == 0) break;
        size_t next = i + 1;
        Frame g;
        while (next + 4 <= n && !confirmed(next, g, &first)) ++next;
        i = next;
    }
    if (frames == 0) {
        info.error = "not an MP3 (no audio frames)";
        return info;
    }
    info.ok = true;
    info.rawSeconds = double(rawSamples) / first.rate;
    const long long gapless = std::max<long long>(0, samples - delay - padding);
    info.seconds = double(gapless) / first.rate;
    return info;
}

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
    const size_t fade = std::min<size_t>(n, size_t(0.03 * pcm.rate));
    for (size_t i = 0; i < fade; ++i) pcm.samples[n - 1 - i] *= float(i) / float(fade);
}

void normalize(Pcm& pcm, float peak) {
    float m = 0;
    for (float s : pcm.samples) m = std::max(m, std::fabs(s));
    if (m <= 1e-6f) return;
    const float k = peak / m;
    for (float& s : pcm.samples) s *= k;
}

}  // namespace gen
