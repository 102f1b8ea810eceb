/*
 * Settles at creation which body the character wears, then passes the movement hooks on to that
 * body's animator. Awake tries the placed body first, then the selected skin's template, then the
 * default skin, placed or instantiated. The result lands in player_, which the hook methods read
 * through FireTrigger, so they do nothing until Awake has filled it.
 */
#include "player/PlayerLoader.h"

#include <memory>
#include <string>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "player/AnimatorNames.h"
#include "shop/ShopManager.h"

void PlayerLoader::Awake() {
    ::Player* placed = GetComponentInChildren<::Player>();
    // Set before the early returns below, so a placed body still answers the hooks when there is
    // no shop or its skin already fits.
    player_ = placed;
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    const std::string skin = shop->CurrentSkin();
    if (placed && placed->GetName() == skin) return CheckBody(skin);

    std::string worn = skin;
    std::shared_ptr<const engine::Template> model = shop->GetSkinModel(skin);
    const std::string fallback = shop->DefaultSkin();
    // When the selected skin is itself the default, a second lookup would ask for the same
    // template, so it is skipped.
    if (!model && fallback != skin) {
        // Without a body no gate, hazard or finish acts on the character, so the run could not be played;
        // the default skin keeps it playable until the content is mended.
        engine::Log::Warning("PlayerLoader on '" + GetName() + "': no skin template '" + ShopManager::SKIN_FOLDER +
                             skin + "' (missing or invalid); wearing the default skin '" + fallback + "' instead");
        if (placed && placed->GetName() == fallback) return CheckBody(fallback);
        worn = fallback;
        model = shop->GetSkinModel(fallback);
    }
    // Only reached when the placed body is not the one to wear; it is switched off even if no
    // template was found.
    if (placed) placed->GetGameObject()->SetActive(false);
    if (!model) {
        engine::Log::Warning("PlayerLoader on '" + GetName() + "': no skin template '" + ShopManager::SKIN_FOLDER +
                             worn + "', so the character has no body; add it to the content");
        return;
    }
    engine::GameObject* instance = model->Instantiate(GetGameObject());
    player_ = instance->GetComponent<::Player>();
    if (!player_)
        engine::Log::Warning("PlayerLoader on '" + GetName() + "': the skin template '" + ShopManager::SKIN_FOLDER +
                             worn + "' has no Player on its root; the character has no body");
    // Does nothing when the new instance had no Player, since player_ is then empty.
    CheckBody(worn);
}

void PlayerLoader::CheckBody(const std::string& skin) const {
    if (const ::Player* body = player_.Get())
        AnimatorNames::CheckTriggers(body->animator.Get(), AnimatorNames::RUNNER_TRIGGERS, ShopManager::SKIN_FOLDER + skin);
}

void PlayerLoader::Idle() { FireTrigger(AnimatorNames::IDLE); }
void PlayerLoader::Run() { FireTrigger(AnimatorNames::RUN); }
void PlayerLoader::Jump() { FireTrigger(AnimatorNames::JUMP); }

void PlayerLoader::FireTrigger(const char* trigger) {
    ::Player* body = player_.Get();
    // A hook raised after death is dropped, so a landing jump cannot set "run" or "idle" on a dead
    // body.
    if (!body || body->Dead()) return;
    if (engine::Animator* machine = body->animator.Get()) machine->SetTrigger(trigger);
}
