#pragma once
// The synthesiser's random numbers (xorshift32): seeded, so every run writes the same files.

#include <cstdint>

namespace synth {

class Rng {
public:
    /// A seed of 0 is taken as 1 (xorshift would stay at 0 for ever).
    explicit Rng(uint32_t seed = 1) : state_(seed ? seed : 1) {}

    uint32_t NextBits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    /// Uniform in [0, 1).
    double Uniform() { return static_cast<double>(NextBits() >> 8) / static_cast<double>(1u << 24); }
    /// Uniform in [low, high).
    double Range(double low, double high) { return low + (high - low) * Uniform(); }
    /// Uniform in [-1, 1).
    float Signed() { return static_cast<float>(2.0 * Uniform() - 1.0); }

private:
    uint32_t state_;
};

}  // namespace synth
