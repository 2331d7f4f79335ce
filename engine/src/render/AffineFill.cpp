#include "render/AffineFill.h"

#include <algorithm>
#include <cmath>

// The 128-bit path: SSE2 on x86, WebAssembly's SIMD in a web page (the same arithmetic,
// lane for lane, so the same bytes as the plain path).
#if defined(__SSE2__)
#include <emmintrin.h>
#define TILKO_AFFINE_SIMD 1
#define TILKO_AFFINE_WASM 0
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define TILKO_AFFINE_SIMD 1
#define TILKO_AFFINE_WASM 1
#else
#define TILKO_AFFINE_SIMD 0
#define TILKO_AFFINE_WASM 0
#endif
#if TILKO_AFFINE_SIMD && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TILKO_AFFINE_AVX2 1
#else
#define TILKO_AFFINE_AVX2 0
#endif

namespace eng::affine {

namespace {

// Texel positions are 16.16 fixed point, computed the way a compositing library computes a
// transformed pixel centre: the map's entries rounded to 16.16, the centre transformed
// with rounding, then stepped by the map's first column from pixel to pixel.
constexpr int64_t kOne = 65536;
constexpr int64_t kHalf = kOne / 2;
/// Largest step (texels a frame pixel) the fixed-point map holds: a step of 16.16 has to fit
/// in 32 bits.
constexpr double kMaxLinear = 32767.0;
/// Bound on a texel position, translation included, over the frame's pixels: the first
/// pixel's position of a row is worked out in 64 bits as a 16.16 entry times a 16.16 pixel
/// centre, so |a x| + |c y| + |tx| (texels) must stay under 2^30 for that sum to fit. A small
/// picture far from the frame's origin has a large translation and is still well inside it.
constexpr double kMaxReach = 1073741824.0 - 4.0;

int64_t toFixed(double v) { return int64_t(std::floor(v * 65536.0 + 0.5)); }

int64_t floorDiv(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
int64_t ceilDiv(int64_t n, int64_t d) { return -floorDiv(-n, d); }

/// The steps t in [0, count) for which lo <= p + dp * t < hi, as [first, end).
void stepsWithin(int64_t p, int64_t dp, int64_t lo, int64_t hi, int64_t count, int64_t& first, int64_t& end) {
    int64_t a = 0, b = count;
    if (dp > 0) {
        a = ceilDiv(lo - p, dp);
        b = ceilDiv(hi - p, dp);
    } else if (dp < 0) {
        int64_t n = -dp;
        a = floorDiv(p - hi, n) + 1;
        b = floorDiv(p - lo, n) + 1;
    } else if (!(p >= lo && p < hi)) {
        a = b = 0;
    }
    first = std::max<int64_t>(a, 0);
    end = std::min<int64_t>(b, count);
    if (end < first) end = first;
}

inline uint32_t mul255(uint32_t c, uint32_t m) {
    uint32_t t = c * m + 128u;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t channel(uint32_t px, int shift) { return (px >> shift) & 0xffu; }

/// Bilinear mix of four texels with 8-bit weights: down the columns first, then across.
inline uint32_t mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t l = (channel(p00, shift) * (256u - fy) + channel(p01, shift) * fy) >> 8;
        uint32_t r = (channel(p10, shift) * (256u - fy) + channel(p11, shift) * fy) >> 8;
        out |= ((l * (256u - fx) + r * fx) >> 8) << shift;
    }
    return out;
}

#if TILKO_AFFINE_SIMD && !TILKO_AFFINE_WASM
inline uint32_t mixSimd(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p10), int(p00)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(p11), int(p01)), zero);
    __m128i col = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))),
                                _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy))));
    col = _mm_srli_epi16(col, 8);
    __m128i w = _mm_set_epi16(short(fx), short(fx), short(fx), short(fx), short(256 - fx), short(256 - fx),
                              short(256 - fx), short(256 - fx));
    __m128i across = _mm_mullo_epi16(col, w);
    across = _mm_srli_epi16(_mm_add_epi16(across, _mm_srli_si128(across, 8)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(across, zero)));
}
#elif TILKO_AFFINE_WASM
inline uint32_t mixSimd(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    const v128_t zero = wasm_i32x4_splat(0);
    v128_t top = wasm_u16x8_extend_low_u8x16(wasm_i32x4_make(int(p00), int(p10), 0, 0));
    v128_t bottom = wasm_u16x8_extend_low_u8x16(wasm_i32x4_make(int(p01), int(p11), 0, 0));
    v128_t col = wasm_i16x8_add(wasm_i16x8_mul(top, wasm_i16x8_splat(short(256 - fy))),
                                wasm_i16x8_mul(bottom, wasm_i16x8_splat(short(fy))));
    col = wasm_u16x8_shr(col, 8);
    const short ix = short(256 - fx), x = short(fx);
    v128_t across = wasm_i16x8_mul(col, wasm_i16x8_make(ix, ix, ix, ix, x, x, x, x));
    // The right taps' half moved onto the left's (a shift by 8 bytes), added, scaled back.
    v128_t right = wasm_i8x16_shuffle(across, zero, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23);
    across = wasm_u16x8_shr(wasm_i16x8_add(across, right), 8);
    return uint32_t(wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(across, zero), 0));
}
#endif

