#include "level/Gem.h"

#include <string>

#include "level/PlayerContact.h"
#include "services/SoundKeys.h"

void Gem::Start() {
    if (fx) fx->SetActive(false);
    if (engine::TextMesh* label = pop.Get()) {
        // The pop says what the pickup pays, so a change of VALUE cannot leave a stale "+5" in content.
        label->text = "+" + std::to_string(VALUE);
        label->GetGameObject()->SetActive(false);
    }
    col = GetComponent<engine::Collider>();
}

void Gem::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Earned += VALUE;
    PlayerContact::Consume(col, model, fx);
    if (engine::TextMesh* label = pop.Get()) label->GetGameObject()->SetActive(true);
    PlayerContact::Play(SoundKeys::COLLECT, 1);
}
