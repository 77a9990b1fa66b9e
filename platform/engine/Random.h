#pragma once

#include <cstdint>

namespace engine {

// The one engine-wide random source (seedable; same seed, same sequence on every machine).
struct Random {
    static void Seed(uint64_t seed);
    // Seeds from the operating system's secure random source (the app at start; tests keep a seed).
    static void SeedFromEntropy();
    // Uniform integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [min, max] (both ends possible).
    static float Range(float min, float max);
    // Uniform float in [0, 1].
    static float Value();
    // Raw 64 random bits.
    static uint64_t Next64();
};

}  // namespace engine
