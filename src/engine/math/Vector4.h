/*
 * Plain value arithmetic on four floats, usable in constant expressions except where a square root
 * is needed. The arithmetic gives w no special treatment: it counts in sums, lengths and dot
 * products just like x, y and z. Normalized builds on Magnitude, and Lerp limits t before handing
 * over to LerpUnclamped.
 */
#pragma once
// 4-component float vector: homogeneous points (w = 1) and directions (w = 0), matrix rows and columns.

#include <cmath>

#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 One() { return {1, 1, 1, 1}; }

    /// The first three components (no perspective divide).
    constexpr Vector3 XYZ() const { return {x, y, z}; }

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    // Divides without testing s, so callers that may hold a zero must check first, as Normalized
    // does with the length.
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    /// Exact component-wise equality.
    constexpr bool operator==(const Vector4&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // Skips the square root, which is enough for comparing lengths: (1, 2, 2, 4) gives 1 + 4 + 4 +
    // 16 = 25, where Magnitude gives 5.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    /// Unit vector, or zero when the length is Vector3::kNormalizeEpsilon or less.
    Vector4 Normalized() const {
        float m = Magnitude();
        return m > Vector3::kNormalizeEpsilon ? *this / m : Zero();
    }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    /// Interpolation with t clamped to [0, 1].
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        // A t of 1.5 becomes 1 and -0.2 becomes 0, so the result stays between a and b.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return LerpUnclamped(a, b, t);
    }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        // Values of t outside [0, 1] extrapolate: from 2 to 6 at t = 1.5 a component becomes 2 + 4
        // * 1.5 = 8.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
};

constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

}  // namespace engine
