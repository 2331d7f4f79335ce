#include "eng/ClipProbe.h"

#include <cmath>
#include <cstring>

namespace eng::audio {

namespace {

// --- byte helpers: every caller checks the range first -----------------------------------------

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
bool tagAt(const uint8_t* data, size_t size, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return at <= size && size - at >= n && std::memcmp(data + at, tag, n) == 0;
}

ClipProbe length(const char* format, double seconds, double rawSeconds = -1.0) {
    ClipProbe p;
    p.result = ClipProbe::Result::Length;
    p.format = format;
    p.seconds = seconds;
    p.rawSeconds = rawSeconds >= 0.0 ? rawSeconds : seconds;
    return p;
}

ClipProbe broken(const char* format, std::string reason) {
    ClipProbe p;
    p.result = ClipProbe::Result::Broken;
    p.format = format;
    p.reason = std::move(reason);
    return p;
}

// --- WAV / RF64 -------------------------------------------------------------------------------

ClipProbe probeWav(const uint8_t* d, size_t size) {
    const bool rf64 = tagAt(d, size, 0, "RF64");
    if (size < 12) return broken("wav", "file ends inside the RIFF header");
    bool haveFmt = false, haveData = false;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, samplesPerBlock = 0;
    uint32_t rate = 0;
    uint64_t dataBytes = 0, factFrames = 0, ds64Data = 0, ds64Frames = 0;
    bool haveFact = false;
    std::string cut;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* c = d + at;
        uint64_t chunk = le32(c + 4);
        size_t body = at + 8;
        size_t avail = size - body;
        if (std::memcmp(c, "ds64", 4) == 0 && chunk >= 24 && avail >= 24) {
            ds64Data = le64(d + body + 8);
            ds64Frames = le64(d + body + 16);
        } else if (std::memcmp(c, "fmt ", 4) == 0) {
            if (chunk < 16 || avail < 16) return broken("wav", "format chunk too short");
            formatTag = le16(d + body);
            channels = le16(d + body + 2);
            rate = le32(d + body + 4);
            blockAlign = le16(d + body + 12);
            if (formatTag == 0xFFFE && chunk >= 40 && avail >= 40) formatTag = le16(d + body + 24);
            // ADPCM formats keep their samples per block in the extra bytes.
            if ((formatTag == 0x0002 || formatTag == 0x0011) && chunk >= 20 && avail >= 20)
                samplesPerBlock = le16(d + body + 18);
            haveFmt = true;
        } else if (std::memcmp(c, "fact", 4) == 0 && chunk >= 4 && avail >= 4) {
            factFrames = le32(d + body);
            haveFact = true;
        } else if (std::memcmp(c, "data", 4) == 0) {
            if (rf64 && chunk == 0xFFFFFFFFu) chunk = ds64Data;
            // A writer that never came back to fill in the size (or a cut file): the data
            // runs to the end of the file.
            dataBytes = chunk == 0 || chunk > avail ? avail : chunk;
            if (chunk > avail && chunk != 0xFFFFFFFFu && !(rf64 && chunk == ds64Data && ds64Data == 0))
                cut = "the sound data promises " + std::to_string(chunk) + " bytes, the file holds " +
                      std::to_string(avail);
            haveData = true;
            break;
        }
        if (chunk > size - body) break;
        at = body + size_t(chunk) + (chunk & 1);
    }
    if (!haveFmt) return broken("wav", "no format chunk");
    if (!haveData) return broken("wav", "no data chunk");
    if (rate == 0 || rate > 1000000) return broken("wav", "sample rate " + std::to_string(rate));
    if (channels == 0 || blockAlign == 0) return broken("wav", "no channels or block size 0");
    if (rf64 && ds64Frames > 0) factFrames = ds64Frames, haveFact = true;
    double frames;
    if (formatTag == 0x0001 || formatTag == 0x0003 || formatTag == 0x0006 || formatTag == 0x0007) {
        frames = double(dataBytes / blockAlign);  // PCM, float, A-law, mu-law
    } else if (haveFact) {
        frames = double(factFrames);
    } else if (samplesPerBlock > 0) {
        frames = double(dataBytes / blockAlign) * samplesPerBlock;
    } else {
        return broken("wav", "compressed data without a sample count");
    }
    ClipProbe p = length("wav", frames / rate);
    p.cutShort = std::move(cut);
    return p;
}

// --- AIFF / AIFC ------------------------------------------------------------------------------

// The 80-bit extended float AIFF uses for its sample rate.
double extended80(const uint8_t* p) {
    int exponent = ((p[0] & 0x7F) << 8) | p[1];
    uint64_t mantissa = (uint64_t(be32(p + 2)) << 32) | be32(p + 6);
    if (exponent == 0 && mantissa == 0) return 0.0;
    double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -v : v;
}

ClipProbe probeAiff(const uint8_t* d, size_t size) {
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t chunk = be32(d + at + 4);
        size_t body = at + 8;
        if (std::memcmp(d + at, "COMM", 4) == 0) {
            if (chunk < 18 || size - body < 18) return broken("aiff", "COMM chunk too short");
            uint32_t frames = be32(d + body + 2);
            double rate = extended80(d + body + 8);
            if (!(rate > 0.0 && rate <= 1e6)) return broken("aiff", "bad sample rate");
            return length("aiff", frames / rate);
        }
        if (chunk > size - body) break;
        at = body + chunk + (chunk & 1);
    }
    return broken("aiff", "no COMM chunk");
}

