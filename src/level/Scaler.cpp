/*
 * Takes the pickup through the PlayerContact helpers, then hands its formula texts to the Player
 * found.
 */
#include "level/Scaler.h"

#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void Scaler::Start() {
    if (fx) fx->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Scaler::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    PlayerContact::Consume(col, model, fx);
    Player* body = PlayerContact::FindBody(other);
    // Already consumed here, so a contact without a body still uses it up.
    if (!body) return;
    body->CalculateWeight(calculationWeight);
    body->CalculateTall(calculationTall);
    PlayerContact::Play(SoundKeys::HIT, 1);
}
