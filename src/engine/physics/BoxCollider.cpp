/*
 * Gives the box its world-space size and its closest-point answer, both worked out from the
 * object's transform on each call, and reports a changed centre or size through ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

BoxCollider::~BoxCollider() = default;

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

Vector3 BoxCollider::GetWorldHalfExtents() const {
    Vector3 s = Vector3::Scale(size_, GetTransform()->GetLossyScale()) * 0.5f;
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Vector3 BoxCollider::ClosestPoint(Vector3 point) const {
    const Transform* transform = GetTransform();
    const Vector3 center = transform->TransformPoint(center_);
    const Quaternion rotation = transform->GetRotation();
    const Vector3 half = GetWorldHalfExtents();
    // Turned into the box's own axes, where each coordinate can be clamped by itself. The half
    // extents already carry the scale, so only the rotation is undone.
    const Vector3 local = Quaternion::Inverse(rotation) * (point - center);
    const Vector3 clamped{std::fmax(-half.x, std::fmin(local.x, half.x)), std::fmax(-half.y, std::fmin(local.y, half.y)),
                          std::fmax(-half.z, std::fmin(local.z, half.z))};
    // Clamping leaves an inside point's coordinates untouched, so exact equality works, and
    // returning the input avoids rounding from rotating there and back.
    if (clamped == local) return point;  // inside
    return center + rotation * clamped;
}

}  // namespace engine
