#pragma once
// Makes its object's collider move under physics. A dynamic body is simulated: gravity, forces and
// contacts move it and it writes its pose back to its Transform after every fixed step. A kinematic
// body follows its Transform (tweens, game code) and pushes dynamic bodies without being pushed.
// The body's shape is the first enabled collider on the same object (a rigid body without one is a
// point mass that collides with nothing); its centre of mass is that collider's centre.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class BulletWorld;
class Collider;
struct PhysicsBody;

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    /// Mass in kilograms, above 0 (anything else is an error, logged and ignored).
    float GetMass() const { return mass_; }
    void SetMass(float mass);
    bool GetUseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    /// Switchable at run time; a body that turns dynamic starts from rest.
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);

    /// Linear velocity in units per second (zero for a kinematic body).
    Vector3 GetVelocity() const;
    void SetVelocity(Vector3 velocity);
    /// Angular velocity in radians per second, about world axes.
    Vector3 GetAngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);

    /// `force` (newtons) applied for one fixed step, all at once: the velocity changes by
    /// force × fixed step / mass now, whatever the frame rate. No effect on a kinematic body.
    void AddForce(Vector3 force);
    /// As AddForce, acting at a world point, so it also spins the body.
    void AddForceAtPosition(Vector3 force, Vector3 position);

    /// The collider that is this body's shape, or nullptr.
    Collider* GetCollider() const;
    /// Whether the simulation has put the body to rest (it wakes on contact or force).
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass_)
            .Field("useGravity", &Rigidbody::useGravity_)
            .Field("isKinematic", &Rigidbody::isKinematic_);
    }

private:
    friend class BulletWorld;

    float mass_ = 1;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    /// Kept while the body is out of the world, so a re-enabled body carries on.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    BulletWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;
};

}  // namespace engine
