#include "level/FormulaGate.h"

#include "level/GateDisplay.h"
#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void FormulaGate::OnEnable() { ApplyDisplay(); }

void FormulaGate::ApplyDisplay() {
    GateDisplay::Apply(calculation, calculationTextMesh.Get(), red.Get(), blue.Get());
}

void FormulaGate::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    // Panel, text and trigger go at once, so the gate cannot fire again.
    GetGameObject()->SetActive(false);
    Player* body = PlayerContact::FindBody(other);
    if (!body) return;
    ApplyFormula(*body);
    PlayerContact::Play(GateDisplay::IsReducing(calculation) ? SoundKeys::PUNCH : SoundKeys::BUBBLE, 1);
}