/// One row's texel walk: position (u, v) in 16.16 at the first pixel, step (du, dv).
struct Walk {
    int64_t u, v, du, dv;
};

#if TILKO_AFFINE_SIMD
/// Whether `lanes` pixels of a run can go through the vector paths: at least that many, a step
/// of the whole group that fits the lanes' 32 bits (under 2^stepBits each way), and texel
/// offsets that fit the 16-bit products (pictures and rows under 32768).
bool lanesHold(const Source& s, const Walk& w, int64_t n, int64_t lanes, int stepBits) {
    const int64_t maxStep = int64_t(1) << stepBits;
    return n >= lanes && std::abs(w.du) < maxStep && std::abs(w.dv) < maxStep && s.stride <= 32767 &&
           s.width <= 32767 && s.height <= 32767;
}
#endif

#if TILKO_AFFINE_SIMD && !TILKO_AFFINE_WASM
/// Bilinear texels of an inside run, four pixels at a time: positions, weights and texel
/// offsets in vector lanes, the four taps of a pixel loaded as two pairs. Returns how many
/// pixels it did (a multiple of four; the caller does the rest). The same arithmetic as
/// `mix`, so the same bytes.
int64_t fetchBilinearInside4(const Source& s, const Walk& w, uint32_t* out, int64_t n) {
    // Lanes are 32 bits: positions inside the picture fit, and the step of four pixels must
    // too; texel offsets are made with 16-bit products.
    if (!lanesHold(s, w, n, 4, 28)) return 0;
    const uint32_t* px = s.pixels;
    const int64_t stride = s.stride;
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(int(kHalf));
    const __m128i low8 = _mm_set1_epi32(0xff);
    const __m128i low16 = _mm_set1_epi32(0xffff);
    const __m128i w256 = _mm_set1_epi16(256);
    const __m128i rowAndOne = _mm_set1_epi32(int((1u << 16) | uint32_t(stride)));
    __m128i u4 = _mm_set_epi32(int(w.u + 3 * w.du), int(w.u + 2 * w.du), int(w.u + w.du), int(w.u));
    __m128i v4 = _mm_set_epi32(int(w.v + 3 * w.dv), int(w.v + 2 * w.dv), int(w.v + w.dv), int(w.v));
    const __m128i du4 = _mm_set1_epi32(int(4 * w.du)), dv4 = _mm_set1_epi32(int(4 * w.dv));
    alignas(16) int32_t at[4];
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i su = _mm_sub_epi32(u4, half), sv = _mm_sub_epi32(v4, half);
        __m128i x0 = _mm_srai_epi32(su, 16), y0 = _mm_srai_epi32(sv, 16);
        // y0 * stride + x0 from 16-bit halves: (y0 | x0 << 16) . (stride | 1 << 16)
        __m128i offset = _mm_madd_epi16(_mm_or_si128(_mm_slli_epi32(x0, 16), _mm_and_si128(y0, low16)), rowAndOne);
        _mm_store_si128(reinterpret_cast<__m128i*>(at), offset);
        __m128i fx = _mm_and_si128(_mm_srli_epi32(su, 8), low8), fy = _mm_and_si128(_mm_srli_epi32(sv, 8), low8);
        __m128i fx16 = _mm_packs_epi32(fx, fx), fy16 = _mm_packs_epi32(fy, fy);
        fx16 = _mm_unpacklo_epi16(fx16, fx16);
        fy16 = _mm_unpacklo_epi16(fy16, fy16);
        __m128i result[2];
        for (int pair = 0; pair < 2; ++pair) {
            const uint32_t* p0 = px + at[2 * pair];
            const uint32_t* p1 = px + at[2 * pair + 1];
            // [p00, p10] of each pixel, then [p01, p11]; regrouped as left and right taps.
            __m128i top = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
            __m128i bottom = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + stride)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + stride)));
            __m128i wy = pair == 0 ? _mm_unpacklo_epi32(fy16, fy16) : _mm_unpackhi_epi32(fy16, fy16);
            __m128i wx = pair == 0 ? _mm_unpacklo_epi32(fx16, fx16) : _mm_unpackhi_epi32(fx16, fx16);
            __m128i iwy = _mm_sub_epi16(w256, wy), iwx = _mm_sub_epi16(w256, wx);
            __m128i left = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), iwy),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wy)),
                                          8);
            __m128i right = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), iwy),
                                                         _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), wy)),
                                           8);
            result[pair] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, iwx), _mm_mullo_epi16(right, wx)), 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(result[0], result[1]));
        u4 = _mm_add_epi32(u4, du4);
        v4 = _mm_add_epi32(v4, dv4);
    }
    return i;
}
#elif TILKO_AFFINE_WASM
/// The same four pixels at a time in WebAssembly's lanes: positions, weights and texel
/// offsets (a 32-bit product here) in vectors, each pixel's four taps loaded as two pairs.
int64_t fetchBilinearInside4(const Source& s, const Walk& w, uint32_t* out, int64_t n) {
    if (!lanesHold(s, w, n, 4, 28)) return 0;
    const uint32_t* px = s.pixels;
    const int64_t stride = s.stride;
    const v128_t half = wasm_i32x4_splat(int(kHalf));
    const v128_t low8 = wasm_i32x4_splat(0xff);
    const v128_t rows = wasm_i32x4_splat(int(stride));
    const v128_t w256 = wasm_i16x8_splat(256);
    v128_t u4 = wasm_i32x4_make(int(w.u), int(w.u + w.du), int(w.u + 2 * w.du), int(w.u + 3 * w.du));
    v128_t v4 = wasm_i32x4_make(int(w.v), int(w.v + w.dv), int(w.v + 2 * w.dv), int(w.v + 3 * w.dv));
    const v128_t du4 = wasm_i32x4_splat(int(4 * w.du)), dv4 = wasm_i32x4_splat(int(4 * w.dv));
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v128_t su = wasm_i32x4_sub(u4, half), sv = wasm_i32x4_sub(v4, half);
        v128_t offset = wasm_i32x4_add(wasm_i32x4_mul(wasm_i32x4_shr(sv, 16), rows), wasm_i32x4_shr(su, 16));
        const int32_t at[4] = {wasm_i32x4_extract_lane(offset, 0), wasm_i32x4_extract_lane(offset, 1),
                               wasm_i32x4_extract_lane(offset, 2), wasm_i32x4_extract_lane(offset, 3)};
        v128_t fx = wasm_v128_and(wasm_u32x4_shr(su, 8), low8), fy = wasm_v128_and(wasm_u32x4_shr(sv, 8), low8);
        v128_t result[2];
        for (int pair = 0; pair < 2; ++pair) {
            const uint32_t* p0 = px + at[2 * pair];
            const uint32_t* p1 = px + at[2 * pair + 1];
            // Left taps of both pixels, then right taps; the top row, then the bottom one.
            v128_t top = wasm_i32x4_make(int(p0[0]), int(p1[0]), int(p0[1]), int(p1[1]));
            v128_t bottom = wasm_i32x4_make(int(p0[stride]), int(p1[stride]), int(p0[stride + 1]), int(p1[stride + 1]));
            // Each pixel's weight over its four channels (16-bit lanes).
            v128_t wy = pair == 0 ? wasm_i8x16_shuffle(fy, fy, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)
                                  : wasm_i8x16_shuffle(fy, fy, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
            v128_t wx = pair == 0 ? wasm_i8x16_shuffle(fx, fx, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)
                                  : wasm_i8x16_shuffle(fx, fx, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
            v128_t iwy = wasm_i16x8_sub(w256, wy), iwx = wasm_i16x8_sub(w256, wx);
            v128_t left = wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(top), iwy),
                                                        wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(bottom), wy)),
                                         8);
            v128_t right = wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(top), iwy),
                                                         wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(bottom), wy)),
                                          8);
            result[pair] = wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(left, iwx), wasm_i16x8_mul(right, wx)), 8);
        }
        wasm_v128_store(out + i, wasm_u8x16_narrow_i16x8(result[0], result[1]));
        u4 = wasm_i32x4_add(u4, du4);
        v4 = wasm_i32x4_add(v4, dv4);
    }
    return i;
}
#endif

