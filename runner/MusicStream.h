// The video's music, decoded as it is mixed: a stream of a clip's file bytes through FFmpeg's
// demuxers and decoders, converted to the sound track's stereo floats at its rate. Only a
// block of samples is held at a time, so hours of music cost what a minute does.
#pragma once

#include <eng/Audio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace runner {

/// A stream of the clip in `bytes` at `rate` Hz (an eng::audio::ClipStreamOpener); null,
/// with `error`, when FFmpeg cannot read or decode it.
std::unique_ptr<eng::audio::ClipStream> openMusicStream(std::shared_ptr<const std::vector<uint8_t>> bytes, int rate,
                                                        std::string& error);

}  // namespace runner
