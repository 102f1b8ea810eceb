/*
 * Keeps a body's settings and velocities and passes them on to Bullet while the body is in the
 * physics world. Mass, gravity and kinematic changes go through RefreshRigidbody, whereas
 * velocities and forces act directly on the Bullet body, and only when DynamicBody finds one.
 * Outside the world the stored values are all there is.
 */
#include "engine/physics/Rigidbody.h"

#include <string>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
btRigidBody* DynamicBody(PhysicsBody* body) {
    return body && body->kind == BodyKind::Dynamic ? body->Rigid() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::SetMass(float mass) {
    // Written as a negation so that NaN is refused as well.
    if (!(mass > 0)) {
        Log::Error("Rigidbody on '" + GetName() + "': mass " + std::to_string(mass) + " is not above 0; kept " +
                   std::to_string(mass_));
        return;
    }
    mass_ = mass;
    if (world_) world_->RefreshRigidbody(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    if (world_) world_->RefreshRigidbody(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (world_) world_->RefreshRigidbody(*this);
}

Vector3 Rigidbody::GetVelocity() const {
    if (btRigidBody* rb = DynamicBody(body_)) return FromBullet(rb->getLinearVelocity());
    // A body in the world that is not dynamic reports zero, even if SetVelocity has stored
    // something else in velocity_.
    return body_ ? Vector3::Zero() : velocity_;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    velocity_ = velocity;
    if (btRigidBody* rb = DynamicBody(body_)) {
        rb->setLinearVelocity(ToBullet(velocity));
        // Bullet does not move a sleeping body, so without this the new velocity would have no
        // effect until something woke it.
        rb->activate();
    }
}

Vector3 Rigidbody::GetAngularVelocity() const {
    if (btRigidBody* rb = DynamicBody(body_)) return FromBullet(rb->getAngularVelocity());
    return body_ ? Vector3::Zero() : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    angularVelocity_ = velocity;
    if (btRigidBody* rb = DynamicBody(body_)) {
        rb->setAngularVelocity(ToBullet(velocity));
        rb->activate();
    }
}

void Rigidbody::AddForce(Vector3 force) {
    btRigidBody* rb = DynamicBody(body_);
    if (!rb) return;
    // Force times step is an impulse: 100 newtons over a step of 0.02 s gives 2, which changes the
    // velocity of a 4 kg body by 0.5.
    rb->applyCentralImpulse(ToBullet(force * Time::FixedDeltaTime()));
    rb->activate();
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position) {
    btRigidBody* rb = DynamicBody(body_);
    if (!rb) return;
    // Bullet wants the point relative to the centre of mass, along world axes.
    const btVector3 arm = ToBullet(position) - rb->getCenterOfMassPosition();
    rb->applyImpulse(ToBullet(force * Time::FixedDeltaTime()), arm);
    rb->activate();
}

Collider* Rigidbody::GetCollider() const { return body_ ? body_->collider : nullptr; }

bool Rigidbody::IsSleeping() const {
    btRigidBody* rb = DynamicBody(body_);
    // Also false for a kinematic body or one outside the world.
    return rb && !rb->isActive();
}

void Rigidbody::OnEnable() {
    World* world = World::Current();
    if (!world) return;
    world->GetOrAddSubsystem<PhysicsWorld>().bullet_->AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveRigidbody(*this);
}

}  // namespace engine
