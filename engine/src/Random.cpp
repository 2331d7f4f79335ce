#include "eng/Random.h"

#include <cmath>
#include <utility>

namespace eng {

namespace {
std::mt19937& source32() {
    static std::mt19937 r(0x5eed5eedu);
    return r;
}
std::mt19937& sourceRand() {
    static std::mt19937 r(1u);
    return r;
}
}  // namespace

std::mt19937& randomEngine() {
    static std::mt19937 r(5489u);
    return r;
}

uint32_t uniformBelow(std::mt19937& source, uint64_t range) {
    if (range == 0 || range > 0xffffffffull) return uint32_t(source());
    // 2^32 draws split into `range` buckets; the last, incomplete round of buckets is
    // drawn again so every value is equally likely.
    const uint64_t limit = (0x100000000ull / range) * range;
    uint64_t x = source();
    while (x >= limit) x = source();
    return uint32_t(x % range);
}

int random(int min, int max) {
    if (max < min) std::swap(min, max);
    const uint64_t range = uint64_t(int64_t(max) - int64_t(min)) + 1;  // 2^32 wraps to 0: every value
    return int(int64_t(min) + int64_t(uniformBelow(randomEngine(), range & 0xffffffffull)));
}

float randomFloat(float min, float max) {
    if (!(max > min)) return min;
    // 24 random bits give every float of [0, 1) on a 2^-24 grid, exactly.
    const float r = float(randomEngine()() >> 8) * (1.0f / 16777216.0f);
    const float v = min + (max - min) * r;
    return v < max ? v : std::nextafter(max, min);  // rounding must not reach max
}

int rand() { return int(sourceRand()() >> 1); }

uint32_t random32() { return source32()(); }

void seedAll(uint32_t seed) {
    randomEngine().seed(seed);
    // Different streams from the same seed, so neither rand() nor the 32-bit source mirrors
    // the shared generator draw for draw.
    sourceRand().seed(seed ^ 0x2545f491u);
    source32().seed(seed ^ 0x9e3779b9u);
}

}  // namespace eng
