#pragma once
// A capsule collider: a cylinder with hemispherical ends along one local axis, `height` from tip to
// tip (never less than the diameter), around a local centre.

#include "engine/content/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    /// Values of `direction`: the local axis the capsule lies along.
    static constexpr int X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2;

    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    ~CapsuleCollider() override;

    /// Centre in the object's local space.
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 center);
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    /// Tip-to-tip length along the axis, in local units.
    float GetHeight() const { return height_; }
    void SetHeight(float height);
    /// X_AXIS, Y_AXIS (the default) or Z_AXIS; anything else is an error, logged and ignored.
    int GetDirection() const { return direction_; }
    void SetDirection(int direction);

    /// The world segment between the centres of the two end spheres, and their world radius.
    void GetWorldSegment(Vector3& a, Vector3& b, float& radius) const;
    Vector3 ClosestPoint(Vector3 point) const override;

    static void Reflect(TypeInfo<CapsuleCollider>& t) {
        t.Inherit<Collider>()
            .Field("center", &CapsuleCollider::center_)
            .Field("radius", &CapsuleCollider::radius_)
            .Field("height", &CapsuleCollider::height_)
            .Field("direction", &CapsuleCollider::direction_);
    }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = Y_AXIS;
};

}  // namespace engine
