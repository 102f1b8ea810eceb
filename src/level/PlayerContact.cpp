#include "level/PlayerContact.h"

#include "engine/platform/Handheld.h"
#include "frame/GameConst.h"
#include "player/Player.h"
#include "playerdata/UserSettings.h"
#include "services/SoundManager.h"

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
    UserSettings* settings = UserSettings::Instance();
    if (settings && settings->VibrateOn()) engine::Handheld::Vibrate();
}

void PlayerContact::Consume(const engine::Handle<engine::Collider>& col, const engine::Handle<engine::GameObject>& model,
                            const engine::Handle<engine::GameObject>& fx) {
    if (col) col->SetEnabled(false);
    if (model) model->SetActive(false);
    if (fx) fx->SetActive(true);
}
