/*
 * Keeps a capsule's local dimensions and turns them into a world segment and radius. Setters store
 * the value before calling ShapeChanged, and ClosestPoint works from GetWorldSegment's result.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < X_AXIS || direction > Z_AXIS) {
        Log::Error("CapsuleCollider on '" + GetName() + "': direction " + std::to_string(direction) +
                   " is not 0 (x), 1 (y) or 2 (z); kept " + std::to_string(direction_));
        return;
    }
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::GetWorldSegment(Vector3& a, Vector3& b, float& radius) const {
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    // Mirrored (negative) scales give the same size as positive ones.
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // Content could hold any number here; a bad one reads as the default axis.
    const int axis = direction_ >= X_AXIS && direction_ <= Z_AXIS ? direction_ : Y_AXIS;
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    // The cross-section stays round, so the larger of the two crosswise scales wins: axis 1 picks
    // s[2] and s[0].
    radius = std::fabs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Never below the radius, or the segment would flip: radius 0.5, height 2, scale (3, 1, 1)
    // gives radius 1.5 and half 1.5, a sphere with a == b.
    const float half = std::max(std::fabs(height_) * s[axis] * 0.5f, radius);
    const Vector3 center = transform->TransformPoint(center_);
    // Rotation only: half and radius already include the scale.
    const Vector3 along = transform->GetRotation() * axes[axis] * (half - radius);
    a = center - along;
    b = center + along;
}

Vector3 CapsuleCollider::ClosestPoint(Vector3 point) const {
    Vector3 a, b;
    float radius;
    GetWorldSegment(a, b, radius);
    return ClosestPointOnCapsule(a, b, radius, point);
}

}  // namespace engine
