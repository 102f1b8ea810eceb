#pragma once
// Unit quaternion rotations. Euler angles are in degrees and apply z, then x, then y
// (roll, pitch, yaw about the world axes), the convention of scene-graph engines with y up.

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    constexpr bool operator==(const Quaternion&) const = default;
    /// Composition: (a * b) rotates by b first, then by a.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    /// Rotates a vector.
    constexpr Vector3 operator*(Vector3 v) const {
        // t = 2 q.xyz × v ; v' = v + w t + q.xyz × t
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }

    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// The opposite rotation (the conjugate: q must be unit length).
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    Quaternion Normalized() const;

    /// Rotation of `degrees` about `axis` (normalised here).
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    /// Rotation from Euler angles in degrees (z, then x, then y).
    static Quaternion Euler(Vector3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
    /// Euler angles in degrees, each in [0, 360), x within [0, 90] ∪ [270, 360). At x = ±90° (gimbal
    /// lock) z is 0 and y carries the turn.
    Vector3 EulerAngles() const;
    /// Angle in degrees, in [0, 360], and unit axis of this rotation (the inverse of AngleAxis);
    /// (0, Right) for the identity.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    /// Turns +z onto forward and +y as near as possible onto up; identity for a zero forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    /// Shortest rotation taking direction `from` onto direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    /// Spherical interpolation along the shortest arc, t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    /// Component-wise interpolation along the shorter arc, normalised; t clamped to [0, 1]. Cheaper
    /// than Slerp, and not at constant angular speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    /// Angle in degrees, in [0, 180], of the rotation taking a to b.
    static float Angle(Quaternion a, Quaternion b);
    /// Rotates `from` towards `to` by at most maxDegrees.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
};

}  // namespace engine
