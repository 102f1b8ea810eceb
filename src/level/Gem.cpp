/*
 * Turns a player contact into 5 on the class-wide Earned, so three gems add 15, then consumes the
 * pickup.
 */
#include "level/Gem.h"

#include "level/PlayerContact.h"

void Gem::Start() {
    if (fx) fx->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Gem::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    Earned += VALUE;
    PlayerContact::Consume(col, model, fx);
    PlayerContact::Play("collect", 1);
}
