#pragma once
// An axis-aligned box given by its centre and half-size, in the space of whatever it bounds.

#include "engine/math/Vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;
    /// Half the size along each axis; never negative for a box made by FromMinMax or Encapsulate.
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    /// The box spanning two corners (min must not exceed max on any axis).
    static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, max - min}; }

    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    /// Grows the box just enough to hold `point`.
    constexpr void Encapsulate(Vector3 point) {
        *this = FromMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    /// Whether `point` is inside or on the box.
    constexpr bool Contains(Vector3 point) const {
        Vector3 lo = Min(), hi = Max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
               point.z <= hi.z;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
