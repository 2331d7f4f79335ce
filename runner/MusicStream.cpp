/*
 * Decodes a sound file held in memory into interleaved stereo float samples at a chosen rate, a
 * piece at a time. Opening builds a chain of FFmpeg parts: a reader over the bytes, a demuxer, a
 * decoder and a converter. Each read copies from a block of pending samples and, once that is used
 * up, pulls more through the chain. Restarting tears the chain down and builds it anew from the
 * same bytes. Without FFmpeg's headers, opening just reports an error.
 */
#include "MusicStream.h"

// A build without FFmpeg's libraries (the page) records no video, so it streams no music.
#if __has_include(<libavformat/avformat.h>)
#define TILKO_MUSIC_STREAM 1
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#endif

#include <algorithm>
#include <cstring>

namespace runner {

#if TILKO_MUSIC_STREAM
namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// While open, the I/O context holds this object's address for its callbacks, so the object must
// stay where it is and not be copied.
class FfmpegStream final : public eng::audio::ClipStream {
public:
    FfmpegStream(std::shared_ptr<const std::vector<uint8_t>> bytes, int rate) : _bytes(std::move(bytes)), _rate(rate) {}
    ~FfmpegStream() override { close(); }

    // Also serves restart(), so it first drops the old chain and resets every position and end
    // flag. Each later failure leaves through fail(), which frees whatever was built so far.
    bool open(std::string& error) {
        close();
        _at = 0;
        _ended = false;
        _flushed = false;
        _pending.clear();
        _taken = 0;
        constexpr int kBuffer = 16 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        _io = buffer ? avio_alloc_context(buffer, kBuffer, 0, this, &FfmpegStream::readBytes, nullptr,
                                          &FfmpegStream::seekBytes)
                     : nullptr;
        if (!_io) {
            // No context has taken the buffer over yet, so it is freed here; av_free accepts null.
            av_free(buffer);
            return fail(error, "no memory for the reader");
        }
        _format = avformat_alloc_context();
        if (!_format) return fail(error, "no memory for the demuxer");
        // Set before the open, so that FFmpeg reads through our callbacks instead of opening a
        // file by name.
        _format->pb = _io;
        if (int rc = avformat_open_input(&_format, nullptr, nullptr, nullptr); rc < 0) {
            _format = nullptr;  // freed by a failed open
            return fail(error, "not a sound file FFmpeg reads (" + averror(rc) + ")");
        }
        if (int rc = avformat_find_stream_info(_format, nullptr); rc < 0)
            return fail(error, "no stream information (" + averror(rc) + ")");
        const AVCodec* codec = nullptr;
        _stream = av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (_stream < 0 || !codec) return fail(error, "no sound in it");
        _codec = avcodec_alloc_context3(codec);
        if (!_codec) return fail(error, "no memory for the decoder");
        if (avcodec_parameters_to_context(_codec, _format->streams[_stream]->codecpar) < 0 ||
            avcodec_open2(_codec, codec, nullptr) < 0)
            return fail(error, "the decoder does not open");
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Some files give only a channel count. The converter needs a real layout, so the default
        // for that count is filled in, such as stereo for 2.
        if (_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&_codec->ch_layout, _codec->ch_layout.nb_channels);
        if (swr_alloc_set_opts2(&_convert, &stereo, AV_SAMPLE_FMT_FLT, _rate, &_codec->ch_layout, _codec->sample_fmt,
                                _codec->sample_rate, 0, nullptr) < 0 ||
            swr_init(_convert) < 0)
            return fail(error, "the sound cannot be converted");
        _packet = av_packet_alloc();
        _frame = av_frame_alloc();
        if (!_packet || !_frame) return fail(error, "no memory for the decoder");
        return true;
    }

    // Loops until the request is met or the sound ends: asked for 1000 frames with 300 pending, it
    // copies 300, decodes more and goes on. A short count therefore means nothing more could be
    // decoded.
    size_t read(float* out, size_t frames) override {
        size_t done = 0;
        while (done < frames) {
            // _pending counts floats and _taken counts frames of two floats, hence the halving
            // here and the doubling in the copy.
            if (_taken == _pending.size() / 2) {
                _pending.clear();
                _taken = 0;
                if (!decodeMore()) break;
                continue;
            }
            const size_t n = std::min(frames - done, _pending.size() / 2 - _taken);
            std::memcpy(out + 2 * done, _pending.data() + 2 * _taken, n * 2 * sizeof(float));
            _taken += n;
            done += n;
        }
        return done;
    }

    // After a failure the chain stays closed, and read() then returns 0 because decodeMore() finds
    // no codec.
    bool restart() override {
        std::string error;
        return open(error);
    }

private:
    bool fail(std::string& error, const std::string& why) {
        error = why;
        close();
        return false;
    }

