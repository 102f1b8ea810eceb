#pragma once
// The world's physics simulation on Bullet: every collider, rigid body and character capsule of the
// world's objects, stepped once per fixed step, with trigger contacts delivered after the step.
//
// Reach it with World::Current()->GetOrAddSubsystem<PhysicsWorld>(); colliders add themselves on
// enable. Each fixed step:
//   1. colliders whose Transform moved since the last step (tweens, game code, a new parent) are put
//      where their object now is, and layer changes are picked up;
//   2. Bullet steps once by exactly the fixed step (no sub-steps, no interpolation);
//   3. dynamic bodies write their pose back to their Transforms;
//   4. triggers that something moved into (or that moved onto something) are noted as enters;
// then DispatchContacts calls OnTriggerEnter on the components of both objects, outside Bullet.
// Character capsules (CharacterController) are not simulated: they move only in their own Move,
// which reports the triggers it passes when it returns.
//
// Trigger contacts: a trigger touches non-trigger colliders (triggers never touch each other), and
// only when at least one of the two is not a plain static collider (it has a rigid body or is a
// character capsule). Each contact enters once while the two keep overlapping; simultaneous enters
// are delivered in order of the colliders' instance ids. Components get OnTriggerEnter only while
// enabled; a callback may disable or destroy anything, later deliveries see the result.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/WorldSubsystem.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class BulletWorld;
class Collider;

class PhysicsWorld final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Physics; }
    /// Layers are GameObject layers, 0 to 31.
    static constexpr int LAYER_COUNT = 32;
    /// The world gravity until SetGravity changes it (a project setting).
    static constexpr Vector3 DEFAULT_GRAVITY{0, -9.81f, 0};

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Acceleration of every rigid body that uses gravity, in units per second squared.
    Vector3 GetGravity() const;
    void SetGravity(Vector3 gravity);

    /// Whether colliders on layers a and b block each other and touch as triggers (symmetric; every
    /// pair collides until changed). Layers outside 0..31 are an error: logged, nothing changed.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;

    /// The nearest collider along the ray from `origin` in `direction` (any length) within
    /// `maxDistance`, on a layer whose bit is set in `layerMask`; triggers only with hitTriggers.
    /// False (hit untouched) when nothing is hit.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, int layerMask = -1,
                 bool hitTriggers = false);

    /// Colliders and collider-less rigid bodies now in the simulation (tests, the developer overlay).
    size_t GetBodyCount() const;
    /// Fixed steps taken so far.
    uint64_t GetStepCount() const;

    /// Sees a trigger contact (trigger collider, the collider that touched it).
    using ContactObserver = std::function<void(Collider& trigger, Collider& other)>;
    /// Called once for every trigger contact that is delivered (after a step and from character
    /// moves), just before either object's OnTriggerEnter, so it sees both as they were at the
    /// contact. For tools that watch a run without being part of it (run reports); it must not
    /// disable or destroy colliders. An empty function removes the observer.
    void SetContactObserver(ContactObserver observer);

    void FixedStep(float fixedDeltaTime) override;
    void DispatchContacts() override;

private:
    friend class Collider;
    friend class Rigidbody;
    /// Every Bullet object, private to engine/physics (BulletWorld.h).
    std::unique_ptr<BulletWorld> bullet_;
};

}  // namespace engine
