// The audio player: clip lengths read from the files, effects ending when their clip
// would, ids, stopping, volumes, missing and refused clips, the trace, music, and the
// SDL_mixer backend on SDL's dummy driver.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "audio/Limiter.h"

using namespace eng;
using testing_support::EngineTest;
using testing_support::Json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// --- clip bytes made in the test -----------------------------------------------------------------

std::string le16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// Splits the value into halves and sends the low half first, so 0x11223344 comes out as 44 33 22
// 11, the order RIFF, Ogg and VOC fields use.
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// The mirror of le16, for AIFF, which stores its integers high byte first.
std::string be16(unsigned v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// Tests fill this by position, as in {22050, 2, 8, 1}, so the order of the fields matters: rate,
// channels, bits, tag.
struct WavFormat {
    int rate = 44100;
    int channels = 1;
    int bits = 16;
    uint16_t tag = 1;      // 1 PCM, 3 float
    int amplitude = 3000;  // of the 16-bit tone
};

// A WAV of `seconds` of a quiet tone; `dataSize` overrides the size the data chunk claims.
std::string wav(double seconds, WavFormat f = {}, long long dataSize = -1, bool listChunk = false) {
    // Rounds instead of truncating, so that a product such as 0.3 * 44100, which may land just
    // under 13230, does not lose a frame.
    const int frames = int(std::lround(seconds * f.rate));
    // Bytes per sample frame across the channels: stereo 16-bit gives 2 * 16 / 8 = 4.
    const int block = f.channels * f.bits / 8;
    std::string data(size_t(frames) * size_t(block), '\0');
    // The tone is written for 16-bit clips; with 8-bit or float formats the data stays zero bytes,
    // which is enough where the length alone is checked.
    for (int i = 0; i < frames && f.bits == 16; ++i) {
        int16_t s = int16_t(f.amplitude * std::sin(i * 0.07));
        for (int c = 0; c < f.channels; ++c) {
            data[size_t(i * block + c * 2)] = char(s & 0xFF);
            data[size_t(i * block + c * 2 + 1)] = char((s >> 8) & 0xFF);
        }
    }
    // The 16-byte form of the fmt chunk. The byte rate is rate * block, so 44.1 kHz mono 16-bit
    // says 88200, and a length worked out from it agrees with one counted in frames.
    std::string fmt = "fmt " + le32(16) + le16(f.tag) + le16(unsigned(f.channels)) + le32(uint32_t(f.rate)) +
                      le32(uint32_t(f.rate * block)) + le16(unsigned(block)) + le16(unsigned(f.bits));
    // The chunk claims 5 bytes but takes 6 in the file, as RIFF pads odd chunks to an even size. A
    // reader that skipped just 5 would start one byte early and miss the data chunk after it.
    std::string extra = listChunk ? "LIST" + le32(5) + "INFOx" + std::string(1, '\0') : "";  // odd size, padded
    // A negative dataSize means the true size is written. An override changes just the claimed
    // number; the sample bytes that follow stay the same.
    std::string body =
        "WAVE" + fmt + extra + "data" + le32(uint32_t(dataSize >= 0 ? dataSize : (long long)data.size())) + data;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

// An AIFF header of `frames` sample frames at 44.1 kHz (80-bit float rate).
std::string aiff(uint32_t frames) {
    // An 80-bit extended float: exponent 0x400E less the bias of 16383 is 15, and the mantissa
    // begins with 0xAC44, which is 44100 at that exponent. The six zero bytes are the rest of the
    // mantissa.
    std::string rate = "\x40\x0E\xAC\x44" + std::string(6, '\0');  // 44100
    std::string comm = "COMM" + be32(18) + be16(1) + be32(frames) + be16(16) + rate;
    // The chunk opens with 8 bytes for the offset and block size, both zero here, before the
    // 2-byte mono samples. The size has to count them along with the samples.
    std::string ssnd = "SSND" + be32(8 + frames * 2) + std::string(8 + frames * 2, '\0');
    std::string body = "AIFF" + comm + ssnd;
    return "FORM" + be32(uint32_t(body.size())) + body;
}

// One Ogg page holding one packet.
std::string oggPage(uint64_t granule, uint32_t serial, uint32_t seq, const std::string& packet, char type) {
    // The 64-bit sample position goes out low half first, which makes the whole field
    // little-endian.
    std::string granuleBytes = le32(uint32_t(granule)) + le32(uint32_t(granule >> 32));
    // The checksum field is left at zero, so these pages suit a reader that does not verify it.
    // One segment holds the whole packet, so packets must stay below 255 bytes: a lacing value of
    // 255 would mean that the packet continues.
    return "OggS" + std::string(1, '\0') + std::string(1, type) + granuleBytes + le32(serial) + le32(seq) + le32(0) +
           std::string(1, '\x01') + std::string(1, char(packet.size())) + packet;
}

// The pages an Ogg clip's length is read from: identification header first, the last page's
// sample position at the end, another stream's page after it.
std::string ogg(bool opus, uint64_t lastGranule) {
    // Opus positions count at 48 kHz whatever input rate the header names, and include the
    // pre-skip. With 312 skipped, a last position of 48312 is (48312 - 312) / 48000 = 1 s; the
    // 44100 here must not enter the sum.
    std::string id = opus ? "OpusHead" + std::string(1, '\x01') + std::string(1, '\x02') + le16(312) + le32(44100) +
                                le16(0) + std::string(1, '\0')
                          : std::string("\x01vorbis", 7) + le32(0) + std::string(1, '\x02') + le32(22050) + le32(0) +
                                le32(64000) + le32(0) + std::string(1, '\xB8') + std::string(1, '\x01');
    // The stream under test has serial 7. The closing page has serial 8 and position 999999, so a
    // reader that took the last page of the file without comparing serials would report about 45 s
    // for the Vorbis clip instead of 3 s.
    return oggPage(0, 7, 0, id, '\x02') + oggPage(1000, 7, 1, std::string(40, 'a'), '\0') +
           oggPage(lastGranule, 7, 2, std::string(40, 'b'), '\x04') + oggPage(999999, 8, 0, "other", '\x02');
}

// Packs the 34-byte STREAMINFO block by hand: a 20-bit rate, 3 bits of channels less one, 5 bits
// of sample size less one, then a 36-bit sample count, with fields crossing byte borders.
std::string flac(uint32_t rate, uint64_t samples) {
    std::string info(34, '\0');
    // The rate is spread over two and a half bytes: 44100 is 0x0AC44, giving 0x0A, 0xC4 and the
    // high nibble 4 of the next byte. The cast to char drops the higher bits.
    info[10] = char(rate >> 12);
    info[11] = char(rate >> 4);
    info[12] = char(((rate & 0x0F) << 4) | (1 << 1));  // 2 channels
    // 15 stands for 16-bit samples (stored less one); its fifth bit is zero and sits at the bottom
    // of the previous byte. The low nibble takes the top 4 of the 36 bits of the sample count.
    info[13] = char((15 << 4) | ((samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) info[size_t(14 + i)] = char(samples >> (24 - 8 * i));
    // 0x80 marks the last metadata block, with type 0 for STREAMINFO, and the three length bytes
    // say 0x22, which is 34.
    return "fLaC" + std::string(1, '\x80') + std::string(1, '\0') + std::string(1, '\0') + std::string(1, '\x22') +
           info;
}

// Creative Voice: 8-bit unsigned mono at 1 MHz / (256 - divisor). Its headers are not read
// by the player, so its length comes from decoding.
std::string voc(int samples, int divisor) {
    // The explicit length of 20 covers the 19 letters and the 0x1A byte. The next fields are the
    // header size, 26, the version, and a check word derived from the version: ~0x010A + 0x1234,
    // cut to 16 bits, is 0x1129.
    std::string head = std::string("Creative Voice File\x1A", 20) + le16(0x1A) + le16(0x010A) + le16(0x1129);
    // The block size counts the divisor and codec bytes as well as the samples, hence the 2. It is
    // stored in three bytes, low byte first.
    int size = samples + 2;
    std::string block = std::string(1, '\x01') + char(size & 0xFF) + char((size >> 8) & 0xFF) +
                        char((size >> 16) & 0xFF) + char(divisor) + std::string(1, '\0');
    std::string pcm(size_t(samples), '\0');
    // Unsigned 8-bit sound is centred on 128, so the tone swings between about 88 and 168.
    for (int i = 0; i < samples; ++i) pcm[size_t(i)] = char(128 + int(40 * std::sin(i * 0.1)));
    // The final zero byte is a block of type 0, which ends the file.
    return head + block + pcm + std::string(1, '\0');
}

class AudioTest : public EngineTest {
protected:
    // Looked up on each call instead of being kept, because several tests call
    // AudioEngine::reset() and go on with the new player.
    AudioEngine* audio() { return AudioEngine::getInstance(); }

    // Steps frames until the effect is over; the frames it took (-1 if it is still
    // playing after `limit`).
    int framesUntilEnd(uint32_t id, int limit = 600) {
        // Checks before stepping, so an effect that is already over counts as 0 frames.
        for (int n = 0; n < limit; ++n) {
            if (!audio()->isEffectPlaying(id)) return n;
            frames(1);
        }
        // One last check after the final step: an effect that ended in exactly that frame gives
        // `limit`, not -1.
        return audio()->isEffectPlaying(id) ? -1 : limit;
    }

    // Searches the text of the log events recorded so far, so tests that call clearEvents() first
    // count just the messages that came after it.
    std::vector<std::string> logsMentioning(const std::string& word) const {
        std::vector<std::string> out;
        for (auto& e : events("log")) {
            std::string text = e.fields["text"];
            if (text.find(word) != std::string::npos) out.push_back(text);
        }
        return out;
    }
};

// --- clip lengths --------------------------------------------------------------------------------

struct LengthCase {
    const char* name;
    std::string bytes;
    double seconds;
};

// Nothing is played here: each case puts the length in a different header layout, and the query
// alone has to find it.
TEST_F(AudioTest, ClipLengthsAreReadFromTheFileHeaders) {
    const LengthCase cases[] = {
        {"mono16.wav", wav(0.5), 0.5},
        {"stereo8_22k.wav", wav(1.5, {22050, 2, 8, 1}), 1.5},
        {"float48k.wav", wav(0.75, {48000, 2, 32, 3}), 0.75},
        {"with_list.wav", wav(0.4, {}, -1, true), 0.4},
        // A writer that never filled in the data size: the data runs to the end of the file.
        {"streamed.wav", wav(0.3, {}, 0xFFFFFFFFll), 0.3},
        {"shouting.WAV", wav(0.2), 0.2},  // the extension's case does not matter
        {"tone.aiff", aiff(22050), 0.5},
        {"vorbis.ogg", ogg(false, 22050 * 3), 3.0},
        {"opus.opus", ogg(true, 48000 + 312), 1.0},
        {"lossless.flac", flac(44100, 88200), 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        // The tolerance is far smaller than one sample, about 23 microseconds at 44.1 kHz, so a
        // length that is a single frame off fails.
        EXPECT_NEAR(audio()->getClipLength(c.name), c.seconds, 1e-6);
    }
}

// The rate comes from the divisor: 1000000 / (256 - 156) = 10000 Hz, so 5000 samples last 0.5 s.
// The tolerance is wider than for header lengths because this one comes from decoded sound.
TEST_F(AudioTest, AClipWithoutALengthInItsHeadersIsDecoded) {
    writeFile("beep.voc", voc(5000, 156));  // 10 kHz: 0.5 s
    EXPECT_NEAR(audio()->getClipLength("beep.voc"), 0.5, 0.01);
    uint32_t id = audio()->playEffect("beep.voc");
    EXPECT_NEAR(framesUntilEnd(id), 30, 1);
    // The decoder ran on SDL's dummy driver; the reset closes it again.
    EXPECT_FALSE(audio()->isUsingDevice());
    // Decoding needed SDL's audio subsystem even though no device was in use, so the reset must
    // shut it down too, or it would stay open for later tests.
    AudioEngine::reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Three ways to fail: bytes with no MPEG frame sync in them, a WAV with a format but no data
// chunk, and a file of no bytes.
TEST_F(AudioTest, AnUnreadableClipIsNamedOnceAndPlaysAsSilence) {
    const LengthCase cases[] = {
        {"garbage.mp3", std::string(3000, '\x55'), 0.0},
        {"nodata.wav", "RIFF" + le32(16) + "WAVEfmt " + le32(16) + std::string(16, '\0'), 0.0},
        {"empty.wav", "", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        EXPECT_EQ(audio()->getClipLength(c.name), 0.0);
        uint32_t id = audio()->playEffect(c.name);
        EXPECT_NE(id, 0u);
        EXPECT_FALSE(audio()->isEffectPlaying(id));
        // The length query and the play both meet the bad clip, yet one message is expected
        // between them.
        EXPECT_EQ(logsMentioning(c.name).size(), 1u);
    }
}

// MP3s are made with `lame` when it is installed: its Info/Xing tag tells the frame count
// and the encoder delay and padding, which a gapless player does not play.
struct Mp3Case {
    // The bounds are equal where the encoder's tag allows an exact length, and apart where delay
    // and padding count as sound.
    const char* name;
    const char* lameArgs;
    int inputRateHz;
    double minSeconds, maxSeconds;
};

TEST_F(AudioTest, Mp3LengthsMatchWhatAGaplessDecoderPlays) {
    // The shell's exit status says whether the encoder can be found; without it the test is
    // skipped, not failed.
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    // 22050 mono 16-bit samples of a tone: 0.5 s at 44.1 kHz, 1 s read as 22.05 kHz.
    std::string pcm;
    // The cast through int16_t and uint16_t keeps the two's complement bits of negative samples
    // before they are split into bytes.
    for (int i = 0; i < 22050; ++i) pcm += le16(uint16_t(int16_t(8000 * std::sin(i * 0.05))));
    writeFile("tone.raw", pcm);
    // One MPEG-1 Layer III frame is 1152 samples, about 26 ms at 44.1 kHz. The untagged case may
    // therefore run up to about 52 ms past the 0.5 s of tone.
    const double frame44 = 1152.0 / 44100.0;
    const Mp3Case cases[] = {
        {"cbr.mp3", "-b 64", 44100, 0.5, 0.5},
        {"vbr.mp3", "-V 2", 44100, 0.5, 0.5},
        {"vbr22.mp3", "-V 5", 22050, 1.0, 1.0},
        {"mpeg25.mp3", "-b 32 --resample 8", 44100, 0.5, 0.5},  // 576 samples a frame
        {"id3.mp3", "-b 64 --add-id3v2 --tt Tilko --ta Tilkoland", 44100, 0.5, 0.5},
        // Without the tag every frame counts: the tone, the encoder's delay and its padding.
        {"untagged.mp3", "-b 64 -t", 44100, 0.5, 0.5 + 2 * frame44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Raw input carries no header, so the rate must be given on the command line, in kHz. The
        // same 22050 samples thus become 0.5 s or 1 s.
        std::string cmd = "lame --quiet -r -s " + std::string(c.inputRateHz == 44100 ? "44.1" : "22.05") +
                          " -m m --bitwidth 16 --signed --little-endian " + c.lameArgs + " '" +
                          (_assets / "tone.raw").string() + "' '" + (_assets / c.name).string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        double length = audio()->getClipLength(c.name);
        EXPECT_GE(length, c.minSeconds - 1e-4);
        EXPECT_LE(length, c.maxSeconds + 1e-4);
    }
    // A trailing ID3v1 tag is not audio.
    std::ifstream in(_assets / "untagged.mp3", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    double untagged = audio()->getClipLength("untagged.mp3");
    // An ID3v1 tag is 128 bytes at the end of the file: the 3 letters and 125 more. Counting them
    // as sound would lengthen the clip, so the result must equal the untagged one exactly.
    writeFile("trailer.mp3", bytes + "TAG" + std::string(125, 'x'));
    EXPECT_DOUBLE_EQ(audio()->getClipLength("trailer.mp3"), untagged);
    // And the effect of an MP3 ends with its clip.
    uint32_t id = audio()->playEffect("cbr.mp3");
    EXPECT_NEAR(framesUntilEnd(id), 30, 1);
}

// --- the clock -----------------------------------------------------------------------------------

TEST_F(AudioTest, AnEffectEndsInTheFrameItsClipEnds) {
    writeFile("half.wav", wav(0.5));
    writeFile("tenth.wav", wav(0.1, {22050, 2, 16, 1}));
    // Expected frames are seconds * 60 / pitch: the half-second clip takes 30 at normal pitch, 15
    // at pitch 2 and 60 at pitch 0.5. One frame of slack covers rounding at the border.
    struct {
        const char* file;
        float pitch;
        int frames;
    } cases[] = {{"half.wav", 1.0f, 30}, {"tenth.wav", 1.0f, 6}, {"half.wav", 2.0f, 15}, {"half.wav", 0.5f, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " pitch " + std::to_string(c.pitch));
        uint32_t id = audio()->playEffect(c.file, false, c.pitch);
        EXPECT_TRUE(audio()->isEffectPlaying(id));
        EXPECT_NEAR(framesUntilEnd(id), c.frames, 1);
    }
}

TEST_F(AudioTest, ALoopingEffectPlaysUntilStopped) {
    writeFile("loop.wav", wav(0.1));
    uint32_t id = audio()->playEffect("loop.wav", true);
    // Ten seconds, a hundred passes of the 0.1 s clip.
    frames(600);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    EXPECT_EQ(audio()->getPlayingEffects(), std::vector<uint32_t>{id});
    audio()->stopEffect(id);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(audio()->getPlayingEffects().empty());
}

TEST_F(AudioTest, TheClockFollowsTheDirectorAfterItIsRebuilt) {
    writeFile("half.wav", wav(0.5));
    Director::reset();  // takes the audio player's frame hook with it
    Director::getInstance()->setOpenGLView(GLView::createHeadless(Size(1024, 768)));
    // The player itself was not rebuilt. Had it not attached to the new Director, its clock would
    // stand still and framesUntilEnd would return -1 after 600 frames.
    uint32_t id = audio()->playEffect("half.wav");
    EXPECT_NEAR(framesUntilEnd(id), 30, 1);
}

TEST_F(AudioTest, PlayingEffectsAreListedInIdOrderUntilTheyEnd) {
    writeFile("short.wav", wav(0.1));
    writeFile("long.wav", wav(1.0));
    uint32_t a = audio()->playEffect("long.wav");
    uint32_t b = audio()->playEffect("short.wav");
    uint32_t c = audio()->playEffect("long.wav", true);
    EXPECT_EQ(audio()->getPlayingEffects(), (std::vector<uint32_t>{a, b, c}));
    // Half a second is past the end of the 0.1 s clip but not of the 1 s one. Another second ends
    // that too, leaving the looping effect.
    seconds(0.5);
    EXPECT_EQ(audio()->getPlayingEffects(), (std::vector<uint32_t>{a, c}));
    seconds(1.0);
    EXPECT_EQ(audio()->getPlayingEffects(), std::vector<uint32_t>{c});
}

// --- ids and stopping ----------------------------------------------------------------------------

TEST_F(AudioTest, IdsAreUniqueAndIncreaseFromOne) {
    writeFile("a.wav", wav(0.1));
    std::vector<uint32_t> ids;
    // The missing clip in the middle still uses up an id, so the sequence has no gap and no
    // repeat.
    for (const char* f : {"a.wav", "a.wav", "ids_missing.mp3", "a.wav"}) ids.push_back(audio()->playEffect(f));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    frames(30);  // all over; ids are never handed out again
    EXPECT_EQ(audio()->playEffect("a.wav"), 5u);
    AudioEngine::reset();
    EXPECT_EQ(audio()->playEffect("a.wav"), 1u);  // a new player counts from 1 again
}

TEST_F(AudioTest, StoppingAnUnknownOrFinishedIdDoesNothing) {
    writeFile("short.wav", wav(0.1));
    uint32_t done = audio()->playEffect("short.wav");
    uint32_t playing = audio()->playEffect("short.wav", true);
    // Ten frames are about 0.17 s, past the end of the 0.1 s clip, while the looping one goes on.
    frames(10);
    uint32_t silent = audio()->playEffect("stop_missing.mp3");  // over at once
    clearEvents();
    // Covers zero, a finished effect, one that was over at once and an id never handed out. None
    // may leave a trace event or disturb the looping effect.
    for (uint32_t id : {0u, done, silent, 999u}) audio()->stopEffect(id);
    EXPECT_TRUE(events("effect_stop").empty());
    EXPECT_TRUE(audio()->isEffectPlaying(playing));

    audio()->stopEffect(playing);
    audio()->stopEffect(playing);  // already stopped
    auto stops = events("effect_stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].fields, (Json{{"id", playing}}));
    EXPECT_FALSE(audio()->isEffectPlaying(playing));
}

TEST_F(AudioTest, StopAllEndsEveryEffectWithOneEvent) {
    writeFile("a.wav", wav(1.0));
    // The looped missing clip counts as playing, as silence, so stopping everything has to end it
    // as well.
    std::vector<uint32_t> ids = {audio()->playEffect("a.wav"), audio()->playEffect("a.wav", true),
                                 audio()->playEffect("stopall_missing.mp3", true)};
    clearEvents();
    audio()->stopAllEffects();
    for (uint32_t id : ids) EXPECT_FALSE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(audio()->getPlayingEffects().empty());
    EXPECT_EQ(events("effects_stop_all").size(), 1u);
    EXPECT_TRUE(events("effect_stop").empty());
    audio()->stopAllEffects();  // with nothing playing the call is still reported
    EXPECT_EQ(events("effects_stop_all").size(), 2u);
    // The id was looping until stopAllEffects ended it; stopping it now must be as silent as for
    // an effect that finished alone.
    audio()->stopEffect(ids[1]);
    EXPECT_TRUE(events("effect_stop").empty());
}

// --- volumes -------------------------------------------------------------------------------------

TEST_F(AudioTest, VolumesAreClampedAndReported) {
    // The order matters, as each case starts from the value the one before left. NaN follows a
    // clamped 1.0 and must keep it; infinity follows 0.0, so a result of 1.0 shows that it is
    // clamped and not ignored like NaN.
    struct {
        float set;
        float kept;
        double traced;  // as a reader of the trace expects it: 0.3, not 0.30000001192092896
    } cases[] = {{0.3f, 0.3f, 0.3}, {-0.5f, 0.0f, 0.0},
                 {1.5f, 1.0f, 1.0}, {NAN, 1.0f, 1.0} /* ignored: the last value stays */,
                 {0.0f, 0.0f, 0.0}, {INFINITY, 1.0f, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        clearEvents();
        audio()->setEffectsVolume(c.set);
        audio()->setBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.kept);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.kept);
        auto v = events("volume");
        // Even an ignored NaN is reported, with the value that was kept, so each pair of calls
        // gives two events.
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].fields, (Json{{"kind", "effects"}, {"value", c.traced}}));
        EXPECT_EQ(v[1].fields, (Json{{"kind", "music"}, {"value", c.traced}}));
    }
}

TEST_F(AudioTest, EffectsVolumeAppliesToPlayingAndLaterEffects) {
    writeFile("a.wav", wav(1.0));
    // The last argument is the effect's own gain. The output volume is that gain times the effects
    // volume: 0.5 at first, then 0.5 * 0.4 = 0.2 once the volume is lowered.
    uint32_t before = audio()->playEffect("a.wav", true, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(audio()->getEffectOutputVolume(before), 0.5f);
    audio()->setEffectsVolume(0.4f);
    uint32_t after = audio()->playEffect("a.wav", true, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectOutputVolume(before), 0.2f);
    EXPECT_FLOAT_EQ(audio()->getEffectOutputVolume(after), 0.4f);
    // A gain of 3 is held to 1 before it is multiplied, giving 0.4 and not 1.2.
    uint32_t loud = audio()->playEffect("a.wav", true, 1.0f, 0.0f, 3.0f);  // gain is clamped too
    EXPECT_FLOAT_EQ(audio()->getEffectOutputVolume(loud), 0.4f);
    audio()->stopEffect(after);
    EXPECT_EQ(audio()->getEffectOutputVolume(after), 0.0f);
}

// --- missing and refused clips -------------------------------------------------------------------

TEST_F(AudioTest, AMissingClipIsLoggedOnceAndPlaysAsSilence) {
    uint32_t a = audio()->playEffect("nowhere_to_be_found.mp3");
    uint32_t b = audio()->playEffect("nowhere_to_be_found.mp3");
    uint32_t looped = audio()->playEffect("nowhere_to_be_found.mp3", true);
    EXPECT_EQ(logsMentioning("nowhere_to_be_found.mp3").size(), 1u);
    // Each of the three plays is traced by file name although the message in the log appears once.
    EXPECT_EQ(effectFiles(), (std::vector<std::string>(3, "nowhere_to_be_found.mp3")));
    EXPECT_LT(a, b);
    EXPECT_FALSE(audio()->isEffectPlaying(a));
    EXPECT_EQ(audio()->getClipLength("nowhere_to_be_found.mp3"), 0.0);
    frames(120);
    EXPECT_TRUE(audio()->isEffectPlaying(looped));  // silence, looped until stopped
    // A clip that turns up later is found.
    writeFile("nowhere_to_be_found.mp3", wav(0.5));
    // The failed lookup must not be remembered as a length of 0. The file holds WAV bytes under an
    // .mp3 name, so the length also has to come from the content and not from the extension.
    EXPECT_NEAR(audio()->getClipLength("nowhere_to_be_found.mp3"), 0.5, 1e-6);
}

TEST_F(AudioTest, NamesThatLeaveTheAssetFolderAreRefused) {
    // A real clip beside the asset folder, which the names below would reach.
    std::filesystem::path outside = _assets.parent_path() / (_assets.filename().string() + "-outside.wav");
    // The file really exists and is half a second long, so a length of 0.0 in the loop shows a
    // refusal and not just a missing file.
    std::ofstream(outside, std::ios::binary) << wav(0.5);
    // The folder has to exist for "sub/../" to resolve on disk; otherwise that name could fail for
    // the wrong reason.
    std::filesystem::create_directories(_assets / "sub");
    const std::string up = "../" + outside.filename().string();
    const std::string names[] = {up, "sub/../" + up, "..\\" + outside.filename().string(), outside.string(), ""};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        clearEvents();
        EXPECT_EQ(audio()->getClipLength(name), 0.0);
        uint32_t id = audio()->playEffect(name);
        EXPECT_NE(id, 0u);
        EXPECT_FALSE(audio()->isEffectPlaying(id));
        // A refused name is still traced as an effect and still gets an id, just like a missing
        // clip.
        ASSERT_EQ(events("effect").size(), 1u);
        auto refused = logsMentioning("refusing");
        ASSERT_LE(refused.size(), 1u);  // once per name in the whole run
    }
    // The clip lies beside the asset folder, not in it, so it is removed here by hand.
    std::filesystem::remove(outside);
    // Sub-folders inside the asset folder are fine, as is a name with dots in it.
    writeFile("sub/..ok..wav", wav(0.25));
    EXPECT_NEAR(audio()->getClipLength("sub/..ok..wav"), 0.25, 1e-6);
}

// --- trace ---------------------------------------------------------------------------------------

TEST_F(AudioTest, EveryCallIsReportedWithTheRunnersFields) {
    writeFile("a.wav", wav(1.0));
    writeFile("bg.wav", wav(2.0));
    uint32_t id = audio()->playEffect("a.wav");
    audio()->playEffect("a.wav", true);
    audio()->stopEffect(id);
    audio()->stopAllEffects();
    audio()->playBackgroundMusic("bg.wav");
    audio()->playBackgroundMusic("bg.wav", false);
    audio()->stopBackgroundMusic();
    // 0.25 and 0.75 are exact in binary, so the traced values compare equal without a tolerance.
    audio()->setEffectsVolume(0.25f);
    audio()->setBackgroundMusicVolume(0.75f);
    std::vector<std::pair<std::string, Json>> expected = {
        {"effect", {{"id", 1}, {"file", "a.wav"}, {"loop", false}}},
        {"effect", {{"id", 2}, {"file", "a.wav"}, {"loop", true}}},
        {"effect_stop", {{"id", 1}}},
        {"effects_stop_all", Json::object()},
        {"music", {{"file", "bg.wav"}, {"loop", true}}},
        {"music", {{"file", "bg.wav"}, {"loop", false}}},
        {"music_stop", Json::object()},
        {"volume", {{"kind", "effects"}, {"value", 0.25}}},
        {"volume", {{"kind", "music"}, {"value", 0.75}}},
    };
    // Checked first and fatally, so the loop below cannot index past the recorded events. The
    // exact count also shows that replacing the music adds no music_stop of its own.
    ASSERT_EQ(_events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(_events[i].ev, expected[i].first);
        EXPECT_EQ(_events[i].fields, expected[i].second);
    }
}

// --- music ---------------------------------------------------------------------------------------

TEST_F(AudioTest, MusicPlaysLoopedOrToItsEndAndStops) {
    writeFile("bg.wav", wav(0.5));
    audio()->playBackgroundMusic("bg.wav");
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "bg.wav");
    // Five seconds, ten passes of the half-second clip.
    frames(300);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());  // looped by default

    audio()->playBackgroundMusic("bg.wav", false);  // replaces the looping one
    // The clip is 30 frames long, so 29 frames must leave it playing and 31 must not: the end is
    // pinned to within a frame on either side.
    frames(29);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    frames(2);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    audio()->playBackgroundMusic("bg.wav");
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "");

    audio()->playBackgroundMusic("music_missing.mp3");  // silence, looped: it "plays"
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(logsMentioning("music_missing.mp3").size(), 1u);
    EXPECT_EQ(events("music").size(), 4u);
    // Four starts but one stop: neither replacing the music nor letting it run out is reported as
    // music_stop.
    EXPECT_EQ(events("music_stop").size(), 1u);
}

// --- the SDL_mixer backend, on SDL's dummy driver ------------------------------------------------

class DeviceAudioTest : public AudioTest {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (driver) _savedDriver = driver;
        _hadDriver = driver != nullptr;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card in tests
        AudioTest::SetUp();
        // The device is turned on last: SDL picks its driver when audio is opened, so the variable
        // must already be set by then.
        AudioEngine::useDevice(true);
    }
    void TearDown() override {
        AudioTest::TearDown();
        // Turned off for the fixtures that follow, and before the driver variable is put back.
        AudioEngine::useDevice(false);
        // A variable that was never set has to be unset again; setting it to an empty string would
        // not be the same state.
        if (_hadDriver)
            ::setenv("SDL_AUDIODRIVER", _savedDriver.c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    std::string _savedDriver;
    bool _hadDriver = false;
};

// Lengths of the chunks the mixer's busy channels play, in channel order.
std::vector<Uint32> busyChunkBytes() {
    std::vector<Uint32> out;
    // Passing -1 to Mix_AllocateChannels returns the number of channels without changing it.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch)) out.push_back(Mix_GetChunk(ch)->alen);
    return out;
}

TEST_F(DeviceAudioTest, EffectsSoundOnTheMixerWithTheirVolumeAndPitch) {
    ASSERT_TRUE(audio()->isUsingDevice());
    writeFile("a.wav", wav(0.5));
    uint32_t id = audio()->playEffect("a.wav", true, 1.0f, -0.5f, 0.5f);
    uint32_t pitched = audio()->playEffect("a.wav", true, 1.5f);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(audio()->isEffectPlaying(pitched));
    // The pitched one plays a copy resampled to 1/1.5 of the length.
    auto bytes = busyChunkBytes();
    ASSERT_EQ(bytes.size(), 2u);
    // Assumes that the first effect got the lower channel, since busyChunkBytes lists them in
    // channel order.
    EXPECT_NEAR(double(bytes[1]) / bytes[0], 1 / 1.5, 0.001);
    // The channel's own volume, read back from the mixer (1/128 steps).
    EXPECT_NEAR(audio()->getEffectOutputVolume(id), 0.5f, 1.0f / 128);
    audio()->setEffectsVolume(0.5f);
    EXPECT_NEAR(audio()->getEffectOutputVolume(id), 0.25f, 1.0f / 128);
    // This effect has the default gain, so its output equals the effects volume, while the other
    // gives 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(audio()->getEffectOutputVolume(pitched), 0.5f, 1.0f / 128);

    audio()->stopEffect(id);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(audio()->isEffectPlaying(pitched));
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(events("effect_stop").size(), 1u);
    audio()->stopAllEffects();
    EXPECT_FALSE(audio()->isEffectPlaying(pitched));
    EXPECT_EQ(Mix_Playing(-1), 0);

    uint32_t missing = audio()->playEffect("device_missing.wav");
    EXPECT_EQ(missing, pitched + 1);
    EXPECT_FALSE(audio()->isEffectPlaying(missing));
}

TEST_F(DeviceAudioTest, ManyEffectsAtOnceGetChannelsOfTheirOwn) {
    writeFile("a.wav", wav(0.5));
    std::vector<uint32_t> ids;
    // More than the 8 channels SDL_mixer starts with, so the player has to obtain more and must
    // not drop or replace effects.
    for (int i = 0; i < 40; ++i) ids.push_back(audio()->playEffect("a.wav", true));
    EXPECT_EQ(audio()->getPlayingEffects(), ids);
    EXPECT_EQ(Mix_Playing(-1), 40);
    audio()->stopEffect(ids[3]);
    uint32_t next = audio()->playEffect("a.wav", true);  // may reuse the freed channel
    // Even if the new sound took over the freed channel, the old id must not report it as its own.
    EXPECT_FALSE(audio()->isEffectPlaying(ids[3]));
    EXPECT_TRUE(audio()->isEffectPlaying(next));
    EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(DeviceAudioTest, AFinishedEffectDoesNotOwnTheNextSoundOnItsChannel) {
    writeFile("blip.wav", wav(0.02));
    writeFile("a.wav", wav(0.5));
    uint32_t blip = audio()->playEffect("blip.wav");
    // The dummy device plays in real time; wait (bounded) for the blip to be over.
    for (int i = 0; i < 200 && Mix_Playing(-1) > 0; ++i) SDL_Delay(10);
    ASSERT_EQ(Mix_Playing(-1), 0);
    uint32_t next = audio()->playEffect("a.wav", true);  // takes the same channel
    EXPECT_FALSE(audio()->isEffectPlaying(blip));
    EXPECT_TRUE(audio()->isEffectPlaying(next));
    clearEvents();
    // Stopping the finished effect must not halt the channel, which by now carries another
    // effect's sound.
    audio()->stopEffect(blip);
    EXPECT_TRUE(events("effect_stop").empty());
    EXPECT_TRUE(audio()->isEffectPlaying(next));
}

TEST_F(DeviceAudioTest, MusicPlaysOnTheMixer) {
    writeFile("bg.wav", wav(1.0));
    // Set before any music is playing, so the level has to be applied when the music starts.
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->playBackgroundMusic("bg.wav");
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(Mix_PlayingMusic());
    // -1 reads the volume without changing it; half of the mixer's maximum of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(DeviceAudioTest, IdsCarryOnAcrossBackendsAndResetClosesTheDevice) {
    writeFile("a.wav", wav(0.5));
    EXPECT_EQ(audio()->playEffect("a.wav", true), 1u);
    // Switches the backend while effect 1 is looping. The effect and the id counter have to
    // outlive the device, hence ids 2 and 3 below.
    AudioEngine::useDevice(false);
    EXPECT_FALSE(audio()->isUsingDevice());
    EXPECT_TRUE(audio()->isEffectPlaying(1));  // goes on as silence
    EXPECT_EQ(audio()->playEffect("a.wav"), 2u);
    AudioEngine::useDevice(true);
    EXPECT_TRUE(audio()->isUsingDevice());
    EXPECT_EQ(audio()->playEffect("a.wav"), 3u);
    AudioEngine::reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(DeviceAudioTest, WithoutADeviceItRecordsAndSaysSoOnce) {
    // The fixture has already opened the dummy device; it must be closed before another driver
    // name can take effect.
    AudioEngine::reset();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    clearEvents();
    writeFile("a.wav", wav(0.5));
    AudioEngine::useDevice(true);
    EXPECT_FALSE(audio()->isUsingDevice());
    EXPECT_EQ(logsMentioning("sound device").size(), 1u);
    uint32_t id = audio()->playEffect("a.wav");
    // With no device the effect ends by frames stepped, as in the tests without a mixer: 0.5 s is
    // 30 frames.
    EXPECT_NEAR(framesUntilEnd(id), 30, 1);
    // A failed attempt to open the device must not leave SDL's audio subsystem running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace

// --- the device's mix, written to a file by SDL's disk driver ---------------------------------------

class DiskAudioTest : public AudioTest {
protected:
    void SetUp() override {
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
            const char* v = std::getenv(name);
            // An empty optional records that the variable was unset, as distinct from set to an
            // empty value, so that TearDown can restore either state.
            _saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        AudioTest::SetUp();
        // Built after the base SetUp, since the recording is written inside the asset folder.
        _out = _assets / "device.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", _out.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);  // 1 ms a 23 ms block: faster than real time
        // Comes after the three variables, which SDL reads when it opens the device.
        AudioEngine::useDevice(true);
    }
    void TearDown() override {
        AudioTest::TearDown();
        // Closes the device while the disk settings are still in place; the variables are restored
        // afterwards.
        AudioEngine::useDevice(false);
        for (auto& [name, v] : _saved) {
            if (v)
                ::setenv(name, v->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    // The names point to string literals, so they stay valid until TearDown; the values are
    // copies.
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
    std::filesystem::path _out;
};

TEST_F(DiskAudioTest, LoudEffectsTogetherAreLimitedNotClipped) {
    if (!audio()->isUsingDevice()) GTEST_SKIP() << "SDL has no disk audio driver here";
    // Three tones at 0.9 of full scale at once: 2.7 before the limiter.
    WavFormat loud;
    // 29500 / 32767 is about 0.9 of full scale. The three effects play the same clip, so their
    // peaks can add up to about 2.7.
    loud.amplitude = 29500;
    writeFile("loud.wav", wav(0.3, loud));
    for (int i = 0; i < 3; ++i) audio()->playEffect("loud.wav");
    // Waits at most 500 * 2 ms for the channels to fall idle, which is ample because the disk
    // driver runs faster than real time.
    for (int i = 0; i < 500 && Mix_Playing(-1) > 0; ++i) SDL_Delay(2);
    ASSERT_EQ(Mix_Playing(-1), 0);
    AudioEngine::useDevice(false);  // closes the device: the file is complete
    std::string raw = testing_support::readFile(_out);
    // A stereo float frame is 8 bytes, so a quarter of a second is 44100 * 8 / 4 = 88200 bytes.
    // This guards against passing on an empty or cut-off recording.
    ASSERT_GT(raw.size(), 44100u * 8 / 4) << "less than 0.25 s of sound";
    // The device mixes in floats, two channels.
    std::vector<float> mix(raw.size() / 4);
    // Copied into floats instead of casting the string's buffer, which would break the aliasing
    // rules.
    std::memcpy(mix.data(), raw.data(), mix.size() * 4);
    float peak = 0;
    for (float x : mix) peak = std::max(peak, std::fabs(x));
    // The two bounds work together: the upper one fails if the sum goes past the ceiling, the
    // lower one if the limiter meets it by muting the sound.
    EXPECT_LE(peak, audio::Limiter::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.8f * audio::Limiter::kCeiling) << "turned down, not silenced";
}
