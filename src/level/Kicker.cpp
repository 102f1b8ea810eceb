/*
 * Spends its trigger on the character's first contact, asks the contact's controller to jump, then
 * polls the controller's jumping flag each frame until it has been set and is clear again.
 */
#include "level/Kicker.h"

#include "engine/core/Transform.h"
#include "level/PlayerContact.h"
#include "player/PlayerController.h"

void Kicker::Start() {
    col = GetComponent<engine::Collider>();
    if (dust) dust->SetActive(false);
}

void Kicker::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerContact::IsPlayer(other)) return;
    if (col) col->SetEnabled(false);
    if (PlayerController* controller = other.GetGameObject()->GetComponent<PlayerController>()) {
        controller->Jump();
        jumper_ = controller;
        airborne_ = false;
    }
}

void Kicker::Update() {
    const PlayerController* controller = jumper_.Get();
    if (!controller) return;
    if (controller->jumping) {
        airborne_ = true;
        return;
    }
    // Jump() may start the flight a frame late; only a jump seen in the air can land.
    if (!airborne_) return;
    // Letting go of the jumper makes the dust burst once; the local controller pointer still gives
    // the landing position below.
    jumper_.Reset();
    if (engine::GameObject* cloud = dust.Get()) {
        cloud->GetTransform()->SetPosition(controller->GetTransform()->GetPosition());
        cloud->SetActive(true);
    }
}
