#include "level/Gem.h"

#include "level/PlayerContact.h"
#include "services/SoundKeys.h"

void Gem::Start() {
    if (fx) fx->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Gem::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Earned += VALUE;
    PlayerContact::Consume(col, model, fx);
    PlayerContact::Play(SoundKeys::COLLECT, 1);
}