void fetchNearest(const Source& s, Walk w, uint32_t* out, int64_t n) {
    // The run holds only pixels whose centres fall inside the picture: no checks here.
    const uint32_t* px = s.pixels;
    int64_t stride = s.stride;
    for (int64_t i = 0; i < n; ++i) {
        out[i] = px[((w.v - 1) >> 16) * stride + ((w.u - 1) >> 16)];
        w.u += w.du;
        w.v += w.dv;
    }
}

#if TILKO_AFFINE_AVX2
#define TILKO_AVX2 __attribute__((target("avx2"), always_inline)) inline

/// A weight f in both 16-bit halves of its pixel's 32-bit lane, then spread over the four
/// channels of each pixel in the order the 8-bit to 16-bit unpacking puts them.
TILKO_AVX2 void spread8(__m256i f, __m256i& lo, __m256i& hi) {
    __m256i both = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    lo = _mm256_unpacklo_epi32(both, both);
    hi = _mm256_unpackhi_epi32(both, both);
}

/// `mix` on 16-bit lanes: down the columns, then across.
TILKO_AVX2 __m256i mix8(__m256i a00, __m256i a10, __m256i a01, __m256i a11, __m256i wy, __m256i iwy, __m256i wx,
                        __m256i iwx) {
    __m256i left = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a00, iwy), _mm256_mullo_epi16(a01, wy)), 8);
    __m256i right = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a10, iwy), _mm256_mullo_epi16(a11, wy)), 8);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(left, iwx), _mm256_mullo_epi16(right, wx)), 8);
}

