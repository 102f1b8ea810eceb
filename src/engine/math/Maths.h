#pragma once
// Scalar helpers for game code: clamping, interpolation, angles in degrees, springs and rounding.
// Everything is plain float arithmetic (no fused multiply-add, no rounding-mode state), so the
// same inputs give the same bits on every build.

#include <cfloat>
#include <concepts>
#include <limits>

namespace engine {

class Maths {
public:
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    /// The smallest positive float (a subnormal): `x > Epsilon` reads "x is positive".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    /// value limited to [min, max]; min wins when min > max.
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    /// The int form, chosen only when all three arguments are int, so Clamp(someFloat, 0, 1) stays a float clamp.
    template <std::same_as<int> Int>
    static constexpr Int Clamp(Int value, Int min, Int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// a + (b − a)·t with t clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// The t in [0, 1] for which Lerp(a, b, t) gives value; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    /// t wrapped into [0, length]: a sawtooth that restarts every `length`.
    static float Repeat(float t, float length);
    /// t bounced back and forth in [0, length].
    static float PingPong(float t, float length);

    /// Shortest signed turn in degrees from `current` to `target`, in (−180, 180].
    static float DeltaAngle(float current, float target);
    /// Lerp along the shortest way round the circle (degrees, t clamped); not wrapped into [0, 360).
    static float LerpAngle(float a, float b, float t);
    /// current moved towards target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta);
    /// MoveTowards along the shortest way round the circle, in degrees.
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    /// Equal within max(1e-6 · max(|a|, |b|), 8 · FLT_EPSILON): relative for large values, absolute near 0.
    static bool Approximately(float a, float b);
    /// 1 for zero and positive values, −1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    /// Interpolates from → to with a smooth start and end (t clamped, eased by 3t² − 2t³).
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    /// Critically damped spring towards target: reaches it in roughly smoothTime seconds (at least
    /// 0.0001) without overshooting. `velocity` is the caller's state between calls (units per second);
    /// the change per call is at most maxSpeed · smoothTime (pass Infinity for no limit).
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    /// SmoothDamp for angles in degrees, taking the shortest way round the circle.
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                 float deltaTime);

    /// Nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4, −2.5 → −2). Saturates at the
    /// int range; NaN gives 0. Same as RoundHalfEven.
    static int RoundToInt(float f) { return RoundHalfEven(f); }
    static int RoundToInt(double d) { return RoundHalfEven(d); }
    /// Nearest integer, halves to the even neighbour; saturating, NaN gives 0.
    static int RoundHalfEven(float f);
    static int RoundHalfEven(double d);
    /// Largest integer ≤ f; saturating, NaN gives 0.
    static int FloorToInt(float f);
    /// Smallest integer ≥ f; saturating, NaN gives 0.
    static int CeilToInt(float f);
};

}  // namespace engine
