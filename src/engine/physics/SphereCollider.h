#pragma once
// A sphere collider around a local centre; the largest of its object's scale factors scales the radius.

#include "engine/content/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    ~SphereCollider() override;

    /// Centre in the object's local space.
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 center);
    /// Radius in the object's local units (negative counts as its size).
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);

    /// Radius in world units (the object's largest scale factor applied).
    float GetWorldRadius() const;
    Vector3 ClosestPoint(Vector3 point) const override;

    static void Reflect(TypeInfo<SphereCollider>& t) {
        t.Inherit<Collider>().Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
    }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace engine
