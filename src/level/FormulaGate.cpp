#include "level/FormulaGate.h"

#include "level/GateDisplay.h"
#include "engine/core/Transform.h"
#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void FormulaGate::OnEnable() { ApplyDisplay(); }

namespace {

/// Hides `fx`, moves it to the gate's parent where it stands, and returns its place in the gate's space.
engine::Vector3 Detach(engine::GameObject* fx, engine::Transform* gate) {
    if (!fx) return {};
    fx->SetActive(false);
    engine::Transform* t = fx->GetTransform();
    const engine::Vector3 offset = gate->InverseTransformPoint(t->GetPosition());
    t->SetParent(gate->GetParent(), true);
    return offset;
}

}  // namespace

void FormulaGate::Start() {
    engine::Transform* gate = GetTransform();
    redFxOffset_ = Detach(redFx.Get(), gate);
    blueFxOffset_ = Detach(blueFx.Get(), gate);
}

engine::GameObject* FormulaGate::PassFx() const {
    return GateDisplay::IsReducing(calculation) ? redFx.Get() : blueFx.Get();
}

void FormulaGate::ApplyDisplay() {
    GateDisplay::Apply(calculation, calculationTextMesh.Get(), red.Get(), blue.Get());
}

void FormulaGate::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    // Panel, text and trigger go at once, so the gate cannot fire again.
    GetGameObject()->SetActive(false);
    if (engine::GameObject* fx = PassFx()) {
        // A patrolling gate has moved since its first frame: the burst goes where it is now.
        const bool reducing = GateDisplay::IsReducing(calculation);
        fx->GetTransform()->SetPosition(GetTransform()->TransformPoint(reducing ? redFxOffset_ : blueFxOffset_));
        fx->SetActive(true);
    }
    Player* body = PlayerContact::FindBody(other);
    if (!body) return;
    ApplyFormula(*body);
    PlayerContact::Play(GateDisplay::IsReducing(calculation) ? SoundKeys::PUNCH : SoundKeys::BUBBLE, 1);
}
