// Reads how long a clip plays from the clip's own headers, without decoding it and without
// a sound device: WAV (and RF64), MP3 (Xing/Info with the LAME gapless fields, VBRI, or by
// walking every frame header), Ogg Vorbis and Opus, FLAC and AIFF. The length is the one a
// gapless decoder plays: an MP3's encoder delay and padding are not counted. The probe
// works on bytes in memory, so the audio player, the pack's audit and its generator, and a
// fuzzer all read lengths with this one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::audio {

struct ClipProbe {
    enum class Result {
        Length,   // `seconds` holds the length
        Unknown,  // not a format read here (a decoder may still know it)
        Broken,   // a known format, but the headers do not hold together; `reason` says why
    };
    Result result = Result::Unknown;
    double seconds = 0.0;
    /// What a player without gapless support plays: every frame, an MP3's tag frame and
    /// the encoder's delay and padding too (the same as `seconds` for other formats).
    double rawSeconds = 0.0;
    const char* format = "";  // "wav", "mp3", ... for log lines
    /// With a length: the file holds less than its headers promise (a cut copy); the
    /// length is what the file holds, and this says what is missing.
    std::string cutShort;
    std::string reason;
};

/// Looks at the whole file's bytes and tells its length.
ClipProbe probeClip(const uint8_t* data, size_t size);

/// What boundClip() did to a clip's bytes.
struct ClipBound {
    enum class Result {
        Whole,    // it plays at most the bound: left as it is
        Cut,      // the bytes now hold its first seconds up to the bound (a frame more at most)
        Refused,  // its length is not known, or it is longer and of a format not cut here
    };
    Result result = Result::Whole;
    double seconds = 0.0;  // its length before the cut, from its headers
    std::string reason;    // why it was refused
};

/// Bounds what decoding the clip in `bytes` can give, so that no file, whatever its headers
/// say, decodes to more than about `maxSeconds`: an MP3 is cut after the frame that reaches
/// them (its frames are walked, not its header believed), a WAV's sound data is cut; a clip
/// of another format longer than that by its headers, or whose length cannot be read (but a
/// small Creative Voice file), is refused.
ClipBound boundClip(std::vector<uint8_t>& bytes, double maxSeconds);

}  // namespace eng::audio
