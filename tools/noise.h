// Deterministic randomness for the data set: a small seeded generator and
// tileable value noise built on an integer hash.  Nothing here reads the
// clock or the C library's rand(); the same seed gives the same numbers on
// every build.  Only +, -, *, / and comparisons touch doubles, so results do
// not depend on the maths library.
#pragma once

#include <cstdint>

namespace dataset {

// SplitMix64: one 64-bit state word, advanced by a constant and mixed.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint32_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // A whole number from lo to hi, both included (lo <= hi).
    int Range(int lo, int hi) {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
        return lo + static_cast<int>(Next() % span);
    }
    // A fraction in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 8) / 16777216.0; }
    bool Chance(double p) { return Unit() < p; }

private:
    uint64_t state_;
};

// A 32-bit hash of a lattice point and a seed.
inline uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 15)) * 0xC2B2AE35u;
    h ^= static_cast<uint32_t>(y) * 0x165667B1u;
    h = (h ^ (h >> 13)) * 0x85EBCA6Bu;
    return h ^ (h >> 16);
}

// The hash as a fraction in [0, 1).
inline double HashUnit(int x, int y, uint32_t seed) {
    return static_cast<double>(Hash(x, y, seed) >> 8) / 16777216.0;
}

// Value noise in [0, 1) at (x, y), with lattice points every `cell` units,
// repeating every periodX units along x and periodY along y (multiples of
// cell), so that a 64-wide picture drawn with periodX 64 tiles side by side
// without a seam.
double ValueNoise(double x, double y, int cell, int periodX, int periodY, uint32_t seed);

// Sum of octaves of ValueNoise, halving the cell and the weight each time,
// normalised to [0, 1).
double FractalNoise(double x, double y, int cell, int octaves, int periodX, int periodY,
                    uint32_t seed);

} // namespace dataset
