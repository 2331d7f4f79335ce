// The mix's limiter: a mix under its ceiling passes unchanged; a louder one is turned down
// to the ceiling at once, its shape and timing kept to the sample, and comes back up after;
// blocks of any size give the same samples.
#include "audio/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using eng::audio::Limiter;

namespace {

constexpr int kRate = 44100;

/// Interleaved stereo: a tone of `level` for `frames` sample frames (the right side a little
/// quieter), from `start` on; silence before.
std::vector<float> tone(size_t frames, float level, size_t start = 0) {
    std::vector<float> out(frames * 2, 0.0f);
    for (size_t k = start; k < frames; ++k) {
        float s = level * float(std::sin(double(k) * 0.05));
        out[2 * k] = s;
        out[2 * k + 1] = 0.8f * s;
    }
    return out;
}

float peakOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

}  // namespace

TEST(LimiterTest, AMixUnderTheCeilingPassesUnchanged) {
    std::vector<float> in = tone(kRate, 0.85f), out = in;
    Limiter limiter(kRate);
    limiter.process(out.data(), kRate);
    EXPECT_TRUE(out == in);
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(LimiterTest, ALoudMixIsTurnedDownAtOnceAndComesBackAfter) {
    // Quiet, then from frame 1000 three clips' worth (2.7 times full scale) for half a second,
    // then quiet again for three seconds.
    const size_t loudFrom = 1000, loudTo = 1000 + kRate / 2, end = loudTo + 3 * kRate;
    std::vector<float> in = tone(end, 0.3f);
    for (size_t k = loudFrom; k < loudTo; ++k) in[2 * k] *= 9.0f, in[2 * k + 1] *= 9.0f;
    std::vector<float> out = in;
    Limiter limiter(kRate);
    limiter.process(out.data(), end);

    EXPECT_LE(peakOf(out), Limiter::kCeiling);
    EXPECT_GT(peakOf(out, 2 * loudFrom, 2 * loudTo), 0.95f * Limiter::kCeiling) << "still loud";
    // Nothing is delayed: up to the first loud frame the samples are the input's, and from
    // it on every sample keeps its sign (no look-ahead moves a clip's start).
    for (size_t i = 0; i < 2 * loudFrom; ++i) ASSERT_EQ(out[i], in[i]) << i;
    for (size_t i = 2 * loudFrom; i < out.size(); ++i)
        ASSERT_TRUE((out[i] > 0) == (in[i] > 0) && (out[i] < 0) == (in[i] < 0)) << i;
    // Both sides get the same gain, so the balance holds.
    for (size_t k = loudFrom; k < loudTo; k += 97)
        if (std::fabs(in[2 * k]) > 0.1f) {
            EXPECT_NEAR(out[2 * k + 1] / out[2 * k], 0.8f, 1e-4f) << k;
        }
    // Half a second after the loud part the quiet tone is back at its level, and a few
    // seconds after, exactly the input.
    EXPECT_NEAR(peakOf(out, 2 * (loudTo + kRate / 2), 2 * (loudTo + kRate / 2 + 2000)), 0.3f, 0.01f);
    EXPECT_EQ(limiter.gain(), 1.0f);
    EXPECT_EQ(out[2 * (end - 1)], in[2 * (end - 1)]);
}

TEST(LimiterTest, BlocksOfAnySizeGiveTheSameSamples) {
    // The video mixes one frame (735 sample frames) at a time, the device 1024 at a time.
    std::vector<float> in = tone(kRate, 2.0f, 3000);
    std::vector<float> whole = in;
    Limiter(kRate).process(whole.data(), kRate);
    for (size_t block : {size_t(1), size_t(735), size_t(1024)}) {
        SCOPED_TRACE(block);
        std::vector<float> parts = in;
        Limiter limiter(kRate);
        for (size_t at = 0; at < size_t(kRate); at += block)
            limiter.process(parts.data() + 2 * at, std::min(block, size_t(kRate) - at));
        EXPECT_TRUE(parts == whole);
    }
}
