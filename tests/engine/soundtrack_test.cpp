// The sound track of a recording: what the audio player is asked to play, mixed from the
// clips as a listener hears it (start on the track's clock, loop, pitch, pan, gain, the
// effects and music volumes, cut where stopped, loud moments limited).
#include "audio/SoundTrack.h"

#include <cmath>
#include <fstream>

#include "TestSupport.h"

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
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
        };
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

namespace {

// A stream of the clip's bytes as the track's music: every sample the file's first byte (as a
// level in hundredths), for as many sample frames as the file has bytes; it counts what it
// is asked for, so a test sees that the music is read block by block as it is mixed.
struct ByteStream : eng::audio::ClipStream {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t at = 0, restarts = 0, *mostAsked;
    ByteStream(std::shared_ptr<const std::vector<uint8_t>> b, size_t* most) : bytes(std::move(b)), mostAsked(most) {}
    size_t read(float* out, size_t frames) override {
        *mostAsked = std::max(*mostAsked, frames);
        const size_t n = std::min(frames, bytes->size() - at);
        for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = (*bytes)[0] / 100.0f;
        at += n;
        return n;
    }
    bool restart() override {
        ++restarts;
        at = 0;
        return true;
    }
};

}  // namespace

TEST_F(SoundTrackTest, MusicGivenAStreamOpenerIsReadAsItIsMixedAndLoops) {
    size_t mostAsked = 0;
    int opened = 0;
    audio()->startSoundTrack(kRate,
                             [&](std::shared_ptr<const std::vector<uint8_t>> bytes, int rate,
                                 std::string&) -> std::unique_ptr<eng::audio::ClipStream> {
                                 ++opened;
                                 EXPECT_EQ(rate, kRate);
                                 return std::make_unique<ByteStream>(std::move(bytes), &mostAsked);
                             });
    writeFile("song.mp3", std::string(1000, char(40)));  // 1000 frames at 0.4
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->playBackgroundMusic("song.mp3", true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(countNear(mix(2500), 0.2f), 2500u);  // looped twice over
    EXPECT_LE(mostAsked, 4096u);
    audio()->playBackgroundMusic("song.mp3", false);
    EXPECT_NEAR(double(countNear(mix(3000), 0.2f)), 1000.0, 1.0);  // once, then silence
    writeFile("empty.mp3", std::string(1, char(40)));
    audio()->playBackgroundMusic("empty.mp3", true);  // one frame: looped, never stuck
    EXPECT_EQ(countNear(mix(50), 0.2f), 50u);
    // Effects are still decoded whole.
    writeLevel("half.wav", 0.01, 0.5f);
    audio()->stopBackgroundMusic();
    audio()->playEffect("half.wav");
    EXPECT_NEAR(double(countNear(mix(1000), 0.5f)), 441.0, 2.0);
}

// No clip is decoded past the bound: a WAV effect of 90 s sounds for its first minute on the
// track (and says so in the log), and the player's clock keeps the length its headers say.
TEST_F(SoundTrackTest, AnEffectLongerThanTheBoundIsDecodedForItsFirstMinuteOnly) {
    writeLevel("long.wav", 90, 0.5f);
    EXPECT_NEAR(audio()->getClipLength("long.wav"), 90.0, 0.01);
    const uint32_t id = audio()->playEffect("long.wav");
    EXPECT_EQ(countNear(mix(size_t(59 * kRate)), 0.5f), size_t(59 * kRate));
    EXPECT_NEAR(double(countNear(mix(size_t(2 * kRate)), 0.5f)), double(kRate), 2.0);
    EXPECT_EQ(testing_support::logLinesWith(events("log"), "only its first 60 s are decoded"), 1);
    frames(60);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
}