/// The same as fetchBilinearInside4, eight pixels at a time with 256-bit lanes and gathered
/// taps (only called where the processor has them).
__attribute__((target("avx2"))) int64_t fetchBilinearInside8(const Source& s, const Walk& w, uint32_t* out, int64_t n) {
    if (!lanesHold(s, w, n, 8, 27)) return 0;
    const int* px = reinterpret_cast<const int*>(s.pixels);
    const int stride = s.stride;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(int(kHalf));
    const __m256i low8 = _mm256_set1_epi32(0xff);
    const __m256i w256 = _mm256_set1_epi32(256);
    const __m256i rows = _mm256_set1_epi32(stride);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u8 = _mm256_add_epi32(_mm256_set1_epi32(int(w.u)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int(w.du))));
    __m256i v8 = _mm256_add_epi32(_mm256_set1_epi32(int(w.v)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int(w.dv))));
    const __m256i du8 = _mm256_set1_epi32(int(8 * w.du)), dv8 = _mm256_set1_epi32(int(8 * w.dv));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i su = _mm256_sub_epi32(u8, half), sv = _mm256_sub_epi32(v8, half);
        __m256i offset =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(sv, 16), rows), _mm256_srai_epi32(su, 16));
        __m256i fx = _mm256_and_si256(_mm256_srli_epi32(su, 8), low8),
                fy = _mm256_and_si256(_mm256_srli_epi32(sv, 8), low8);
        // Each pixel's two top taps, and its two bottom ones, are neighbours in memory:
        // gathered in pairs, then regrouped into one vector per tap.
        const long long* top = reinterpret_cast<const long long*>(px);
        const long long* bottom = reinterpret_cast<const long long*>(px + stride);
        __m128i first4 = _mm256_castsi256_si128(offset), last4 = _mm256_extracti128_si256(offset, 1);
        const __m256i evenOdd = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        __m256i t03 = _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(top, first4, 4), evenOdd);
        __m256i t47 = _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(top, last4, 4), evenOdd);
        __m256i b03 = _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(bottom, first4, 4), evenOdd);
        __m256i b47 = _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(bottom, last4, 4), evenOdd);
        __m256i p00 = _mm256_permute2x128_si256(t03, t47, 0x20), p10 = _mm256_permute2x128_si256(t03, t47, 0x31);
        __m256i p01 = _mm256_permute2x128_si256(b03, b47, 0x20), p11 = _mm256_permute2x128_si256(b03, b47, 0x31);
        // All eight in a stretch of one colour (clear, or a flat fill of the art): the mix
        // of four equal texels is that texel, exactly.
        __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(p00, p10),
                                        _mm256_and_si256(_mm256_cmpeq_epi32(p00, p01), _mm256_cmpeq_epi32(p00, p11)));
        if (_mm256_movemask_epi8(same) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), p00);
            u8 = _mm256_add_epi32(u8, du8);
            v8 = _mm256_add_epi32(v8, dv8);
            continue;
        }
        __m256i wyLo, wyHi, iwyLo, iwyHi, wxLo, wxHi, iwxLo, iwxHi;
        spread8(fy, wyLo, wyHi);
        spread8(_mm256_sub_epi32(w256, fy), iwyLo, iwyHi);
        spread8(fx, wxLo, wxHi);
        spread8(_mm256_sub_epi32(w256, fx), iwxLo, iwxHi);
        __m256i lo = mix8(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p10, zero),
                          _mm256_unpacklo_epi8(p01, zero), _mm256_unpacklo_epi8(p11, zero), wyLo, iwyLo, wxLo, iwxLo);
        __m256i hi = mix8(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p10, zero),
                          _mm256_unpackhi_epi8(p01, zero), _mm256_unpackhi_epi8(p11, zero), wyHi, iwyHi, wxHi, iwxHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
        u8 = _mm256_add_epi32(u8, du8);
        v8 = _mm256_add_epi32(v8, dv8);
    }
    return i;
}

