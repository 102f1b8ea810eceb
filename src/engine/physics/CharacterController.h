#pragma once
// The character capsule: an upright capsule (world y) that moves only when told to, by collide and
// slide. Move sweeps the capsule along the motion, stops a small skin gap short of the first solid
// collider, and slides the rest of the motion along the surface it hit, a few times over; before
// that it pushes itself out of anything it overlaps. It is never pushed by the simulation, and rigid
// bodies bounce off it as off a moving wall.
//
// Triggers never block it; every trigger the move passes through or ends inside gets one enter
// (OnTriggerEnter on the components of both objects), until the capsule has left it again. Those
// enters are delivered at the end of Move, before it returns, in order along the path: the caller's
// next steps already see what the gates and hazards did (the frame's movement code relies on it),
// and Bullet is no longer running then, so callbacks may change anything.
//
// Colliders of its own object and of the objects below it are ignored. Moving its object directly
// (tweens, game code) moves the capsule too. Height, radius and centre may change at any time.

#include <cstdint>

#include "engine/content/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace engine {

/// Which sides of the capsule touched something during a Move (bits).
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) != 0;
}

class CharacterController final : public Collider {
public:
    CharacterController();
    ~CharacterController() override;

    /// Surfaces tilted up to this many degrees from level count as ground (IsGrounded, Below).
    float slopeLimit = 45;
    /// Gap kept between the capsule and what it stands on or slides along, in world units.
    float skinWidth = 0.01f;

    /// Tip-to-tip height, in local units (the object's y scale applies); never below the diameter.
    float GetHeight() const { return height_; }
    void SetHeight(float height);
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    /// Centre of the capsule in the object's local space.
    Vector3 GetCenter() const { return center_; }
    void SetCenter(Vector3 center);

    /// Moves by `motion` (world units, not scaled by time) with collide and slide; delivers the enters
    /// of the triggers passed before returning. Which sides touched something. An error (logged once)
    /// and no motion while the controller is not enabled on an active object.
    CollisionFlags Move(Vector3 motion);
    /// Whether the last Move touched ground below.
    bool IsGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
    CollisionFlags GetCollisionFlags() const { return collisionFlags_; }
    /// Distance actually moved by the last Move per second of that frame (units per second).
    Vector3 GetVelocity() const { return velocity_; }

    /// The world segment between the centres of the two end spheres, and their world radius.
    void GetWorldSegment(Vector3& a, Vector3& b, float& radius) const;
    Vector3 ClosestPoint(Vector3 point) const override;

    static void Reflect(TypeInfo<CharacterController>& t) {
        t.Field("slopeLimit", &CharacterController::slopeLimit)
            .Field("skinWidth", &CharacterController::skinWidth)
            .Field("center", &CharacterController::center_)
            .Field("radius", &CharacterController::radius_)
            .Field("height", &CharacterController::height_);
    }

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_;
    bool warnedInactive_ = false;
};

}  // namespace engine
