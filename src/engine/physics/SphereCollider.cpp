/*
 * Treats the sphere as a capsule whose two ends coincide, so the nearest-point code in Collider
 * serves it unchanged.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

SphereCollider::~SphereCollider() = default;

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

float SphereCollider::GetWorldRadius() const {
    const Vector3 s = GetTransform()->GetLossyScale();
    // Absolute values keep mirrored objects right: radius 0.5 under scale (1, -3, 2) gives 1.5.
    return std::fabs(radius_) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vector3 SphereCollider::ClosestPoint(Vector3 point) const {
    const Vector3 center = GetTransform()->TransformPoint(center_);
    return ClosestPointOnCapsule(center, center, GetWorldRadius(), point);
}

}  // namespace engine
