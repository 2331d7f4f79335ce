// --video: a headless run recorded as an MP4 file and read back with FFmpeg's own tools
// (ffprobe, ffmpeg): its frames and length are the run's, its frames at the screenshot
// moments are the screenshots, every clip of the trace sounds at its trace time, and the
// same seed and script make the same file. The colour conversion is the same with and
// without the processor's vector units and crops an odd window instead of rescaling it; a
// recording that cannot be written whole leaves no file; the encoders say nothing on
// standard error.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "VideoRecorder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;

// The title screen with its toys' sounds, then the world map with its greeting.
const char* kScenario = R"(wait 1
tap 392 268
tap 541 336
wait 1
screenshot title.png
tap 857 110
wait 0.5
tap 516 162
wait 4
screenshot map.png
wait 0.5
)";

std::string shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

bool haveFfmpeg() { return !shell("command -v ffprobe && command -v ffmpeg").empty(); }

/// A clip or a video's sound decoded to mono floats at the track's rate.
std::vector<float> decodeMono(const fs::path& file) {
    std::string raw = shell("ffmpeg -v error -i '" + file.string() + "' -vn -ac 1 -ar " + std::to_string(kRate) +
                            " -f f32le - 2>/dev/null");
    std::vector<float> s(raw.size() / 4);
    std::memcpy(s.data(), raw.data(), s.size() * 4);
    return s;
}

