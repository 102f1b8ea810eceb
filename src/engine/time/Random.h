#pragma once
// The engine's seeded random generator: one stream per world, main thread only. xoshiro128** with our
// own integer → float mappings (plain IEEE arithmetic, no std:: distributions, no libm calls beyond
// sqrt), so a seed gives bit-identical sequences on every platform and build.

#include <cstdint>

#include "engine/state/WorldLocal.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Random {
public:
    /// The whole generator state; save and restore it to replay a stretch of the sequence.
    struct State {
        uint32_t s[4];
        constexpr bool operator==(const State&) const = default;
    };

    /// The seed in effect at start-up, before anything calls InitState.
    static constexpr uint32_t DEFAULT_SEED = 0x2545F491u;

    /// Restarts the sequence: the same seed always gives the same values.
    static void InitState(uint32_t seed) {
        seed_ = seed;
        state_ = StateFromSeed(seed);
    }
    /// The seed of the last InitState (DEFAULT_SEED before any): the run's seed, which generators of
    /// their own (particle emitters) mix in so a run's --seed reaches them without touching this stream.
    static uint32_t GetSeed() { return seed_; }
    static State GetState() { return state_; }
    static void SetState(const State& state) { state_ = state; }

    /// Next raw 32 bits; every other call draws exactly one of these, except the rejection-sampled
    /// points below, which draw a varying (but seed-determined) number.
    static uint32_t NextBits() { return NextBits(*state_); }
    /// Next raw 32 bits of a generator kept elsewhere (started from StateFromSeed), the same sequence
    /// this stream would give from that state; it leaves this stream alone.
    static uint32_t NextBits(State& state);
    /// Uniform float in [0, 1], both ends included.
    static float Value() { return BitsToValue(NextBits()); }
    /// Uniform int in [min, maxExclusive); min when maxExclusive <= min.
    static int Range(int min, int maxExclusive) { return BitsToRange(NextBits(), min, maxExclusive); }
    /// Uniform float between a and b, both included, in either order.
    static float Range(float a, float b) { return BitsToRange(NextBits(), a, b); }
    /// Uniform point in the ball of radius 1 (length ≤ 1).
    static Vector3 InsideUnitSphere();
    /// Uniform direction (length 1 up to rounding).
    static Vector3 OnUnitSphere();
    /// Uniform point in the disc of radius 1 (length ≤ 1).
    static Vector2 InsideUnitCircle();

    /// The mappings behind Value and Range, exposed so their ends can be checked directly.
    /// The top 24 bits k give k / (2^24 − 1): 0 and 0xFFFFFFFF map to exactly 0 and 1.
    static constexpr float BitsToValue(uint32_t bits) { return static_cast<float>(bits >> 8) / 16777215.0f; }
    /// BitsToValue(bits) = t weighs the ends as (1 − t)·a + t·b (exact at both), kept inside [a, b].
    static constexpr float BitsToRange(uint32_t bits, float a, float b) {
        float t = BitsToValue(bits);
        float lo = a < b ? a : b, hi = a < b ? b : a;
        float v = (1.0f - t) * a + t * b;
        return v < lo ? lo : (v > hi ? hi : v);
    }
    /// min + ⌊bits · span / 2^32⌋: never maxExclusive; uneven by at most span / 2^32.
    static constexpr int BitsToRange(uint32_t bits, int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
        return static_cast<int>(min + static_cast<int64_t>((bits * span) >> 32));
    }
    /// The state InitState(seed) sets: four words of the SplitMix-style hash of a Weyl sequence
    /// (distinct inputs to a bijection, so never all zero, which xoshiro could not leave).
    static constexpr State StateFromSeed(uint32_t seed) {
        State st{};
        uint32_t x = seed;
        for (uint32_t& word : st.s) {
            x += 0x9E3779B9u;
            uint32_t z = x;
            z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
            z = (z ^ (z >> 13)) * 0xC2B2AE35u;
            word = z ^ (z >> 16);
        }
        return st;
    }

private:
    static inline WorldLocal<State> state_{StateFromSeed(DEFAULT_SEED)};
    static inline WorldLocal<uint32_t> seed_{DEFAULT_SEED};
};

}  // namespace engine