bool wideVectorsHere() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

/// Bilinear texels of a run; `inside` runs have all four taps in the picture, the others
/// take transparent for the taps that fall outside.
template <bool Simd>
void fetchBilinear(const Source& s, Walk w, uint32_t* out, int64_t n, bool inside, bool wide) {
    const uint32_t* px = s.pixels;
    int64_t stride = s.stride;
    int64_t i = 0;
#if TILKO_AFFINE_SIMD
    if constexpr (Simd) {
        if (inside) {
#if TILKO_AFFINE_AVX2
            if (wide) i = fetchBilinearInside8(s, w, out, n);
#else
            (void)wide;
#endif
            i += fetchBilinearInside4(s, Walk{w.u + w.du * i, w.v + w.dv * i, w.du, w.dv}, out + i, n - i);
            w.u += w.du * i;
            w.v += w.dv * i;
        }
    }
#else
    (void)wide;
#endif
    for (; i < n; ++i) {
        int64_t su = w.u - kHalf, sv = w.v - kHalf;
        int64_t x0 = su >> 16, y0 = sv >> 16;
        uint32_t fx = uint32_t(su >> 8) & 0xffu, fy = uint32_t(sv >> 8) & 0xffu;
        uint32_t p00, p10, p01, p11;
        if (inside) {
            const uint32_t* row = px + y0 * stride + x0;
            p00 = row[0], p10 = row[1], p01 = row[stride], p11 = row[stride + 1];
        } else {
            auto tap = [&](int64_t x, int64_t y) -> uint32_t {
                return (uint64_t(x) < uint64_t(s.width) && uint64_t(y) < uint64_t(s.height)) ? px[y * stride + x] : 0u;
            };
            p00 = tap(x0, y0), p10 = tap(x0 + 1, y0), p01 = tap(x0, y0 + 1), p11 = tap(x0 + 1, y0 + 1);
        }
#if TILKO_AFFINE_SIMD
        if constexpr (Simd) {
            out[i] = mixSimd(p00, p10, p01, p11, fx, fy);
        } else
#endif
        {
            out[i] = mix(p00, p10, p01, p11, fx, fy);
        }
        w.u += w.du;
        w.v += w.dv;
    }
}

