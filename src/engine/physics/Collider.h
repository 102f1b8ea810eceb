#pragma once
// Base of the shapes that take part in physics: solid colliders block rigid bodies and character
// capsules, triggers block nothing and report OnTriggerEnter. A collider is in the physics world
// while it is enabled on an active object; it moves with its object's Transform, takes its layer
// (the layer collision matrix) and tag from its GameObject, and moves with the Rigidbody on its
// object if there is one. Without a rigid body it is static: it stays where its object is and is
// never simulated. Moving the object moves the collider at the next fixed step (and at once for rays);
// an object that keeps moving (a tween) is also kept in sync for character moves between steps.

#include <cstdint>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class BulletWorld;
class Rigidbody;
struct PhysicsBody;

/// The shape of a collider; the physics world builds the matching Bullet shape.
enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh, Character };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape GetShape() const { return shape_; }
    bool IsTrigger() const { return isTrigger_; }
    /// A trigger blocks nothing and reports enters. Takes effect at once (a barrier that turns solid
    /// inside its own contact blocks the very next move).
    void SetIsTrigger(bool trigger);

    /// The point of this collider nearest to `point` (world space): `point` itself when it is inside;
    /// a mesh collider gives the nearest point on its triangles.
    virtual Vector3 ClosestPoint(Vector3 point) const = 0;

    /// The enabled Rigidbody on this object whose body this collider is, or nullptr.
    Rigidbody* GetAttachedRigidbody() const;
    /// In the physics world now (enabled on an active object).
    bool IsInWorld() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger_); }

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    /// Derived setters call this after changing a shape value: rebuilds the Bullet shape now.
    void ShapeChanged();
    /// Nearest point to `point` of the capsule around segment a–b with `radius` (exact).
    static Vector3 ClosestPointOnCapsule(Vector3 a, Vector3 b, float radius, Vector3 point);
    /// The physics world's side of this collider while it is in the world, else null.
    BulletWorld* GetBulletWorld() const { return world_; }
    PhysicsBody* GetBody() const { return body_; }

private:
    friend class BulletWorld;

    ColliderShape shape_;
    bool isTrigger_ = false;
    /// Set while in the physics world; owned by it.
    BulletWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;
};

}  // namespace engine
