#include "engine/math/Maths.h"

#include <climits>
#include <cmath>

namespace engine {

namespace {
// Float → int without undefined behaviour: the caller has already made `r` integral.
template <typename T>
int SaturateToInt(T r) {
    if (std::isnan(r)) return 0;
    if (r >= static_cast<T>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<T>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

// std::round (halves away from zero) plus an explicit tie fix, rather than std::nearbyint, which
// follows the global rounding mode that any library may change.
template <typename T>
int RoundHalfEvenImpl(T v) {
    T r = std::round(v);
    // v − trunc(v) is exact, so a tie is recognised exactly; v / 2 is exact too and is then never a tie.
    if (std::fabs(v - std::trunc(v)) == static_cast<T>(0.5)) r = 2 * std::round(v / 2);
    return SaturateToInt(r);
}
}  // namespace

float Maths::Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Maths::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Maths::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Maths::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Maths::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Maths::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Maths::Approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 8.0f * FLT_EPSILON);
}

float Maths::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Critically damped spring with a cubic approximation of exp(−ωt) (Game Programming Gems 4, 1.10).
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;

    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;

    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // A large step can carry the approximation past the target: stop on it instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float Maths::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

int Maths::RoundHalfEven(float f) { return RoundHalfEvenImpl(f); }
int Maths::RoundHalfEven(double d) { return RoundHalfEvenImpl(d); }
int Maths::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int Maths::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

}  // namespace engine