    // Works on a half-built chain and when called twice, since FFmpeg's free functions accept null
    // and reset the pointer. The demuxer goes before the I/O context it reads through.
    void close() {
        av_frame_free(&_frame);
        av_packet_free(&_packet);
        swr_free(&_convert);
        avcodec_free_context(&_codec);
        if (_format) avformat_close_input(&_format);
        if (_io) {
            // Closing the demuxer leaves a caller's I/O context alone, and freeing that context
            // leaves its buffer. FFmpeg may have replaced the buffer, so it is freed through the
            // context, not through the pointer first allocated.
            av_freep(&_io->buffer);
            avio_context_free(&_io);
        }
    }

    // Decodes the next packet's samples into the pending block; false at the end.
    bool decodeMore() {
        if (_flushed || !_codec) return false;
        while (true) {
            // The decoder is emptied before it is fed, because one packet can hold several frames;
            // EAGAIN is its request for another packet.
            int rc = avcodec_receive_frame(_codec, _frame);
            if (rc == 0) {
                convert(_frame);
                av_frame_unref(_frame);
                if (!_pending.empty()) return true;
                // The converter may keep a short frame's samples to itself and give none yet, so
                // decoding goes on.
                continue;
            }
            if (rc == AVERROR_EOF) {
                convert(nullptr);  // what the converter still holds
                _flushed = true;
                return !_pending.empty();
            }
            if (rc != AVERROR(EAGAIN)) return false;
            if (_ended) return false;
            rc = av_read_frame(_format, _packet);
            if (rc < 0) {
                // Any read error counts as the end of the file; the loop then collects the frames
                // the decoder still holds until it reports EOF.
                _ended = true;
                avcodec_send_packet(_codec, nullptr);  // drain the decoder
                continue;
            }
            if (_packet->stream_index == _stream) avcodec_send_packet(_codec, _packet);  // a bad packet is skipped
            // Releases the packet's data whether it was sent or belonged to another stream, before
            // the next read reuses the packet.
            av_packet_unref(_packet);
        }
    }

    // Appends a frame's converted samples to _pending; a null frame drains the converter.
    void convert(const AVFrame* frame) {
        const int in = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(_convert, in);
        if (room <= 0) return;
        const size_t start = _pending.size();
        // room is an upper bound, so the block is grown to it and then cut to what was written:
        // room for 1100 frames and 1024 received leaves 2048 new floats. An error leaves none.
        _pending.resize(start + size_t(room) * 2);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(_pending.data() + start)};
        const int got = swr_convert(_convert, outPlanes, room,
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
        _pending.resize(start + size_t(std::max(got, 0)) * 2);
    }

    static int readBytes(void* self, uint8_t* buf, int size) {
        auto* s = static_cast<FfmpegStream*>(self);
        // Cannot wrap below zero: reads stop at the end and seekBytes() refuses positions past it.
        const size_t left = s->_bytes->size() - s->_at;
        if (left == 0) return AVERROR_EOF;
        const size_t n = std::min(left, size_t(size));
        std::memcpy(buf, s->_bytes->data() + s->_at, n);
        s->_at += n;
        return int(n);
    }

    static int64_t seekBytes(void* self, int64_t offset, int whence) {
        auto* s = static_cast<FfmpegStream*>(self);
        const int64_t size = int64_t(s->_bytes->size());
        // A query for the length, which must not move the position.
        if (whence == AVSEEK_SIZE) return size;
        // The mask strips FFmpeg's extra flag bits from whence. With 1000 bytes, offset -128 from
        // SEEK_END gives 872.
        int64_t base = (whence & 3) == SEEK_CUR ? int64_t(s->_at) : (whence & 3) == SEEK_END ? size : 0;
        const int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        s->_at = size_t(to);
        return to;
    }

    // Shared ownership keeps the file's bytes alive for as long as the stream may read or restart.
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
    int _rate;
    size_t _at = 0;
    AVIOContext* _io = nullptr;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    SwrContext* _convert = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    int _stream = -1;
    // _ended: the demuxer has no more packets. _flushed: the decoder and converter are drained
    // too, so nothing is left to decode.
    bool _ended = false, _flushed = false;
    std::vector<float> _pending;  // converted samples not yet read
    size_t _taken = 0;            // frames of _pending already read
};

}  // namespace

// Returns null with the reason in error when there are no bytes, the rate is not positive or the
// chain does not open.
std::unique_ptr<eng::audio::ClipStream> openMusicStream(std::shared_ptr<const std::vector<uint8_t>> bytes, int rate,
                                                        std::string& error) {
    if (!bytes || bytes->empty() || rate <= 0) {
        error = "no sound";
        return nullptr;
    }
    auto stream = std::make_unique<FfmpegStream>(std::move(bytes), rate);
    if (!stream->open(error)) return nullptr;
    return stream;
}
#else
std::unique_ptr<eng::audio::ClipStream> openMusicStream(std::shared_ptr<const std::vector<uint8_t>>, int,
                                                        std::string& error) {
    error = "streaming music needs FFmpeg's libraries, which this build has not";
    return nullptr;
}
#endif

}  // namespace runner
