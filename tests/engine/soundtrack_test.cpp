// The sound track of a recording: what the audio player is asked to play, mixed from the
// clips as a listener hears it (start on the track's clock, loop, pitch, pan, gain, the
// effects and music volumes, cut where stopped, loud moments limited).
#include "TestSupport.h"
#include "audio/SoundTrack.h"

#include <cmath>
#include <fstream>

using namespace eng;
using testing_support::EngineTest;

namespace {

constexpr int kRate = 44100;

class SoundTrackTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio()->startSoundTrack(kRate);
    }
    void TearDown() override {
        audio()->stopSoundTrack();
        EngineTest::TearDown();
    }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }

    /// A clip of `seconds` holding one level (-1..1), 16-bit mono at the track's rate.
    void writeLevel(const std::string& name, double seconds, float level) {
        const uint32_t n = uint32_t(seconds * kRate);
        std::string b = "RIFF";
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff); };
        auto u16 = [&](uint16_t v) { b += char(v & 0xff), b += char(v >> 8); };
        u32(36 + n * 2);
        b += "WAVEfmt ";
        u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
        b += "data";
        u32(n * 2);
        int16_t s = int16_t(std::lround(level * 32767.0f));
        for (uint32_t i = 0; i < n; ++i) u16(uint16_t(s));
        writeFile(name, b);
    }
    /// The next `frames` sample frames of the track.
    std::vector<float> mix(size_t frames) {
        std::vector<float> out(frames * 2);
        audio()->mixSoundTrack(out.data(), frames);
        return out;
    }
    /// Sample frames of `track` (interleaved) whose left channel is near `level`.
    static size_t countNear(const std::vector<float>& track, float level, int channel = 0) {
        size_t n = 0;
        for (size_t i = size_t(channel); i < track.size(); i += 2) n += std::fabs(track[i] - level) < 0.01f;
        return n;
    }
};

}  // namespace

TEST_F(SoundTrackTest, AnEffectSoundsFromTheClockWhenPlayedForItsLength) {
    writeLevel("half.wav", 0.1, 0.5f);
    mix(735);  // a frame goes by in silence
    audio()->playEffect("half.wav");
    std::vector<float> t = mix(8820);
    EXPECT_NEAR(t[0], 0.5f, 0.01f);  // the first sample after the play
    EXPECT_NEAR(t[1], 0.5f, 0.01f);  // centred: both sides
    EXPECT_NEAR(double(countNear(t, 0.5f)), 4410.0, 2.0);
    EXPECT_EQ(countNear(t, 0.0f), 8820u - countNear(t, 0.5f));
}

TEST_F(SoundTrackTest, GainAndTheEffectsVolumeScaleItAndAChangeReachesWhatPlays) {
    writeLevel("level.wav", 1.0, 0.8f);
    audio()->setEffectsVolume(0.5f);
    audio()->playEffect("level.wav", false, 1.0f, 0.0f, 0.5f);
    EXPECT_NEAR(mix(100)[50], 0.2f, 0.01f);
    audio()->setEffectsVolume(1.0f);
    EXPECT_NEAR(mix(100)[0], 0.4f, 0.01f);
}

TEST_F(SoundTrackTest, ALoopGoesOnUntilStoppedAndStopsWhereStopped) {
    writeLevel("short.wav", 0.01, 0.3f);  // 441 sample frames
    uint32_t id = audio()->playEffect("short.wav", true);
    std::vector<float> t = mix(4000);
    EXPECT_EQ(countNear(t, 0.3f), 4000u);
    audio()->stopEffect(id);
    EXPECT_EQ(countNear(mix(1000), 0.0f), 1000u);

    uint32_t a = audio()->playEffect("short.wav", true);
    audio()->playEffect("short.wav", true);
    EXPECT_NEAR(mix(10)[0], 0.6f, 0.01f);  // two add up
    audio()->stopEffect(a);
    EXPECT_NEAR(mix(10)[0], 0.3f, 0.01f);
    audio()->stopAllEffects();
    EXPECT_EQ(countNear(mix(1000), 0.0f), 1000u);
}

TEST_F(SoundTrackTest, PanPitchAndMissingClipsSoundAsOnTheDevice) {
    writeLevel("tone.wav", 0.1, 0.5f);
    audio()->playEffect("tone.wav", false, 1.0f, -1.0f);  // all left
    std::vector<float> t = mix(100);
    EXPECT_NEAR(t[0], 0.5f, 0.01f);
    EXPECT_NEAR(t[1], 0.0f, 0.01f);
    audio()->stopAllEffects();

    audio()->playEffect("tone.wav", false, 2.0f);  // twice as fast: half as long
    EXPECT_NEAR(double(countNear(mix(8820), 0.5f)), 2205.0, 3.0);

    audio()->playEffect("no-such-clip.wav");
    EXPECT_EQ(countNear(mix(1000), 0.0f), 1000u);
}

TEST_F(SoundTrackTest, MusicLoopsAtItsVolumeAndIsReplacedOrStopped) {
    writeLevel("song.wav", 0.02, 0.4f);
    writeLevel("other.wav", 0.02, -0.2f);
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->playBackgroundMusic("song.wav", true);
    EXPECT_EQ(countNear(mix(5000), 0.2f), 5000u);  // looped past its 882 sample frames
    audio()->playBackgroundMusic("other.wav", false);
    std::vector<float> t = mix(2000);
    EXPECT_NEAR(t[0], -0.1f, 0.01f);
    EXPECT_NEAR(double(countNear(t, -0.1f)), 882.0, 2.0);  // not looped: once
    audio()->playBackgroundMusic("song.wav", true);
    audio()->stopBackgroundMusic();
    EXPECT_EQ(countNear(mix(1000), 0.0f), 1000u);
}

TEST_F(SoundTrackTest, WithoutATrackNothingIsMixed) {
    audio()->stopSoundTrack();
    EXPECT_FALSE(audio()->hasSoundTrack());
    writeLevel("half.wav", 0.1, 0.5f);
    audio()->playEffect("half.wav");
    EXPECT_EQ(countNear(mix(100), 0.0f), 100u);
}

TEST_F(SoundTrackTest, LoudClipsTogetherAreTurnedDownFromTheirFirstSample) {
    // Music and two effects at 0.6 each: 1.8 before the limiter, the ceiling after it, from
    // the first sample they sound together on; alone, a clip keeps its own level.
    writeLevel("level.wav", 0.5, 0.6f);
    mix(100);
    audio()->playBackgroundMusic("level.wav", false);
    audio()->playEffect("level.wav");
    audio()->playEffect("level.wav");
    std::vector<float> together = mix(kRate / 10);
    float peak = 0;
    for (float x : together) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, audio::SoundTrack::kCeiling);
    EXPECT_NEAR(together[0], audio::SoundTrack::kCeiling, 1e-4f);
    EXPECT_NEAR(together[together.size() - 2], audio::SoundTrack::kCeiling, 1e-4f);
    audio()->stopAllEffects();
    audio()->stopBackgroundMusic();
    mix(kRate * 3);  // the limiter lets go
    audio()->playEffect("level.wav");
    EXPECT_EQ(countNear(mix(1000), 0.6f), 1000u);
}
