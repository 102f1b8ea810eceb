#pragma once
// A point or a direction in a sprite, in sprite pixels from its bottom-left corner, y up.

#include <cmath>

namespace paint {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::hypot(x, y); }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    /// The z of the 3D cross product: positive when b turns left (anticlockwise) from a.
    static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    /// The unit vector at `degrees` anticlockwise from +x.
    static Vec2 FromAngle(float degrees) {
        const float r = degrees * 3.14159265358979f / 180;
        return {std::cos(r), std::sin(r)};
    }
    /// This point turned `degrees` anticlockwise about `centre`.
    Vec2 Rotated(Vec2 centre, float degrees) const {
        const Vec2 d = *this - centre, axis = FromAngle(degrees);
        return centre + Vec2{d.x * axis.x - d.y * axis.y, d.x * axis.y + d.y * axis.x};
    }
};

}  // namespace paint