/// The paint's multipliers per channel (blue, green, red, alpha).
struct Multipliers {
    uint32_t b, g, r, a;
};

Multipliers multipliersOf(const Paint& p) {
    return {mul255(p.b, p.opacity), mul255(p.g, p.opacity), mul255(p.r, p.opacity), p.opacity};
}

inline uint32_t painted(uint32_t s, const Multipliers& m) {
    return mul255(channel(s, 0), m.b) | (mul255(channel(s, 8), m.g) << 8) | (mul255(channel(s, 16), m.r) << 16) |
           (mul255(channel(s, 24), m.a) << 24);
}

inline uint32_t blendOne(uint32_t s, uint32_t d, Blend blend) {
    uint32_t k = blend == Blend::Over ? 255u - (s >> 24) : 255u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min(255u, channel(s, shift) + mul255(channel(d, shift), k)) << shift;
    return out;
}

void blendRowPlain(const uint32_t* s, uint32_t* d, int64_t n, Blend blend, bool plainPaint, const Multipliers& m) {
    for (int64_t i = 0; i < n; ++i) {
        uint32_t px = plainPaint ? s[i] : painted(s[i], m);
        if (px == 0) continue;
        if (blend == Blend::Over && (px >> 24) == 255u) {
            d[i] = px;
            continue;
        }
        d[i] = blendOne(px, d[i], blend);
    }
}

#if TILKO_AFFINE_SIMD && !TILKO_AFFINE_WASM
inline __m128i mul255x8(__m128i x, __m128i m) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

void blendRowSimd(const uint32_t* s, uint32_t* d, int64_t n, Blend blend, bool plainPaint, const Multipliers& mul) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set_epi16(short(mul.a), short(mul.r), short(mul.g), short(mul.b), short(mul.a), short(mul.r),
                                    short(mul.g), short(mul.b));
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const __m128i full = _mm_set1_epi16(255);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (!plainPaint) {
            __m128i lo = mul255x8(_mm_unpacklo_epi8(sv, zero), m);
            __m128i hi = mul255x8(_mm_unpackhi_epi8(sv, zero), m);
            sv = _mm_packus_epi16(lo, hi);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff) continue;
        auto* dp = reinterpret_cast<__m128i*>(d + i);
        if (blend == Blend::Over) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), alphaMask)) == 0xffff) {
                _mm_storeu_si128(dp, sv);
                continue;
            }
            __m128i dv = _mm_loadu_si128(dp);
            __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
            __m128i alo =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            __m128i ahi =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            __m128i dlo = mul255x8(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, alo));
            __m128i dhi = mul255x8(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, ahi));
            _mm_storeu_si128(dp, _mm_adds_epu8(sv, _mm_packus_epi16(dlo, dhi)));
        } else {
            _mm_storeu_si128(dp, _mm_adds_epu8(sv, _mm_loadu_si128(dp)));
        }
    }
    // The last pixels of the run: the plain path, whose arithmetic is the same.
    blendRowPlain(s + i, d + i, n - i, blend, plainPaint, mul);
}
#elif TILKO_AFFINE_WASM
inline v128_t mul255x8(v128_t x, v128_t m) {
    v128_t t = wasm_i16x8_add(wasm_i16x8_mul(x, m), wasm_i16x8_splat(128));
    return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
}

