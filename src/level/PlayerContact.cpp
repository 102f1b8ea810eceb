/*
 * Holds the steps that track objects share when something enters their trigger: recognise the
 * character, find its body, use up the pickup, give feedback.
 */
#include "level/PlayerContact.h"

#include "frame/GameConst.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "services/SoundManager.h"
#include "services/Vibration.h"

bool PlayerContact::IsPlayer(const engine::Collider& other) {
    return other.GetTag() == GameConst::Data().playertag;
}

Player* PlayerContact::FindBody(const engine::Collider& other) {
    return other.GetGameObject()->GetComponentInChildren<Player>(false);
}

void PlayerContact::Play(const std::string& key, float volume) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(key, volume);
}

void PlayerContact::Hit(const std::string& key) {
    Play(key, 1);
    Vibration::Play(Vibration::Kind::Hit);
    // Instance is empty once the latest controller is destroyed, and the hit then only sounds and
    // rumbles. HIT_SHAKE gives a starting amplitude of 0.6 × 0.35 = 0.21 metres.
    if (CameraController* camera = CameraController::Instance->Get()) camera->Shake(CameraController::HIT_SHAKE);
}

void PlayerContact::Consume(const engine::Handle<engine::Collider>& col, const engine::Handle<engine::GameObject>& model,
                            const engine::Handle<engine::GameObject>& fx) {
    if (col) col->SetEnabled(false);
    if (model) model->SetActive(false);
    if (fx) fx->SetActive(true);
}
