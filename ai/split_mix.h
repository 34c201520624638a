// SplitMix64, a small generator of our own, so that a seed gives the same
// numbers with every standard library: the computer levels draw their
// choices from it, the lobby server its computer players' seeds.
// Engine-free; any thread may step a state of its own.
#pragma once
#include <cstdint>

// Advances state and returns the next number.
inline uint64_t splitMixNext(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
