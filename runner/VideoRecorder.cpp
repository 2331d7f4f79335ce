#include "VideoRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <eng/Log.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace runner {

namespace {

constexpr int kQuality = 20;       // x264's constant quality: visually clean for flat cartoon colours
constexpr int kThreads = 2;        // fixed, so the stream is the same on every machine
constexpr int kKeyInterval = 120;  // a key frame every 2 s: seeking stays quick
constexpr int64_t kSoundBitRate = 128000;
// The colour conversion gives the same bytes on every machine: exact arithmetic instead of
// the vector units' shortcuts. Bilinear is the filter the chroma is taken down with.
constexpr int kConversion = SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND;

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's and x264's own lines (x264's banner among them) come in pieces through one
// callback, possibly from the encoder's threads: each whole line becomes a quiet log line.
std::mutex g_avLogLock;
std::string g_avLine;
int g_avPrefix = 1;

void toEngineLog(void* avcl, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    char piece[1024];
    std::lock_guard<std::mutex> lock(g_avLogLock);
    av_log_format_line2(avcl, level, format, args, piece, sizeof piece, &g_avPrefix);
    g_avLine += piece;
    for (size_t end; (end = g_avLine.find('\n')) != std::string::npos;) {
        std::string line = g_avLine.substr(0, end);
        g_avLine.erase(0, end + 1);
        if (!line.empty()) eng::logQuiet("ffmpeg", "%s", line.c_str());
    }
}

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(toEngineLog); });
}

/// Whether a frame of fw x fh is the video's w x h with an odd column or row more.
bool cropsTo(int fw, int fh, int w, int h) { return (fw == w || fw == w + 1) && (fh == h || fh == h + 1); }

/// Converts `frame` into the planes of a w x h 4:2:0 picture: the frame's top-left w x h
/// pixels when it only has an odd column or row more, else the whole frame scaled. `scaler`
/// is kept between calls.
bool convertInto(SwsContext*& scaler, const eng::Renderer::FrameView& frame, int w, int h, uint8_t* const planes[],
                 const int strides[], std::string& error) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 4) {
        error = "no frame to record";
        return false;
    }
    bool crop = cropsTo(frame.width, frame.height, w, h);
    int sw = crop ? w : frame.width, sh = crop ? h : frame.height;
    scaler = sws_getCachedContext(scaler, sw, sh, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, kConversion, nullptr,
                                  nullptr, nullptr);
    if (!scaler) {
        error = "no colour converter for " + std::to_string(sw) + " x " + std::to_string(sh);
        return false;
    }
    const uint8_t* src[1] = {frame.pixels};
    const int stride[1] = {frame.stride};
    int rows = sws_scale(scaler, src, stride, 0, sh, planes, strides);
    if (rows != h) {
        error = "colour conversion failed" + (rows < 0 ? " (" + avError(rows) + ")" : std::string());
        return false;
    }
    return true;
}

}  // namespace

struct VideoRecorder::Impl {
    std::string path;
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* planar = nullptr;
    AVAudioFifo* pending = nullptr;  // planar sound waiting for a whole encoder frame
    AVFrame* picture = nullptr;
    AVFrame* block = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    int64_t videoPts = 0, soundPts = 0;
    long long soundIn = 0;
    bool headerWritten = false, finished = false, failed = false;
    std::string error;

    ~Impl() {
        // A recording that was never finished (the run stopped some other way) still gets
        // its index, unless it failed: then it has been removed already.
        if (headerWritten && !finished && !failed) av_write_trailer(out);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        sws_freeContext(scaler);
        swr_free(&planar);
        if (pending) av_audio_fifo_free(pending);
        av_frame_free(&picture);
        av_frame_free(&block);
        av_packet_free(&packet);
        closeFile();
        if (out) avformat_free_context(out);
    }

    void closeFile() {
        if (out && out->pb) avio_closep(&out->pb);
    }

    bool fail(const std::string& what, int code) {
        if (failed) return false;  // the first failure is the one that counts
        error = what + (code < 0 ? " (" + avError(code) + ")" : "");
        return false;
    }

    /// A failure once the file was begun: the file cannot be played (no index), so it is
    /// closed and removed, and the error says so.
    bool abandon(const std::string& what, int code) {
        if (failed) return false;
        fail(what, code);
        failed = true;
        closeFile();
        if (std::remove(path.c_str()) == 0)
            error += "; the unfinished " + path + " was removed";
        else
            error += "; the unfinished " + path + " could not be removed";
        return false;
    }

