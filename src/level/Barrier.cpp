#include "level/Barrier.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Random.h"
#include "frame/GameConst.h"
#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void Barrier::Start() {
    rb = GetComponent<engine::Rigidbody>();
    col = GetComponent<engine::Collider>();
    if (fx) fx->SetActive(false);
}

void Barrier::OnTriggerEnter(engine::Collider& other) {
    if (!active) return;
    if (!PlayerContact::IsPlayer(other)) return;
    if (col) col->SetIsTrigger(false);
    // World-space debris: shown before the push, it bursts where the wall stood, not where it flies.
    if (fx) fx->SetActive(true);
    if (rb) KnockAway();
    pushLeft = !pushLeft;
    active = false;
    Player* body = PlayerContact::FindBody(other);
    if (!body) return;
    if (body->Weight() > body->Tall())
        body->CalculateWeight(calculation);
    else
        body->CalculateTall(calculation);
    PlayerContact::Hit(SoundKeys::PUNCH);
}

void Barrier::KnockAway() {
    // A barrier stands still as a kinematic body until it is hit; forces and gravity move only a
    // dynamic one, so the hit sets it free first.
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
    // What carried the standing wall (a patrol's hub, a spinner) must not carry the flying one: it
    // leaves for the top of its level, which never moves, where it stood.
    engine::Transform* self = GetTransform();
    engine::Transform* top = self->GetParent();
    while (top && top->GetParent()) top = top->GetParent();
    if (top && top != self->GetParent()) self->SetParent(top, true);
    const engine::Transform* direction = pushLeft ? leftDirection.Get() : rightDirection.Get();
    if (direction) {
        // Off-centre, so the barrier tumbles as well as flies.
        const engine::Vector3 at = GetTransform()->GetPosition() + engine::Random::OnUnitSphere();
        rb->AddForceAtPosition(direction->Forward() * force, at);
    } else {
        engine::Log::Warning(std::string("Barrier has no ") + (pushLeft ? "left" : "right") +
                             " direction, not pushed: " + GetName());
    }
    const GameConst& constants = GameConst::Data();
    GetGameObject()->SetLayer(constants.brokenLayer);
    // A knocked barrier must not block the character that knocked it, nor the ones after; nor may the
    // character's head (kinematic, on the ragdoll layer, moving with it) shove it along the track.
    if (engine::World* world = engine::World::Current()) {
        engine::PhysicsWorld& physics = world->GetOrAddSubsystem<engine::PhysicsWorld>();
        physics.SetLayerCollision(constants.playerLayer, constants.brokenLayer, false);
        physics.SetLayerCollision(constants.ragdollLayer, constants.brokenLayer, false);
    }
}
