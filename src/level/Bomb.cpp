/*
 * A player contact spends the bomb, then runs the found body's girth and height through one
 * formula.
 */
#include "level/Bomb.h"

#include "level/PlayerContact.h"
#include "player/Player.h"
#include "services/SoundKeys.h"

void Bomb::Start() {
    if (fx) fx->SetActive(false);
    col = GetComponent<engine::Collider>();
}

void Bomb::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    PlayerContact::Consume(col, model, fx);
    Player* body = PlayerContact::FindBody(other);
    // Consume has already run, so a contact without a body still uses up the bomb.
    if (!body) return;
    body->CalculateWeight(calculation);
    body->CalculateTall(calculation);
    PlayerContact::Hit(SoundKeys::EXPLOSION);
}