    /// Sends a frame (null: the end) and writes every packet the encoder hands back.
    bool encode(AVCodecContext* enc, AVStream* stream, AVFrame* frame) {
        int rc = avcodec_send_frame(enc, frame);
        if (rc < 0) return abandon("encoding failed", rc);
        for (;;) {
            rc = avcodec_receive_packet(enc, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return abandon("encoding failed", rc);
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(out, packet);            // takes the packet's data
            if (rc >= 0 && out->pb->error < 0) rc = out->pb->error;  // a buffered write that failed
            if (rc < 0) return abandon("writing " + path + " failed", rc);
        }
    }

    /// Encodes whole sound frames from what is pending; at the end also the last part.
    bool drainSound(bool atEnd) {
        const int size = sound->frame_size > 0 ? sound->frame_size : 1024;
        while (av_audio_fifo_size(pending) >= size || (atEnd && av_audio_fifo_size(pending) > 0)) {
            int n = std::min(size, av_audio_fifo_size(pending));
            int rc = av_frame_make_writable(block);
            if (rc < 0) return abandon("sound buffer", rc);
            if (n < size && !(sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                // The encoder takes only whole frames: the end is filled with silence.
                for (int c = 0; c < 2; ++c) std::fill_n(reinterpret_cast<float*>(block->data[c]) + n, size - n, 0.0f);
                block->nb_samples = size;
            } else {
                block->nb_samples = n;
            }
            if (av_audio_fifo_read(pending, reinterpret_cast<void**>(block->data), n) != n)
                return abandon("sound buffer", -1);
            block->pts = soundPts;
            soundPts += block->nb_samples;
            if (!encode(sound, soundStream, block)) return false;
        }
        return true;
    }
};

VideoRecorder::VideoRecorder() : _impl(std::make_unique<Impl>()) {}
VideoRecorder::~VideoRecorder() = default;

const std::string& VideoRecorder::error() const { return _impl->error; }
long long VideoRecorder::frames() const { return _impl->videoPts; }
long long VideoRecorder::soundFrames() const { return _impl->soundIn; }

std::unique_ptr<VideoRecorder> VideoRecorder::open(const std::string& path, int width, int height, std::string& error) {
    routeFfmpegLog();
    std::unique_ptr<VideoRecorder> rec(new VideoRecorder());
    Impl& m = *rec->_impl;
    m.path = path;
    auto failed = [&](const std::string& what, int code) {
        m.fail(what, code);
        error = m.error;
        return nullptr;
    };
    // 4:2:0 colour needs even sides: an odd last column or row is left out.
    m.width = std::max(2, width & ~1);
    m.height = std::max(2, height & ~1);

    int rc = avformat_alloc_output_context2(&m.out, nullptr, "mp4", path.c_str());
    if (rc < 0 || !m.out) return failed("no MP4 writer", rc);
    m.out->flags |= AVFMT_FLAG_BITEXACT;

    // --- video: H.264 -----------------------------------------------------------------------
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) return failed("no H.264 encoder in this FFmpeg", 0);
    m.video = avcodec_alloc_context3(h264);
    if (!m.video) return failed("out of memory for the H.264 encoder", 0);
    m.video->width = m.width;
    m.video->height = m.height;
    m.video->time_base = AVRational{1, kFramesPerSecond};
    m.video->framerate = AVRational{kFramesPerSecond, 1};
    m.video->pix_fmt = AV_PIX_FMT_YUV420P;
    m.video->gop_size = kKeyInterval;
    m.video->thread_count = kThreads;
    m.video->colorspace = AVCOL_SPC_SMPTE170M;
    m.video->color_primaries = AVCOL_PRI_SMPTE170M;
    m.video->color_trc = AVCOL_TRC_SMPTE170M;
    m.video->color_range = AVCOL_RANGE_MPEG;
    m.video->flags |= AV_CODEC_FLAG_BITEXACT;
    if (m.out->oformat->flags & AVFMT_GLOBALHEADER) m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Another H.264 encoder than libx264 may lack these: the video is still made, with that
    // encoder's own settings, and the warning says which one did not hold.
    if ((rc = av_opt_set(m.video->priv_data, "preset", "veryfast", 0)) < 0)
        eng::logWarning("video", "the H.264 encoder %s has no preset \"veryfast\" (%s); it encodes at its own speed",
                        h264->name, avError(rc).c_str());
    if ((rc = av_opt_set_int(m.video->priv_data, "crf", kQuality, 0)) < 0)
        eng::logWarning("video", "the H.264 encoder %s has no constant quality %d (%s); it encodes at its own quality",
                        h264->name, kQuality, avError(rc).c_str());
    if ((rc = avcodec_open2(m.video, h264, nullptr)) < 0) return failed("cannot open the H.264 encoder", rc);
    m.videoStream = avformat_new_stream(m.out, nullptr);
    if (!m.videoStream) return failed("no video stream", 0);
    m.videoStream->time_base = m.video->time_base;
    m.videoStream->avg_frame_rate = m.video->framerate;
    if ((rc = avcodec_parameters_from_context(m.videoStream->codecpar, m.video)) < 0)
        return failed("no video stream parameters", rc);

    // --- sound: AAC -------------------------------------------------------------------------
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return failed("no AAC encoder in this FFmpeg", 0);
    m.sound = avcodec_alloc_context3(aac);
    if (!m.sound) return failed("out of memory for the AAC encoder", 0);
    m.sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m.sound->sample_rate = kSampleRate;
    av_channel_layout_default(&m.sound->ch_layout, 2);
    m.sound->bit_rate = kSoundBitRate;
    m.sound->time_base = AVRational{1, kSampleRate};
    m.sound->flags |= AV_CODEC_FLAG_BITEXACT;
    if (m.out->oformat->flags & AVFMT_GLOBALHEADER) m.sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(m.sound, aac, nullptr)) < 0) return failed("cannot open the AAC encoder", rc);
    m.soundStream = avformat_new_stream(m.out, nullptr);
    if (!m.soundStream) return failed("no sound stream", 0);
    m.soundStream->time_base = m.sound->time_base;
    if ((rc = avcodec_parameters_from_context(m.soundStream->codecpar, m.sound)) < 0)
        return failed("no sound stream parameters", rc);

    // --- converters and buffers ------------------------------------------------------------------
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    rc = swr_alloc_set_opts2(&m.planar, &stereo, AV_SAMPLE_FMT_FLTP, kSampleRate, &stereo, AV_SAMPLE_FMT_FLT,
                             kSampleRate, 0, nullptr);
    if (rc < 0 || (rc = swr_init(m.planar)) < 0) return failed("no sound converter", rc);
    m.pending = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
    m.picture = av_frame_alloc();
    m.block = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (!m.pending || !m.picture || !m.block || !m.packet) return failed("out of memory", 0);
    m.picture->format = AV_PIX_FMT_YUV420P;
    m.picture->width = m.width;
    m.picture->height = m.height;
    if ((rc = av_frame_get_buffer(m.picture, 0)) < 0) return failed("no picture buffer", rc);
    m.block->format = AV_SAMPLE_FMT_FLTP;
    m.block->sample_rate = kSampleRate;
    if ((rc = av_channel_layout_copy(&m.block->ch_layout, &stereo)) < 0) return failed("no sound layout", rc);
    m.block->nb_samples = m.sound->frame_size > 0 ? m.sound->frame_size : 1024;
    if ((rc = av_frame_get_buffer(m.block, 0)) < 0) return failed("no sound buffer", rc);

    if ((rc = avio_open(&m.out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return failed("cannot write " + path, rc);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(m.out, &options);
    av_dict_free(&options);
    if (rc < 0) {
        m.abandon("cannot write " + path, rc);
        error = m.error;
        return nullptr;
    }
    m.headerWritten = true;
    return rec;
}

bool VideoRecorder::convertFrame(const eng::Renderer::FrameView& frame, int width, int height,
                                 std::vector<uint8_t>& planes) {
    if (width <= 0 || height <= 0 || (width | height) & 1) return false;
    routeFfmpegLog();
    const size_t luma = size_t(width) * size_t(height), chroma = luma / 4;
    planes.assign(luma + 2 * chroma, 0);
    uint8_t* dst[3] = {planes.data(), planes.data() + luma, planes.data() + luma + chroma};
    const int strides[3] = {width, width / 2, width / 2};
    SwsContext* scaler = nullptr;
    std::string error;
    bool ok = convertInto(scaler, frame, width, height, dst, strides, error);
    sws_freeContext(scaler);
    return ok;
}

bool VideoRecorder::addFrame(const eng::Renderer::FrameView& frame) {
    Impl& m = *_impl;
    if (m.failed) return false;
    if (m.finished) return m.fail("the video is finished", 0);
    int rc = av_frame_make_writable(m.picture);  // the encoder may still hold the last one
    if (rc < 0) return m.abandon("picture buffer", rc);
    std::string error;
    if (!convertInto(m.scaler, frame, m.width, m.height, m.picture->data, m.picture->linesize, error))
        return m.abandon(error, 0);
    m.picture->pts = m.videoPts++;
    return m.encode(m.video, m.videoStream, m.picture);
}

bool VideoRecorder::addSound(const float* stereo, size_t frames) {
    Impl& m = *_impl;
    if (m.failed) return false;
    if (m.finished) return m.fail("the video is finished", 0);
    if (frames == 0) return true;
    uint8_t* planes[2] = {nullptr, nullptr};
    if (av_samples_alloc(planes, nullptr, 2, int(frames), AV_SAMPLE_FMT_FLTP, 0) < 0)
        return m.abandon("out of memory", 0);
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(stereo)};
    int n = swr_convert(m.planar, planes, int(frames), in, int(frames));
    bool ok = n >= 0 && av_audio_fifo_write(m.pending, reinterpret_cast<void**>(planes), n) == n;
    av_freep(&planes[0]);
    if (!ok) return m.abandon("sound conversion failed", n);
    m.soundIn += n;
    return m.drainSound(false);
}

bool VideoRecorder::finish() {
    Impl& m = *_impl;
    if (m.finished || m.failed) return m.error.empty();
    bool ok =
        m.drainSound(true) && m.encode(m.sound, m.soundStream, nullptr) && m.encode(m.video, m.videoStream, nullptr);
    if (!ok) return false;  // abandoned: the file is gone
    m.finished = true;
    // The index is written last, and moved to the front (the whole file is rewritten).
    int rc = av_write_trailer(m.out);
    if (rc >= 0 && m.out->pb->error < 0) rc = m.out->pb->error;
    if (rc < 0) return m.abandon("writing the index of " + m.path + " failed", rc);
    rc = avio_closep(&m.out->pb);
    if (rc < 0) return m.abandon("writing " + m.path + " failed", rc);
    return true;
}

}  // namespace runner
