#include "eng/Random.h"

#include <cstdlib>

namespace eng {

namespace {
std::mt19937& source32() {
    static std::mt19937 r(0x5eed5eedu);
    return r;
}
}  // namespace

std::mt19937& randomEngine() {
    static std::mt19937 r(5489u);
    return r;
}

int random(int min, int max) {
    if (max < min) std::swap(min, max);
    std::uniform_int_distribution<int> d(min, max);
    return d(randomEngine());
}

float randomFloat(float min, float max) {
    std::uniform_real_distribution<float> d(min, max);
    return d(randomEngine());
}

uint32_t random32() { return source32()(); }

void seedAll(uint32_t seed) {
    randomEngine().seed(seed);
    std::srand(seed);
    // A different stream from the same seed, so the 32-bit source does not mirror the
    // shared generator draw for draw.
    source32().seed(seed ^ 0x9e3779b9u);
}

}  // namespace eng
