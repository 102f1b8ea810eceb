/*
 * Puts the engine's physics calls through to the one BulletWorld it owns, checking layers and
 * answering ray queries on the way. A raycast syncs the colliders, lets RayCallback filter what
 * Bullet finds, and fills in the hit only on success. Stepping and contact delivery are separate
 * calls, so the caller decides when callbacks run.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {

bool CheckLayer(int layer, const char* what) {
    if (layer >= 0 && layer < PhysicsWorld::LAYER_COUNT) return true;
    Log::Error(std::string("PhysicsWorld::") + what + ": layer " + std::to_string(layer) +
               " is outside 0..31; nothing changed");
    return false;
}

/// The nearest collider on the ray among those the mask and trigger switch let through.
class RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const btVector3& from, const btVector3& to, int layerMask, bool hitTriggers)
        : ClosestRayResultCallback(from, to), layerMask_(static_cast<uint32_t>(layerMask)), hitTriggers_(hitTriggers) {}

    // Bullet asks this before it tests a candidate's shape, so a collider turned away here cannot
    // hide one behind it. Bodies without a collider are turned away too, since a hit must name
    // one.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* body = BulletWorld::BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!body || !body->collider || (body->trigger && !hitTriggers_)) return false;
        // The mask is unsigned, so the shift brings in zeros: mask 5 lets through layers 0 and 2,
        // and -1 lets through all 32.
        return (layerMask_ >> body->gameObject->GetLayer()) & 1u;
    }

private:
    uint32_t layerMask_;
    bool hitTriggers_;
};

}  // namespace

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<BulletWorld>()) {}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::GetGravity() const { return bullet_->GetGravity(); }

void PhysicsWorld::SetGravity(Vector3 gravity) { bullet_->SetGravity(gravity); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // The first bad layer ends the check, so layers 40 and 50 log one error, for 40.
    if (!CheckLayer(a, "SetLayerCollision") || !CheckLayer(b, "SetLayerCollision")) return;
    bullet_->SetLayerCollision(a, b, collide);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (!CheckLayer(a, "GetLayerCollision") || !CheckLayer(b, "GetLayerCollision")) return false;
    return bullet_->LayersCollide(a, b);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                           bool hitTriggers) {
    const Vector3 unit = direction.Normalized();
    // A zero direction has no unit vector to follow; the negated comparison also turns away a NaN
    // distance.
    if (unit == Vector3::Zero() || !(maxDistance > 0)) return false;
    // An endless ray is as long as any level needs.
    const float length = std::min(maxDistance, 1.0e6f);
    // Must come before the ray test, or objects moved since the last step would be hit where they
    // used to be.
    bullet_->SyncAll();
    const btVector3 from = ToBullet(origin), to = ToBullet(origin + unit * length);
    RayCallback callback(from, to, layerMask, hitTriggers);
    bullet_->Dynamics().rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    Vector3 normal = FromBullet(callback.m_hitNormalWorld).Normalized();
    if (Vector3::Dot(normal, unit) > 0) normal = -normal;  // mesh triangles face either way
    hit.collider = BulletWorld::BodyOf(callback.m_collisionObject)->collider;
    hit.point = FromBullet(callback.m_hitPointWorld);
    hit.normal = normal;
    // The fraction is of the shortened length, not of maxDistance: 0.25 on a ray of 200 units
    // gives 50.
    hit.distance = callback.m_closestHitFraction * length;
    return true;
}

size_t PhysicsWorld::GetBodyCount() const { return bullet_->GetBodyCount(); }

uint64_t PhysicsWorld::GetStepCount() const { return bullet_->GetStepCount(); }

void PhysicsWorld::SetContactObserver(ContactObserver observer) { bullet_->contactObserver = std::move(observer); }

void PhysicsWorld::FixedStep(float fixedDeltaTime) { bullet_->Step(fixedDeltaTime); }

void PhysicsWorld::DispatchContacts() { bullet_->DispatchStepContacts(); }

}  // namespace engine