/// One decoded frame of the video as RGB bytes.
std::vector<uint8_t> videoFrame(const fs::path& video, long index, int w, int h) {
    std::string raw = shell("ffmpeg -v error -i '" + video.string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
                            ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    if (raw.size() != size_t(w) * size_t(h) * 3) return {};
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::vector<uint8_t> pngRgb(const fs::path& file, int& w, int& h) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    w = s->w, h = s->h;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(w) * 3, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    size_t(w) * 3);
    SDL_FreeSurface(s);
    return out;
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveFfmpeg()) GTEST_SKIP() << "ffprobe and ffmpeg are needed to read the video back";
        _dir = fs::temp_directory_path() / ("tilko-video-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        std::ofstream(_dir / "scenario.txt") << kScenario;
    }
    void TearDown() override {
        if (!_dir.empty()) fs::remove_all(_dir);
    }
    /// Plays the scenario with --video (and `options`) into NAME/NAME.mp4, after the shell
    /// commands `before`; standard error goes to NAME.err. Returns the exit status.
    int record(const std::string& name, const std::string& options = "", const std::string& before = "",
               const std::string& scenario = "scenario.txt") {
        std::string command = before + " SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + TILKO_BINARY +
                              "' --headless --seed 7 --script '" + (_dir / scenario).string() + "' --trace '" +
                              (_dir / (name + ".jsonl")).string() + "' --screenshots '" + (_dir / name).string() +
                              "' --video '" + (_dir / name / (name + ".mp4")).string() + "' " + options + " 2>'" +
                              (_dir / (name + ".err")).string() + "'";
        int status = std::system(("(" + command + ")").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string errors(const std::string& name) {
        std::ifstream in(_dir / (name + ".err"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<Json> trace(const std::string& name) {
        std::vector<Json> events;
        std::ifstream in(_dir / (name + ".jsonl"));
        for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line));
        return events;
    }
    fs::path _dir;
};

}  // namespace

TEST_F(VideoTest, TheVideoIsTheRunFrameByFrameWithItsSound) {
    ASSERT_EQ(record("a"), 0);
    fs::path video = _dir / "a" / "a.mp4";
    ASSERT_TRUE(fs::exists(video));
    // The scenario lasts 1 + 1/60 + 1/60 + 1 + 1/60 + 0.5 + 1/60 + 4 + 0.5 s = 424 frames.
    const long frames = 60 + 1 + 1 + 60 + 1 + 30 + 1 + 240 + 30;
    std::string probe = shell(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels "
        "-show_entries format=duration -of json '" +
        video.string() + "'");
    Json info = Json::parse(probe);
    ASSERT_EQ(info["streams"].size(), 2u);
    const Json& v = info["streams"][0];
    const Json& a = info["streams"][1];
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["width"], 1024);
    EXPECT_EQ(v["height"], 768);
    EXPECT_EQ(v["r_frame_rate"], "60/1");
    EXPECT_EQ(std::stol(v["nb_read_frames"].get<std::string>()), frames);
    EXPECT_EQ(a["codec_name"], "aac");
    EXPECT_EQ(a["sample_rate"], std::to_string(kRate));
    EXPECT_EQ(a["channels"], 2);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), frames / 60.0, 1.0 / 60.0 + 0.03);

    // A screenshot taken before frame n of the run shows what frame n - 1 drew: the video's
    // frame n - 1 is that picture, up to the video's compression.
    std::vector<Json> events = trace("a");
    int shots = 0;
    for (const Json& e : events) {
        if (e["ev"] != "screenshot") continue;
        ++shots;
        int w = 0, h = 0;
        std::vector<uint8_t> shot = pngRgb(_dir / "a" / e["file"].get<std::string>(), w, h);
        long index = e["frame"].get<long>() - 1;
        ASSERT_EQ(w, 1024);
        double same = 0, next = 0;
        for (long k : {index, index + 1}) {
            std::vector<uint8_t> f = videoFrame(video, k, w, h);
            ASSERT_EQ(f.size(), shot.size()) << k;
            double sum = 0;
            for (size_t i = 0; i < f.size(); ++i) sum += std::abs(int(f[i]) - int(shot[i]));
            (k == index ? same : next) = sum / double(f.size());
        }
        SCOPED_TRACE(e["file"].get<std::string>());
        EXPECT_LT(same, 3.0);   // on average within 3 levels of 255
        EXPECT_LT(same, next);  // and closer than the frame after it
    }
    EXPECT_EQ(shots, 2);

    // Every clip the trace plays is in the sound at its trace time: the clip's first 50 ms
    // of sound, matched against the track five frames either side of where it should be,
    // match best within one video frame of it (the music and other clips play under it).
    std::vector<float> track = decodeMono(video);
    ASSERT_NEAR(double(track.size()), frames * double(kFrameSamples), 2048.0);
    // The mix is limited before it is encoded: no sample of either side reaches full scale.
    std::string stereo = shell("ffmpeg -v error -i '" + video.string() + "' -vn -f f32le - 2>/dev/null");
    ASSERT_FALSE(stereo.empty());
    float peak = 0;
    for (size_t i = 0; i + 4 <= stereo.size(); i += 4) {
        float x;
        std::memcpy(&x, stereo.data() + i, 4);
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LT(peak, 1.0f);
    std::map<std::string, std::vector<float>> clips;
    int checked = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        if (e["ev"] != "effect" && e["ev"] != "music") continue;
        std::string file = e["file"];
        double t = e["t"].get<double>();
        // Clips that start together (a scene's music with its first effects, the same clip
        // twice) sound as one onset, and a match cannot tell them apart: each is checked
        // where it starts alone.
        bool together = false;
        for (const Json& o : events)
            if (&o != &e && (o["ev"] == "effect" || o["ev"] == "music") && std::fabs(o["t"].get<double>() - t) < 0.1)
                together = true;
        if (together) continue;
        if (!clips.count(file)) clips[file] = decodeMono(fs::path(TILKO_DEFAULT_ASSETS) / file);
        const std::vector<float>& clip = clips[file];
        size_t lead = 0;
        while (lead < clip.size() && std::fabs(clip[lead]) < 0.02f) ++lead;
        const size_t len = 2205;
        if (lead + len > clip.size()) continue;  // a silent or very short clip shows no onset
        long expected = long(std::lround(t * kRate)) + long(lead);
        const long reach = kFrameSamples * 5;  // searched five frames either side
        if (expected - reach < 0 || expected + reach + long(len) > long(track.size())) continue;
        double bestScore = -2, tmplEnergy = 0;
        long best = 0;
        for (size_t k = 0; k < len; ++k) tmplEnergy += double(clip[lead + k]) * clip[lead + k];
        for (long lag = -reach; lag <= reach; ++lag) {
            double dot = 0, energy = 0;
            for (size_t k = 0; k < len; ++k) {
                double x = track[size_t(expected + lag) + k];
                dot += x * clip[lead + k];
                energy += x * x;
            }
            double score = energy > 0 ? dot / std::sqrt(energy * tmplEnergy) : 0;
            if (score > bestScore) bestScore = score, best = lag;
        }
        SCOPED_TRACE(file + " at " + std::to_string(t));
        EXPECT_LE(std::abs(best), kFrameSamples);
        EXPECT_GT(bestScore, 0.1);  // it is there, under what else sounds
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST_F(VideoTest, TheSameSeedAndScriptMakeTheSameVideo) {
    ASSERT_EQ(record("a"), 0);
    ASSERT_EQ(record("b"), 0);
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string a = bytes(_dir / "a" / "a.mp4"), b = bytes(_dir / "b" / "b.mp4");
    EXPECT_GT(a.size(), 10000u);
    EXPECT_TRUE(a == b) << "the two files differ";
}

TEST_F(VideoTest, AVideoThatCannotBeWrittenIsRefusedBeforeTheRun) {
    std::ofstream(_dir / "blocker") << "a file where a folder would be";
    std::string command = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '") + TILKO_BINARY +
                          "' --headless --seconds 1 --video '" + (_dir / "blocker" / "v.mp4").string() + "' 2>&1";
    std::string out = shell(command + "; echo status $?");
    EXPECT_NE(out.find("--video: cannot write"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

namespace {

/// A frame of w x h opaque B, G, R, A pixels, each its own colour, so that any rescaling or
/// shift shows.
std::vector<uint8_t> busyFrame(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    uint32_t x = 12345;
    for (size_t i = 0; i < px.size(); i += 4) {
        x = x * 1664525u + 1013904223u;
        px[i] = uint8_t(x >> 24), px[i + 1] = uint8_t(x >> 16), px[i + 2] = uint8_t(x >> 8), px[i + 3] = 255;
    }
    return px;
}

eng::Renderer::FrameView viewOf(const std::vector<uint8_t>& px, int w, int h, int stride) {
    return eng::Renderer::FrameView{px.data(), w, h, stride};
}

double meanDifference(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(n);
}

}  // namespace

TEST(VideoConversionTest, AFrameGivesTheSameBytesWithAndWithoutTheProcessorsVectorUnits) {
    std::vector<uint8_t> frame = busyFrame(1024, 768);
    std::vector<uint8_t> vectors, plain;
    av_force_cpu_flags(-1);  // what the processor has
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(frame, 1024, 768, 4096), 1024, 768, vectors));
    av_force_cpu_flags(0);  // plain C
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(frame, 1024, 768, 4096), 1024, 768, plain));
    av_force_cpu_flags(-1);
    ASSERT_EQ(vectors.size(), size_t(1024 * 768 * 3 / 2));
    EXPECT_TRUE(vectors == plain) << "the conversion depends on the processor";
}

