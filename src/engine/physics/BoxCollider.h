#pragma once
// A box collider: an oriented box around a local centre, turned and scaled with its object.

#include "engine/content/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    ~BoxCollider() override;

    /// Centre of the box in the object's local space.
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 center);
    /// Edge lengths in the object's local space (the object's scale applies; signs are ignored).
    Vector3 GetSize() const { return size_; }
    void SetSize(Vector3 size);

    /// Half edge lengths in world units (the object's scale applied).
    Vector3 GetWorldHalfExtents() const;
    Vector3 ClosestPoint(Vector3 point) const override;

    static void Reflect(TypeInfo<BoxCollider>& t) {
        t.Inherit<Collider>().Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
    }

private:
    Vector3 center_;
    Vector3 size_ = Vector3::One();
};

}  // namespace engine
