// The video recorder and its music stream in a build without FFmpeg's libraries (the page):
// --video is refused with a message before the game starts, as any file that cannot be
// written is, so neither is ever asked for a frame or a clip.
#include "MusicStream.h"
#include "VideoRecorder.h"

namespace runner {

struct VideoRecorder::Impl {
    std::string error;
};

VideoRecorder::VideoRecorder() : _impl(std::make_unique<Impl>()) {}
VideoRecorder::~VideoRecorder() = default;

std::unique_ptr<VideoRecorder> VideoRecorder::open(const std::string&, int, int, std::string& error) {
    error = "recording a video needs FFmpeg's libraries, which this build has not";
    return nullptr;
}

bool VideoRecorder::addFrame(const eng::Renderer::FrameView&) { return false; }
bool VideoRecorder::addSound(const float*, size_t) { return false; }
bool VideoRecorder::finish() { return false; }
const std::string& VideoRecorder::error() const { return _impl->error; }
long long VideoRecorder::frames() const { return 0; }
long long VideoRecorder::soundFrames() const { return 0; }

std::unique_ptr<eng::audio::ClipStream> openMusicStream(std::shared_ptr<const std::vector<uint8_t>>, int,
                                                        std::string& error) {
    error = "decoding music for a video needs FFmpeg's libraries, which this build has not";
    return nullptr;
}

}  // namespace runner
