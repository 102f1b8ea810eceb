/*
 * Ties a collider's time in the simulation to its enabled state: enabling hands it to the current
 * world's BulletWorld, and later changes go through world_, which is null while the collider is
 * outside, so a setter then only stores its value.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() = default;

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (world_) world_->RefreshCollider(*this);
}

Rigidbody* Collider::GetAttachedRigidbody() const { return body_ ? body_->rigidbody : nullptr; }

void Collider::OnEnable() {
    World* world = World::Current();
    if (!world) return;
    world->GetOrAddSubsystem<PhysicsWorld>().bullet_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (world_) world_->RefreshCollider(*this);
}

Vector3 Collider::ClosestPointOnCapsule(Vector3 a, Vector3 b, float radius, Vector3 point) {
    const Vector3 ab = b - a;
    const float lengthSq = Vector3::Dot(ab, ab);
    // A segment of zero length, as a sphere passes, takes t = 0 instead of dividing by zero.
    float t = lengthSq > 0 ? Vector3::Dot(point - a, ab) / lengthSq : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Vector3 onAxis = a + ab * t;
    const Vector3 out = point - onAxis;
    const float distance = out.Magnitude();
    if (distance <= radius) return point;
    return onAxis + out * (radius / distance);
}

}  // namespace engine
