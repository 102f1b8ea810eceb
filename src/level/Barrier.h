#pragma once
// A wall that the character knocks away. On the first contact of the character it turns solid; with a
// rigid body (kinematic while it stands, set free by the hit) it leaves whatever carried it for the
// top of its level, falls under gravity, is pushed once to the left or the right (barriers alternate,
// class-wide, starting left) and moves to the broken layer, which no longer collides with the player
// or its head.
// With a body the formula cuts the larger value (girth only when strictly larger than height) and
// "punch" plays. The wall's debris (fx) bursts where it was hit.

#include <string>

#include "engine/state/WorldLocal.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

class Barrier final : public engine::Component {
public:
    /// The side the next barrier hit in the program is pushed to; flips at every hit.
    static inline engine::WorldLocal<bool> pushLeft{true};

    /// Applied to the body's larger value.
    std::string calculation;
    /// Its forward axis is the push direction on a left push.
    engine::Handle<engine::Transform> leftDirection;
    /// Its forward axis is the push direction on a right push.
    engine::Handle<engine::Transform> rightDirection;
    /// The debris, hidden until the hit.
    engine::Handle<engine::GameObject> fx;
    /// Magnitude of the push.
    float force = 100;
    /// Looked up on its first frame; may be absent (no push, no layer change).
    engine::Handle<engine::Rigidbody> rb;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;
    /// Not hit yet.
    bool active = true;

    /// rb and col := the rigid body and collider on this object; hides the debris.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Barrier>& t) {
        t.Field("calculation", &Barrier::calculation)
            .Field("leftDirection", &Barrier::leftDirection)
            .Field("rightDirection", &Barrier::rightDirection)
            .Field("force", &Barrier::force)
            .Field("fx", &Barrier::fx);
    }

private:
    /// Dynamic, gravity, the one push and the broken layer.
    void KnockAway();
};
