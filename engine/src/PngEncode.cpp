/*
 * Turns raw RGBA rows into PNG bytes in memory. The caller's pixels are wrapped in an SDL surface,
 * and SDL_image writes that surface through a hand-built SDL_RWops whose callbacks all work on one
 * VectorStream, which lives on encodePng's stack. On failure the output vector is left empty and
 * the error text is set.
 */
#include "eng/PngEncode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// An SDL stream that writes into a growing byte vector (SDL's own memory streams have a
// fixed size, and a PNG's size is known only once it is written).
struct VectorStream {
    std::vector<uint8_t>* bytes;
    Sint64 at = 0;
};

VectorStream& streamOf(SDL_RWops* rw) { return *static_cast<VectorStream*>(rw->hidden.unknown.data1); }

Sint64 streamSize(SDL_RWops* rw) { return Sint64(streamOf(rw).bytes->size()); }

// Seeking past the end is allowed and changes only the position; the vector grows at the next
// write.
Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    VectorStream& s = streamOf(rw);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s.at : Sint64(s.bytes->size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    s.at = base + offset;
    return s.at;
}

size_t streamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    VectorStream& s = streamOf(rw);
    const size_t n = size * count;
    if (n == 0) return count;
    // Grows only when the write passes the end: with 10 bytes held and the position at 8, writing
    // 4 makes it 12. A write inside the data overwrites and keeps the tail.
    if (s.bytes->size() < size_t(s.at) + n) s.bytes->resize(size_t(s.at) + n);
    std::memcpy(s.bytes->data() + s.at, data, n);
    s.at += Sint64(n);
    return count;
}

// Frees only the SDL_RWops; the VectorStream and the byte vector belong to encodePng and its
// caller.
int streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool encodePng(const uint8_t* rgba, int width, int height, int pitch, std::vector<uint8_t>& png, std::string& error) {
    png.clear();
    if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) {
        error = "no picture to encode";
        return false;
    }
    // The surface borrows the pixels, so freeing it leaves the caller's buffer alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, pitch,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    VectorStream stream{&png};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(surface);
        error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    rw->hidden.unknown.data1 = &stream;
    const bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;  // closes the stream
    SDL_FreeSurface(surface);
    if (!ok) {
        error = SDL_GetError();
        png.clear();
    }
    return ok;
}

}  // namespace eng
