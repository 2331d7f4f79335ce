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

uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Bytes of one decompressed row (without its filter byte) for a header's pixel format.
bool rowBytes(int width, int colourType, int depth, size_t& out) {
    int channels = 0;
    switch (colourType) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 3:
            channels = 1;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return false;
    }
    const bool depthOk = (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                         (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                         ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
    if (!depthOk) return false;
    out = (size_t(width) * channels * depth + 7) / 8;
    return true;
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
    z.resize(zlen);

    std::string out(reinterpret_cast<const char*>(kSignature), 8);
    std::string ihdr;
    put32(ihdr, uint32_t(img.width));
    put32(ihdr, uint32_t(img.height));
    ihdr += char(8), ihdr += char(6), ihdr += char(0), ihdr += char(0), ihdr += char(0);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

namespace {

// Walks the chunks and inflates the image data; fills `raw` with the filtered rows.
PngInfo walk(const std::string& bytes, std::string* raw, int* colourTypeOut, int* depthOut) {
    PngInfo info;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) {
        info.error = "not a PNG (bad signature)";
        return info;
    }
    size_t pos = 8;
    bool haveHeader = false, haveEnd = false, haveData = false, dataEnded = false;
    int colourType = 0, depth = 0, interlace = 0;
    std::string idat;
    while (pos < n) {
        if (n - pos < 12) {
            info.error = "truncated (a chunk header is cut off)";
            return info;
        }
        const uint32_t len = get32(p + pos);
        if (len > 0x7fffffffu || len > n - pos - 12) {
            info.error = "truncated (chunk data ends early)";
            return info;
        }
        const std::string type(reinterpret_cast<const char*>(p + pos + 4), 4);
        const uint32_t crc = get32(p + pos + 8 + len);
        if (uint32_t(crc32(0, p + pos + 4, len + 4)) != crc) {
            info.error = "damaged (bad checksum in chunk " + type + ")";
            return info;
        }
        const unsigned char* d = p + pos + 8;
        if (!haveHeader && type != "IHDR") {
            info.error = "damaged (first chunk is not IHDR)";
            return info;
        }
        if (type == "IHDR") {
            if (len != 13) {
                info.error = "damaged (bad IHDR)";
                return info;
            }
            info.width = int(get32(d));
            info.height = int(get32(d + 4));
            depth = d[8], colourType = d[9], interlace = d[12];
            if (info.width <= 0 || info.height <= 0 || info.width > 16384 || info.height > 16384) {
                info.error = "damaged (picture size out of range)";
                return info;
            }
            haveHeader = true;
        } else if (type == "IDAT") {
            if (dataEnded) {
                info.error = "damaged (IDAT chunks are not consecutive)";
                return info;
            }
            haveData = true;
            idat.append(reinterpret_cast<const char*>(d), len);
        } else {
            if (haveData) dataEnded = true;
            if (type == "IEND") {
                haveEnd = true;
                break;
            }
        }
        pos += 12 + len;
    }
    if (!haveHeader || !haveData) {
        info.error = "truncated (no image data)";
        return info;
    }
    size_t rowLen = 0;
    if (!rowBytes(info.width, colourType, depth, rowLen) || interlace > 1) {
        info.error = "damaged (unknown pixel format)";
        return info;
    }
    // Expected size of the decompressed data: every row with its filter byte (per pass
    // when the picture is interlaced).
    size_t expected = 0;
    if (interlace == 0) {
        expected = (rowLen + 1) * size_t(info.height);
    } else {
        static const int sx[7] = {0, 4, 0, 2, 0, 1, 0}, sy[7] = {0, 0, 4, 0, 2, 0, 1};
        static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int k = 0; k < 7; ++k) {
            const int w = (info.width - sx[k] + dx[k] - 1) / dx[k], h = (info.height - sy[k] + dy[k] - 1) / dy[k];
            if (w <= 0 || h <= 0) continue;
            size_t passRow = 0;
            rowBytes(w, colourType, depth, passRow);
            expected += (passRow + 1) * size_t(h);
        }
    }
    std::string out(expected, '\0');
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        info.error = "cannot inflate";
        return info;
    }
    zs.next_in = reinterpret_cast<Bytef*>(idat.data());
    zs.avail_in = uInt(idat.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_FINISH);
    const size_t produced = out.size() - zs.avail_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        if (rc == Z_DATA_ERROR)
            info.error = "damaged (bad compressed image data)";
        else
            info.error = "truncated (image data ends after " + std::to_string(produced) + " of " +
                         std::to_string(expected) + " bytes)";
        return info;
    }
    if (produced != expected) {
        info.error = "damaged (image data has the wrong size)";
        return info;
    }
    if (!haveEnd) {
        info.error = "truncated (no IEND chunk)";
        return info;
    }
    if (raw) *raw = std::move(out);
    if (colourTypeOut) *colourTypeOut = colourType;
    if (depthOut) *depthOut = depth;
    info.ok = true;
    return info;
}

}  // namespace

PngInfo checkPng(const std::string& bytes) { return walk(bytes, nullptr, nullptr, nullptr); }

bool decodePng(const std::string& bytes, Image& img, std::string* error) {
    std::string raw;
    int type = 0, depth = 0;
    PngInfo info = walk(bytes, &raw, &type, &depth);
    if (!info.ok || type != 6 || depth != 8) {
        if (error) *error = info.ok ? "not an 8-bit RGBA picture" : info.error;
        return false;
    }
    img = Image(info.width, info.height);
    const size_t stride = size_t(info.width) * 4;
    for (int y = 0; y < info.height; ++y) {
        const auto* src = reinterpret_cast<const uint8_t*>(raw.data()) + y * (stride + 1);
        const int filter = src[0];
        uint8_t* row = &img.pixels[y * stride];
        const uint8_t* up = y > 0 ? &img.pixels[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
            int v = src[1 + i];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += paeth(a, b, c);
                    break;
                default:
                    if (error) *error = "damaged (unknown row filter)";
                    return false;
            }
            row[i] = uint8_t(v);
        }
    }
    return true;
}

}  // namespace gen
