/*
 * Turns an RGBA image into a complete PNG held in a string. Each row is filtered in three ways and
 * the most promising result is kept, behind a byte naming its filter. The filtered rows are then
 * compressed as one zlib stream, which goes into the file between the header chunk and the end
 * chunk.
 */
#include "Png.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gen {
namespace {

const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

void put32(std::string& s, uint32_t v) { s += char(v >> 24), s += char(v >> 16), s += char(v >> 8), s += char(v); }

// The length counts the data alone, but the checksum covers the type and the data, so the two are
// joined in body first.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string encodePng(const Image& img) {
    const size_t stride = size_t(img.width) * 4;
    std::string raw;
    raw.reserve((stride + 1) * img.height);
    std::vector<uint8_t> candidate[3];
    for (auto& c : candidate) c.resize(stride);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = &img.pixels[y * stride];
        const uint8_t* up = y > 0 ? &img.pixels[(y - 1) * stride] : nullptr;
        // Filters none, sub and up; keep the one with the smallest sum of magnitudes.
        long best = -1;
        int bestType = 0;
        for (int t = 0; t < 3; ++t) {
            long sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                int v = row[i];
                if (t == 1) v -= i >= 4 ? row[i - 4] : 0;
                if (t == 2) v -= up ? up[i] : 0;
                // Differences wrap modulo 256: 3 - 5 is stored as 254 and counts as 2 in the sum.
                const uint8_t b = uint8_t(v);
                candidate[t][i] = b;
                sum += b < 128 ? b : 256 - b;
            }
            if (best < 0 || sum < best) best = sum, bestType = t;
        }
        raw += char(bestType);
        raw.append(reinterpret_cast<const char*>(candidate[bestType].data()), stride);
    }
    uLongf zlen = compressBound(uLong(raw.size()));
    std::string z(zlen, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              6);
    // compress2 has lowered zlen from the upper bound to the real length.
    z.resize(zlen);

    std::string out(reinterpret_cast<const char*>(kSignature), 8);
    std::string ihdr;
    put32(ihdr, uint32_t(img.width));
    put32(ihdr, uint32_t(img.height));
    // 8 bits per channel, colour type 6 (RGBA), then compression, filter method and interlacing,
    // all 0.
    ihdr += char(8), ihdr += char(6), ihdr += char(0), ihdr += char(0), ihdr += char(0);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

}  // namespace gen