TEST(VideoConversionTest, AnOddColumnAndRowAreCroppedNotRescaled) {
    // 101 x 77 becomes 100 x 76: exactly the picture of its top-left 100 x 76 pixels.
    std::vector<uint8_t> frame = busyFrame(101, 77);
    std::vector<uint8_t> cropped, inner, scaled;
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(frame, 101, 77, 101 * 4), 100, 76, cropped));
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(frame, 100, 76, 101 * 4), 100, 76, inner));
    EXPECT_TRUE(cropped == inner) << "the odd column and row were not simply left out";
    // A frame of quite another size is scaled to the video's.
    std::vector<uint8_t> big = busyFrame(300, 200);
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(big, 300, 200, 1200), 100, 76, scaled));
    EXPECT_EQ(scaled.size(), inner.size());
    EXPECT_FALSE(runner::VideoRecorder::convertFrame(viewOf(frame, 101, 77, 101 * 4), 101, 77, scaled))
        << "4:2:0 takes even sides only";
}

TEST_F(VideoTest, AnOddWindowIsRecordedAsItsEvenCrop) {
    // The video's frame at the screenshot is the screenshot's top-left 100 x 76, converted
    // the recorder's way, up to what H.264 does to it; rescaling the whole 101 x 77 instead
    // would be farther from it.
    std::ofstream(_dir / "odd.txt") << "wait 2\nscreenshot odd.png\nwait 0.2\n";
    ASSERT_EQ(record("odd", "--window 101x77", "", "odd.txt"), 0) << errors("odd");
    fs::path video = _dir / "odd" / "odd.mp4";
    Json info =
        Json::parse(shell("ffprobe -v error -show_entries stream=width,height -of json '" + video.string() + "'"));
    ASSERT_FALSE(info["streams"].empty());
    EXPECT_EQ(info["streams"][0]["width"], 100);
    EXPECT_EQ(info["streams"][0]["height"], 76);

    long index = -1;
    for (const Json& e : trace("odd"))
        if (e["ev"] == "screenshot") index = e["frame"].get<long>() - 1;
    ASSERT_GE(index, 0);
    SDL_Surface* loaded = IMG_Load((_dir / "odd" / "odd.png").c_str());
    ASSERT_TRUE(loaded);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 101);
    ASSERT_EQ(shot->h, 77);
    std::vector<uint8_t> pixels(size_t(101) * 77 * 4);
    for (int y = 0; y < 77; ++y)
        std::memcpy(pixels.data() + size_t(y) * 404, static_cast<uint8_t*>(shot->pixels) + y * shot->pitch, 404);
    SDL_FreeSurface(shot);
    std::vector<uint8_t> crop;
    ASSERT_TRUE(runner::VideoRecorder::convertFrame(viewOf(pixels, 101, 77, 404), 100, 76, crop));
    // What the recorder did before: the whole frame rescaled to the even size.
    std::vector<uint8_t> rescaled(crop.size());
    SwsContext* sws =
        sws_getContext(101, 77, AV_PIX_FMT_BGRA, 100, 76, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    ASSERT_TRUE(sws);
    const uint8_t* src[1] = {pixels.data()};
    const int srcStride[1] = {404};
    uint8_t* dst[3] = {rescaled.data(), rescaled.data() + 7600, rescaled.data() + 7600 + 1900};
    const int dstStride[3] = {100, 50, 50};
    sws_scale(sws, src, srcStride, 0, 77, dst, dstStride);
    sws_freeContext(sws);

    std::string raw = shell("ffmpeg -v error -i '" + video.string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
                            ")' -frames:v 1 -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
    ASSERT_EQ(raw.size(), crop.size());
    const auto* decoded = reinterpret_cast<const uint8_t*>(raw.data());
    double toCrop = meanDifference(decoded, crop.data(), 7600),
           toRescaled = meanDifference(decoded, rescaled.data(), 7600);
    // Measured: 1.6 levels from the crop (H.264 at quality 20 on a small, busy frame), 6.2
    // from the rescaled frame.
    EXPECT_LT(toCrop, 2.5) << "brightness levels on average; rescaled: " << toRescaled;
    EXPECT_LT(toCrop * 2, toRescaled);
}

TEST_F(VideoTest, ARecordingPastAFileSizeLimitLeavesNoFileAndSaysWhy) {
    // The MP4 writer writes the frames in chunks of a quarter megabyte, then the index, and
    // last moves the index to the front: 12 s of the title screen pass a 100 KB limit while
    // recording, 3 s (about 150 KB) only when the index is written.
    const struct {
        const char* name;
        const char* script;
        int kilobytes;
        const char* what;  // what failed
    } cases[] = {
        {"while recording", "wait 12\n", 100, "writing "},
        {"while writing the index", "wait 3\n", 40, "writing the index of "},
    };
    const std::string file = (_dir / "limited" / "limited.mp4").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(_dir / "limited.txt") << c.script;
        int status = record("limited", "", "ulimit -f " + std::to_string(c.kilobytes) + ";", "limited.txt");
        std::string said = errors("limited");
        EXPECT_EQ(status, 1) << said;
        EXPECT_NE(said.find("--video: " + std::string(c.what) + file + " failed (File too large); the unfinished " +
                            file + " was removed"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(_dir / "limited" / "limited.mp4"));
    }
}

TEST_F(VideoTest, TheEncodersSayNothingOnStandardError) {
    ASSERT_EQ(record("quiet"), 0);
    std::istringstream lines(errors("quiet"));
    int checked = 0;
    for (std::string line; std::getline(lines, line); ++checked) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("x264"), std::string::npos);
        EXPECT_EQ(line.find("ffmpeg"), std::string::npos);
        EXPECT_EQ(line.find("Lavf"), std::string::npos);
        EXPECT_NE(line.rfind("[", 0), 0u) << "a library's tagged line";
    }
    EXPECT_GT(checked, 0);  // the run's own lines are there
}

TEST_F(VideoTest, StandardOutputIsRefusedAsTheVideo) {
    std::string out = shell("cd '" + _dir.string() + "' && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" +
                            TILKO_BINARY + "' --headless --seconds 1 --video - 2>&1; echo status $?");
    EXPECT_NE(out.find("--video: '-' (standard output) cannot take an MP4 file"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(_dir / "-"));
}
