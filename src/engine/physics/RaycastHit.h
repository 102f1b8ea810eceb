#pragma once
// What a ray query found: the collider, where and at what distance.

#include "engine/math/Vector3.h"

namespace engine {

class Collider;

struct RaycastHit {
    /// The collider hit; valid until the caller's frame code returns (keep a Handle to hold on to it).
    Collider* collider = nullptr;
    /// World point on the collider's surface.
    Vector3 point;
    /// Unit surface normal at `point`, facing the ray's origin.
    Vector3 normal;
    /// Distance from the ray's origin to `point`, in world units.
    float distance = 0;
};

}  // namespace engine