// --- MP3 --------------------------------------------------------------------------------------

struct FrameHeader {
    int version = 0;  // 0: MPEG-1, 1: MPEG-2, 2: MPEG-2.5
    int layer = 0;    // 1, 2 or 3
    int sampleRate = 0;
    bool mono = false;
    bool crc = false;
    size_t bytes = 0;  // whole frame, header included
    int samples = 0;   // per channel
};

bool parseFrameHeader(const uint8_t* p, size_t avail, FrameHeader& h) {
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    static const int kBitrates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                             {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                             {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                            {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    int versionBits = (p[1] >> 3) & 3, layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // Reserved values, and free-format streams (bitrate index 0), whose frames cannot be
    // walked from their headers.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    h.version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    h.layer = 4 - layerBits;
    h.sampleRate = kRates[h.version][rateIndex];
    h.mono = (p[3] >> 6) == 3;
    h.crc = (p[1] & 1) == 0;
    long bitrate = kBitrates[h.version == 0 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000L;
    if (h.layer == 1) {
        h.bytes = size_t((12 * bitrate / h.sampleRate + padding) * 4);
        h.samples = 384;
    } else if (h.layer == 2 || h.version == 0) {
        h.bytes = size_t(144 * bitrate / h.sampleRate + padding);
        h.samples = 1152;
    } else {
        h.bytes = size_t(72 * bitrate / h.sampleRate + padding);
        h.samples = 576;
    }
    return h.bytes >= 4;
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// A frame header at `at` that the next frame confirms (or that ends the file), so that a
// stray 0xFF byte in a tag or in the audio is not taken for a frame.
bool confirmedFrame(const uint8_t* d, size_t size, size_t at, FrameHeader& h) {
    if (!parseFrameHeader(d + at, size - at, h)) return false;
    size_t next = at + h.bytes;
    if (next > size) return false;
    if (next == size || tagAt(d, size, next, "TAG") || tagAt(d, size, next, "APETAGEX") ||
        tagAt(d, size, next, "LYRICS")) {
        return true;
    }
    FrameHeader n;
    return parseFrameHeader(d + next, size - next, n) && sameStream(h, n);
}

size_t skipId3v2(const uint8_t* d, size_t size) {
    size_t at = 0;
    // Some files carry more than one tag in front.
    while (size - at >= 10 && tagAt(d, size, at, "ID3") && d[at + 3] != 0xFF && d[at + 4] != 0xFF &&
           (d[at + 6] | d[at + 7] | d[at + 8] | d[at + 9]) < 0x80) {
        size_t body = (size_t(d[at + 6]) << 21) | (size_t(d[at + 7]) << 14) | (size_t(d[at + 8]) << 7) | d[at + 9];
        size_t total = 10 + body + ((d[at + 5] & 0x10) ? 10 : 0);
        if (total > size - at) return size;
        at += total;
    }
    return at;
}

bool looksLikeMp3(const uint8_t* d, size_t size) {
    if (tagAt(d, size, 0, "ID3")) return true;
    FrameHeader h;
    return size >= 4 && confirmedFrame(d, size, 0, h);
}

// The audio frames of `first`'s stream from `at` on, picking the stream up again after a
// damaged stretch as a decoder would: to the end, or until they hold `stopAt` samples.
struct FrameWalk {
    uint64_t frames = 0, samples = 0;
    size_t end = 0;  // the byte after the last frame walked
};
FrameWalk walkFrames(const uint8_t* d, size_t size, size_t at, const FrameHeader& first,
                     uint64_t stopAt = ~uint64_t(0)) {
    FrameWalk w;
    while (at < size && w.samples < stopAt) {
        FrameHeader h;
        if (parseFrameHeader(d + at, size - at, h) && sameStream(h, first) && h.bytes <= size - at) {
            ++w.frames;
            w.samples += uint64_t(h.samples);
            at += h.bytes;
            continue;
        }
        if (tagAt(d, size, at, "TAG") || tagAt(d, size, at, "APETAGEX")) break;
        size_t resync = at + 1;
        while (resync < size && !(confirmedFrame(d, size, resync, h) && sameStream(h, first))) ++resync;
        at = resync;
    }
    w.end = std::min(at, size);
    return w;
}

uint64_t countFrames(const uint8_t* d, size_t size, size_t at, const FrameHeader& first) {
    return walkFrames(d, size, at, first).frames;
}

// The first audio frame, after the tags in front (a little junk after them is tolerated).
bool findFirstFrame(const uint8_t* d, size_t size, size_t& at, FrameHeader& first) {
    at = skipId3v2(d, size);
    const size_t searchEnd = at + std::min<size_t>(size - at, 64 * 1024);
    while (at < searchEnd && !confirmedFrame(d, size, at, first)) ++at;
    return at < searchEnd;
}

ClipProbe probeMp3(const uint8_t* d, size_t size) {
    size_t at = 0;
    FrameHeader first;
    if (!findFirstFrame(d, size, at, first)) return broken("mp3", "no MPEG audio frame found");
    const double rate = first.sampleRate;

    // Xing / Info (LAME and most VBR encoders) sits right after the first frame's side
    // information; VBRI (Fraunhofer) 32 bytes after the header.
    size_t sideInfo = first.layer != 3 ? 0 : first.version == 0 ? (first.mono ? 17 : 32) : (first.mono ? 9 : 17);
    const uint8_t* f = d + at;
    const size_t fBytes = std::min(first.bytes, size - at);
    bool summaryFrame = false;  // the first frame holds a tag, not audio
    for (size_t xing : {4 + sideInfo, 4 + sideInfo + 2}) {
        if (first.layer != 3) break;
        if (!(tagAt(f, fBytes, xing, "Xing") || tagAt(f, fBytes, xing, "Info")) || xing + 8 > fBytes) continue;
        summaryFrame = true;
        uint32_t flags = be32(f + xing + 4);
        size_t pos = xing + 8;
        if (!(flags & 1) || pos + 4 > fBytes) break;  // no frame count: walk the frames instead
        uint64_t frames = be32(f + pos);
        pos += 4;
        if (flags & 2) pos += 4;
        if (flags & 4) pos += 100;
        if (flags & 8) pos += 4;
        // A cut copy keeps the tag of the whole: count what the file really holds.
        std::string cut;
        const uint64_t held = countFrames(d, size, at + first.bytes, first);
        if (held < frames) {
            cut =
                "the header counts " + std::to_string(frames) + " audio frames, the file holds " + std::to_string(held);
            frames = held;
        }
        uint64_t samples = frames * uint64_t(first.samples);
        // The tag frame itself plays as a silent frame where tags are not understood.
        const double raw = double(samples + uint64_t(first.samples)) / rate;
        // The LAME extension: encoder delay and padding, which a gapless decoder drops.
        if (pos + 24 <= fBytes && (tagAt(f, fBytes, pos, "LAME") || tagAt(f, fBytes, pos, "Lavf") ||
                                   tagAt(f, fBytes, pos, "Lavc") || tagAt(f, fBytes, pos, "GOGO"))) {
            uint64_t delay = (uint64_t(f[pos + 21]) << 4) | (f[pos + 22] >> 4);
            uint64_t pad = (uint64_t(f[pos + 22] & 0x0F) << 8) | f[pos + 23];
            if (delay + pad <= samples) samples -= delay + pad;
        }
        ClipProbe p = length("mp3", double(samples) / rate, raw);
        p.cutShort = std::move(cut);
        return p;
    }
    if (first.layer == 3 && tagAt(f, fBytes, 36, "VBRI") && fBytes >= 36 + 18) {
        uint64_t frames = be32(f + 36 + 14);
        return length("mp3", double(frames * uint64_t(first.samples)) / rate);
    }

    // No summary frame: count the frames (every frame of one stream holds as many samples as
    // the first).
    const uint64_t tagSamples = summaryFrame ? uint64_t(first.samples) : 0;
    if (summaryFrame) at += first.bytes;
    const uint64_t samples = countFrames(d, size, at, first) * uint64_t(first.samples);
    if (samples == 0) return broken("mp3", "no audio frames");
    return length("mp3", double(samples) / rate, double(samples + tagSamples) / rate);
}

// --- Ogg (Vorbis, Opus) -----------------------------------------------------------------------

struct OggPage {
    uint64_t granule = 0;
    uint32_t serial = 0;
    size_t payload = 0;       // offset of the first packet's bytes
    size_t payloadBytes = 0;  // bytes of all packets on the page
};

bool parseOggPage(const uint8_t* d, size_t size, size_t at, OggPage& page) {
    if (!tagAt(d, size, at, "OggS") || size - at < 27 || d[at + 4] != 0) return false;
    size_t segments = d[at + 26];
    if (size - at < 27 + segments) return false;
    page.granule = le64(d + at + 6);
    page.serial = le32(d + at + 14);
    page.payload = at + 27 + segments;
    page.payloadBytes = 0;
    for (size_t i = 0; i < segments; ++i) page.payloadBytes += d[at + 27 + i];
    return true;
}

ClipProbe probeOgg(const uint8_t* d, size_t size) {
    OggPage first;
    if (!parseOggPage(d, size, 0, first)) return broken("ogg", "bad first page");
    const uint8_t* p = d + first.payload;
    size_t n = std::min(first.payloadBytes, size - first.payload);
    double rate = 0.0;
    uint64_t preSkip = 0;
    const char* format = "ogg";
    if (n >= 16 && p[0] == 1 && std::memcmp(p + 1, "vorbis", 6) == 0) {
        rate = le32(p + 12);
        format = "vorbis";
    } else if (n >= 19 && std::memcmp(p, "OpusHead", 8) == 0) {
        rate = 48000.0;  // Opus granule positions always count 48 kHz samples
        preSkip = le16(p + 10);
        format = "opus";
    } else {
        return ClipProbe{};  // another codec in Ogg: leave it to a decoder
    }
    if (!(rate > 0.0)) return broken(format, "sample rate 0");
    // The last page of the stream carries the position of its last sample.
    for (size_t at = size >= 27 ? size - 27 : 0;; --at) {
        OggPage page;
        if (d[at] == 'O' && parseOggPage(d, size, at, page) && page.serial == first.serial &&
            page.granule != ~uint64_t(0)) {
            uint64_t samples = page.granule > preSkip ? page.granule - preSkip : 0;
            return length(format, double(samples) / rate);
        }
        if (at == 0) break;
    }
    return broken(format, "no page with a sample position");
}

// --- FLAC -------------------------------------------------------------------------------------

ClipProbe probeFlac(const uint8_t* d, size_t size, size_t at) {
    // "fLaC", then the STREAMINFO block, which must come first.
    if (size - at < 8 + 34 || (d[at + 4] & 0x7F) != 0) return broken("flac", "no stream info");
    const uint8_t* s = d + at + 8;
    uint32_t rate = (uint32_t(s[10]) << 12) | (uint32_t(s[11]) << 4) | (s[12] >> 4);
    uint64_t samples = (uint64_t(s[13] & 0x0F) << 32) | be32(s + 14);
    if (rate == 0) return broken("flac", "sample rate 0");
    if (samples == 0) return ClipProbe{};  // length not recorded: only decoding tells
    return length("flac", double(samples) / rate);
}

// --- keeping a clip's first seconds ---------------------------------------------------------

void put32le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// An MP3 cut after the frame that reaches `seconds` (a frame that holds a summary tag is
// walked as audio, which keeps a frame more than needed at most); false when it already ends
// there.
bool keepMp3(std::vector<uint8_t>& bytes, double seconds) {
    const uint8_t* d = bytes.data();
    const size_t size = bytes.size();
    size_t at = 0;
    FrameHeader first;
    if (!findFirstFrame(d, size, at, first)) return false;
    const uint64_t most = uint64_t(std::ceil(seconds * first.sampleRate));
    const FrameWalk walk = walkFrames(d, size, at, first, most);
    if (walk.samples < most || walk.end >= size) return false;
    bytes.resize(walk.end);
    return true;
}

// A WAV whose sound data is cut to what plays `seconds` at most (whole blocks), its sizes
// written anew; false when it plays no longer. The length is worked out from the data's bytes,
// not from a "fact" chunk: PCM, float, A-law and mu-law by their block size, anything else as
// if it were 4-bit ADPCM (two samples a byte), the densest format a decoder here reads.
bool keepWav(std::vector<uint8_t>& bytes, double seconds) {
    uint8_t* d = bytes.data();
    const size_t size = bytes.size();
    uint16_t formatTag = 0, channels = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        uint64_t chunk = le32(d + at + 4);
        const size_t body = at + 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0 && size - body >= 16) {
            formatTag = le16(d + body);
            channels = le16(d + body + 2);
            rate = le32(d + body + 4);
            blockAlign = le16(d + body + 12);
            if (formatTag == 0xFFFE && chunk >= 40 && size - body >= 40) formatTag = le16(d + body + 24);
        }
        if (std::memcmp(d + at, "data", 4) == 0) {
            if (blockAlign == 0 || channels == 0 || rate == 0) return false;
            const uint64_t held = std::min<uint64_t>(chunk == 0 ? size - body : chunk, size - body);
            const bool pcm = formatTag == 0x0001 || formatTag == 0x0003 || formatTag == 0x0006 || formatTag == 0x0007;
            const double frames = pcm ? double(held / blockAlign) : 2.0 * double(held) / channels;
            const double most = seconds * rate;
            if (frames <= most) return false;
            uint64_t kept = uint64_t(double(held) * most / frames) / blockAlign * blockAlign;
            kept = std::max<uint64_t>(kept, std::min<uint64_t>(blockAlign, held));
            put32le(d + at + 4, uint32_t(kept));
            bytes.resize(body + size_t(kept));
            put32le(bytes.data() + 4, uint32_t(bytes.size() - 8));
            return true;
        }
        if (chunk > size - body) return false;
        at = body + size_t(chunk) + (chunk & 1);
    }
    return false;
}

}  // namespace

ClipBound boundClip(std::vector<uint8_t>& bytes, double maxSeconds) {
    ClipBound b;
    const ClipProbe p = probeClip(bytes.data(), bytes.size());
    // A Creative Voice file tells no length, but decodes to at most four samples a byte (its
    // densest, 2-bit ADPCM) at 3906 Hz at the least: small enough, it is decoded whole.
    if (p.result == ClipProbe::Result::Unknown && tagAt(bytes.data(), bytes.size(), 0, "Creative Voice File\x1a")) {
        b.seconds = 4.0 * double(bytes.size()) / 3906.0;
        if (b.seconds > maxSeconds) {
            b.result = ClipBound::Result::Refused;
            b.reason = "a Creative Voice file of " + std::to_string(bytes.size()) + " bytes may decode past the bound";
        }
        return b;
    }
    if (p.result != ClipProbe::Result::Length) {
        b.result = ClipBound::Result::Refused;
        b.reason = p.result == ClipProbe::Result::Broken ? std::string(p.format) + ": " + p.reason
                                                         : "not a format whose length can be read";
        return b;
    }
    b.seconds = p.seconds;
    // What a decoder makes of an MP3 is its frames, and of a WAV its data bytes: both are
    // cut there, whatever their headers say. Other formats are decoded only when their
    // headers tell a length within the bound.
    const bool mp3 = std::strcmp(p.format, "mp3") == 0;
    const bool wav = std::strcmp(p.format, "wav") == 0 && tagAt(bytes.data(), bytes.size(), 0, "RIFF");
    if (mp3 || wav) {
        if (mp3 ? keepMp3(bytes, maxSeconds) : keepWav(bytes, maxSeconds)) b.result = ClipBound::Result::Cut;
        return b;
    }
    if (p.rawSeconds > maxSeconds) {
        b.result = ClipBound::Result::Refused;
        b.reason = std::string(p.format) + " of " + std::to_string(p.seconds) + " s, longer than the " +
                   std::to_string(maxSeconds) + " s decoded whole";
    }
    return b;
}

ClipProbe probeClip(const uint8_t* data, size_t size) {
    if (tagAt(data, size, 0, "RIFF") || tagAt(data, size, 0, "RF64")) {
        if (!tagAt(data, size, 8, "WAVE")) return ClipProbe{};
        return probeWav(data, size);
    }
    if (tagAt(data, size, 0, "FORM")) {
        if (!tagAt(data, size, 8, "AIFF") && !tagAt(data, size, 8, "AIFC")) return ClipProbe{};
        return probeAiff(data, size);
    }
    if (tagAt(data, size, 0, "OggS")) return probeOgg(data, size);
    size_t afterTag = skipId3v2(data, size);
    if (tagAt(data, size, afterTag, "fLaC")) return probeFlac(data, size, afterTag);
    if (looksLikeMp3(data, size)) return probeMp3(data, size);
    return ClipProbe{};
}

}  // namespace eng::audio
