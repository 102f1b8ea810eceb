/*
 * Static helpers that a trigger handler combines: a tag test to filter contacts, a lookup of the
 * body, and the switching and sound that follow.
 */
#include "level/PlayerContact.h"

#include "frame/GameConst.h"
#include "player/Player.h"
#include "services/SoundManager.h"

bool PlayerContact::IsPlayer(const engine::Collider& other) {
    return other.GetTag() == GameConst::Data().playertag;
}

Player* PlayerContact::FindBody(const engine::Collider& other) {
    return other.GetGameObject()->GetComponentInChildren<Player>(false);
}

void PlayerContact::Play(const std::string& key, float volume) {
    // The manager is fetched on every call, so no pointer to it is kept; without one the sound is
    // dropped.
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(key, volume);
}

void PlayerContact::Consume(const engine::Handle<engine::Collider>& col, const engine::Handle<engine::GameObject>& model,
                            const engine::Handle<engine::GameObject>& fx) {
    if (col) col->SetEnabled(false);
    if (model) model->SetActive(false);
    if (fx) fx->SetActive(true);
}