/// Each pixel's alpha over its four channels (16-bit lanes of two pixels).
inline v128_t alphas(v128_t x) {
    return wasm_i8x16_shuffle(x, x, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
}

void blendRowSimd(const uint32_t* s, uint32_t* d, int64_t n, Blend blend, bool plainPaint, const Multipliers& mul) {
    const v128_t m = wasm_i16x8_make(short(mul.b), short(mul.g), short(mul.r), short(mul.a), short(mul.b), short(mul.g),
                                     short(mul.r), short(mul.a));
    const v128_t alphaMask = wasm_i32x4_splat(int(0xff000000u));
    const v128_t full = wasm_i16x8_splat(255);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v128_t sv = wasm_v128_load(s + i);
        if (!plainPaint)
            sv = wasm_u8x16_narrow_i16x8(mul255x8(wasm_u16x8_extend_low_u8x16(sv), m),
                                         mul255x8(wasm_u16x8_extend_high_u8x16(sv), m));
        if (!wasm_v128_any_true(sv)) continue;
        uint32_t* dp = d + i;
        if (blend == Blend::Over) {
            if (wasm_i32x4_all_true(wasm_i32x4_eq(wasm_v128_and(sv, alphaMask), alphaMask))) {
                wasm_v128_store(dp, sv);
                continue;
            }
            v128_t dv = wasm_v128_load(dp);
            v128_t slo = wasm_u16x8_extend_low_u8x16(sv), shi = wasm_u16x8_extend_high_u8x16(sv);
            v128_t dlo = mul255x8(wasm_u16x8_extend_low_u8x16(dv), wasm_i16x8_sub(full, alphas(slo)));
            v128_t dhi = mul255x8(wasm_u16x8_extend_high_u8x16(dv), wasm_i16x8_sub(full, alphas(shi)));
            wasm_v128_store(dp, wasm_u8x16_add_sat(sv, wasm_u8x16_narrow_i16x8(dlo, dhi)));
        } else {
            wasm_v128_store(dp, wasm_u8x16_add_sat(sv, wasm_v128_load(dp)));
        }
    }
    // The last pixels of the run: the plain path, whose arithmetic is the same.
    blendRowPlain(s + i, d + i, n - i, blend, plainPaint, mul);
}
#endif

}  // namespace

