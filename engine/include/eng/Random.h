// Random sources shared by engine and game, all seeded together by seedAll().
//
//  - random(min, max): uniform integer in the closed range, from the shared Mersenne-Twister;
//  - randomFloat(min, max): uniform real in [min, max), from the same generator;
//  - rand(): the C-library-style generator (values 0 to RAND_MAX = 2^31 - 1);
//  - random32(): the platform-style 32-bit random source.
//
// Every value is drawn by our own fixed algorithms over std::mt19937, whose output the
// C++ standard fixes bit for bit. The standard library's distributions and std::rand are
// not used: their sequences differ between standard libraries, and the same seed must
// play the same game with any toolchain.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

/// Largest value rand() returns: 2^31 - 1.
constexpr int RAND_MAX_VALUE = 0x7fffffff;

/// The engine's shared Mersenne-Twister (raw 32-bit draws are portable; use random() and
/// randomFloat() for ranges).
std::mt19937& randomEngine();
/// Uniform integer in [min, max], both included (the bounds may come in either order).
int random(int min, int max);
/// Uniform float in [min, max); min when the range is empty.
float randomFloat(float min, float max);
/// Uniform integer in [0, RAND_MAX_VALUE], from its own stream.
int rand();
/// 32-bit random value (all 2^32 values equally likely).
uint32_t random32();
/// Seeds the Mersenne-Twister, rand() and the 32-bit source from one seed.
void seedAll(uint32_t seed);

/// Uniform integer in [0, range) from any 32-bit source (range 0 means all 2^32 values):
/// rejection of the incomplete top bucket, then the remainder. Exposed for tests.
uint32_t uniformBelow(std::mt19937& source, uint64_t range);

}  // namespace eng
