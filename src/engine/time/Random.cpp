#include "engine/time/Random.h"

#include <cmath>

namespace engine {

namespace {
constexpr uint32_t RotateLeft(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }
}  // namespace

uint32_t Random::NextBits(State& state) {
    // xoshiro128** (Blackman & Vigna): 2^128 − 1 period, passes BigCrush, every output bit usable.
    uint32_t* s = state.s;
    uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

// Rejection sampling from the cube keeps the points uniform using only +, × and sqrt, which IEEE
// rounds the same everywhere (cbrt, sin and cos are not guaranteed to).

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        float sq = p.SqrMagnitude();
        // Points very near the centre would give a direction dominated by rounding.
        if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace engine
