// Records a run as an MP4 file: H.264 video at 60 frames a second and AAC sound, written
// through FFmpeg's libraries. The runner hands it every frame the game draws (the software
// frame) and, after each, the sound track's samples for that frame's 1/60 s.
//
// Encoder settings (the same on every machine, so a seed and a script give the same file):
// libx264, preset "veryfast", constant quality 20, two threads, a key frame every 2 s,
// 4:2:0 colour (BT.601, limited range) converted bit-exactly (the same bytes with or without
// the processor's vector units); a frame of an odd width or height loses its last column or
// row (4:2:0 needs even sides), nothing is rescaled. AAC (FFmpeg's own encoder) at
// 128 kbit/s, stereo. The file is written bit-exact (no encoder version or creation time in
// it) with its index at the front, so it plays while loading. An encoder without the preset
// or quality setting (another H.264 encoder than libx264) is named in a warning.
//
// A recording that fails part-way (the disk full, a file-size limit) removes its unfinished
// file and says so in error(). FFmpeg's and x264's own lines go to the engine's log as quiet
// lines (standard error only with verbose logging, never the trace).
#pragma once

#include <eng/Renderer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace runner {

class VideoRecorder {
public:
    static constexpr int kFramesPerSecond = 60;
    /// Sound track rate: 735 sample frames a video frame.
    static constexpr int kSampleRate = 44100;

    /// Opens `path` for a video of width x height pixels; null, with `error`, when the file
    /// cannot be written or no encoder is there.
    static std::unique_ptr<VideoRecorder> open(const std::string& path, int width, int height, std::string& error);
    ~VideoRecorder();

    /// Encodes the next frame (32-bit B, G, R, A pixels, opaque): cropped to the video's size
    /// when it is a column or row larger, scaled when its size is another. False, with
    /// error(), when encoding or writing failed (the file is then removed).
    bool addFrame(const eng::Renderer::FrameView& frame);
    /// Encodes sound that follows what came before (interleaved stereo floats).
    bool addSound(const float* stereo, size_t frames);
    /// Ends both streams and writes the file's index. False, with error(), on failure (the
    /// file is then removed).
    bool finish();
    const std::string& error() const;

    /// The recorder's colour conversion of one frame into a 4:2:0 picture of width x height
    /// (even sides; the frame cropped or scaled as addFrame does): the Y, U and V planes one
    /// after the other, rows packed. False when it cannot be converted.
    static bool convertFrame(const eng::Renderer::FrameView& frame, int width, int height,
                             std::vector<uint8_t>& planes);

    /// Frames and sample frames encoded so far.
    long long frames() const;
    long long soundFrames() const;

private:
    VideoRecorder();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace runner
