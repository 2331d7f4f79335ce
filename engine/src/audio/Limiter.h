// A peak limiter for a mix (engine-internal): the sum of the music and several effects can
// go past full scale, which a sound device or a recording would clip. The limiter turns the
// whole mix down at once where it would pass its ceiling and lets it come back up over a
// short release, so nothing clips and nothing is delayed: every clip keeps its timing to the
// sample (there is no look-ahead). A mix that stays under the ceiling passes unchanged.
//
// Use: one Limiter per mix, fed the mix block by block as it is made (interleaved floats,
// full scale 1); it keeps its gain from one block to the next.
#pragma once

#include <cstddef>

namespace eng::audio {

class Limiter {
public:
    /// The largest sample magnitude let through unless another is given: 1 dB under full
    /// scale (what a sound device takes; a mix that is encoded lossily wants more room).
    static constexpr float kCeiling = 0.891f;
    /// Seconds for the gain to come most of the way (1 - 1/e) back up after a loud moment.
    static constexpr double kReleaseSeconds = 0.15;

    /// A limiter for a mix of `rate` sample frames a second.
    explicit Limiter(int rate, float ceiling = kCeiling, double releaseSeconds = kReleaseSeconds);

    /// Limits `frames` sample frames of `channels` interleaved samples in place.
    void process(float* samples, size_t frames, int channels = 2);
    /// The gain applied to the last sample frame (1: not limiting).
    double gain() const { return _gain; }

private:
    float _ceiling;
    double _keep;        // of the gain's distance to 1, what is left after a sample frame
    double _gain = 1.0;  // in double: the last steps of the release are far below a float's
};

}  // namespace eng::audio
