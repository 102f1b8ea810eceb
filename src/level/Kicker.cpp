/*
 * Turns a player contact into one jump, disabling the pad's collider, if Start found one, before
 * calling Jump.
 */
#include "level/Kicker.h"

#include "level/PlayerContact.h"
#include "player/PlayerController.h"

void Kicker::Start() { col = GetComponent<engine::Collider>(); }

void Kicker::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    if (col) col->SetEnabled(false);
    if (PlayerController* controller = other.GetGameObject()->GetComponent<PlayerController>()) controller->Jump();
}
