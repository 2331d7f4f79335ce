// Random sources shared by engine and game, all seeded together by seedAll().
//
//  - random(min, max): uniform integer in the closed range, from the shared Mersenne-Twister;
//  - the C library's rand() (RAND_MAX = 2^31 - 1), seeded with srand();
//  - random32(): the platform-style 32-bit random source.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

/// The engine's shared Mersenne-Twister.
std::mt19937& randomEngine();
/// Uniform integer in [min, max], both included.
int random(int min, int max);
/// Uniform float in [min, max).
float randomFloat(float min, float max);
/// 32-bit random value (all 2^32 values equally likely).
uint32_t random32();
/// Seeds the Mersenne-Twister, rand() and the 32-bit source from one seed.
void seedAll(uint32_t seed);

}  // namespace eng