uint64_t fill(const Source& source, const Target& target, const InverseMap& map, const Box& box, Sampling sampling,
              Blend blend, const Paint& paint, Scratch& scratch, Vectors vectors) {
    bool simd = TILKO_AFFINE_SIMD && vectors != Vectors::None;
    bool wide = vectors == Vectors::Widest && hasWideVectors();
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0 || paint.opacity == 0) return 0;
    int left = std::max(box.left, 0), top = std::max(box.top, 0);
    int right = std::min(box.right, target.width), bottom = std::min(box.bottom, target.height);
    if (right <= left || bottom <= top) return 0;
    for (double e : {map.a, map.b, map.c, map.d})
        if (!(std::fabs(e) < kMaxLinear)) return 0;
    // The farthest pixel centre of the box (clipped to the frame), in pixels from its origin.
    const double farX = double(right) + 1.0, farY = double(bottom) + 1.0;
    if (!(std::fabs(map.a) * farX + std::fabs(map.c) * farY + std::fabs(map.tx) < kMaxReach) ||
        !(std::fabs(map.b) * farX + std::fabs(map.d) * farY + std::fabs(map.ty) < kMaxReach))
        return 0;
    const int64_t A = toFixed(map.a), B = toFixed(map.b), C = toFixed(map.c), D = toFixed(map.d);
    const int64_t TX = toFixed(map.tx), TY = toFixed(map.ty);
    const int64_t w = source.width, h = source.height;
    const int64_t count = right - left;
    if (int64_t(scratch.row.size()) < count) scratch.row.resize(size_t(count));
    uint32_t* row = scratch.row.data();
    const bool plainPaint = paint.plain();
    const Multipliers m = multipliersOf(paint);
    const bool bilinear = sampling == Sampling::Bilinear;
    // Which positions sample the picture: nearest takes texel floor(u - e), so u in
    // (0, w]; bilinear has taps at floor(u - 1/2) and one more, so at least one tap is in
    // the picture for u in [-1/2, w + 1/2), all four for u in [1/2, w - 1/2).
    const int64_t uLo = bilinear ? -kHalf : 1, uHi = bilinear ? w * kOne + kHalf : w * kOne + 1;
    const int64_t vLo = bilinear ? -kHalf : 1, vHi = bilinear ? h * kOne + kHalf : h * kOne + 1;
    uint64_t visited = 0;
    for (int y = top; y < bottom; ++y) {
        int64_t px = (int64_t(left) << 16) + kHalf, py = (int64_t(y) << 16) + kHalf;
        Walk walk{(A * px + C * py + TX * kOne + kHalf) >> 16, (B * px + D * py + TY * kOne + kHalf) >> 16, A, B};
        int64_t u0, u1, v0, v1;
        stepsWithin(walk.u, A, uLo, uHi, count, u0, u1);
        stepsWithin(walk.v, B, vLo, vHi, count, v0, v1);
        int64_t first = std::max(u0, v0), end = std::min(u1, v1);
        if (end <= first) continue;
        Walk at{walk.u + A * first, walk.v + B * first, A, B};
        int64_t n = end - first;
        if (!bilinear) {
            fetchNearest(source, at, row, n);
        } else {
            // The run splits into an edge, the inside (all taps in the picture) and an edge.
            int64_t i0 = first, i1 = first;
            if (source.framed) {
                i1 = end;
            } else if (w >= 2 && h >= 2) {
                int64_t a0, a1, b0, b1;
                stepsWithin(walk.u, A, kHalf, (w - 1) * kOne + kHalf, count, a0, a1);
                stepsWithin(walk.v, B, kHalf, (h - 1) * kOne + kHalf, count, b0, b1);
                i0 = std::clamp(std::max(a0, b0), first, end);
                i1 = std::clamp(std::min(a1, b1), i0, end);
            }
            auto run = [&](int64_t from, int64_t to, bool inside) {
                if (to <= from) return;
                Walk part{walk.u + A * from, walk.v + B * from, A, B};
                if (simd)
                    fetchBilinear<true>(source, part, row + (from - first), to - from, inside, wide);
                else
                    fetchBilinear<false>(source, part, row + (from - first), to - from, inside, false);
            };
            if (i1 > i0) {
                run(first, i0, false);
                run(i0, i1, true);
                run(i1, end, false);
            } else {
                run(first, end, false);
            }
        }
        uint32_t* dest = target.pixels + int64_t(y) * target.stride + left + first;
#if TILKO_AFFINE_SIMD
        if (simd)
            blendRowSimd(row, dest, n, blend, plainPaint, m);
        else
#endif
            blendRowPlain(row, dest, n, blend, plainPaint, m);
        visited += uint64_t(n);
    }
    return visited;
}

bool hasWideVectors() {
#if TILKO_AFFINE_AVX2
    return wideVectorsHere();
#else
    return false;
#endif
}

}  // namespace eng::affine
