/*
 * Fills the screen on enable and settles the claim on a press, both from SkinToGrant. The id is
 * worked out afresh each time instead of being kept, so preview and grant agree only while the
 * profile's index and the shop's progress skin stay unchanged between the two. claimed_ is the one
 * flag they share: enabling clears it, the first press sets it.
 */
#include "ui/RewardSkinScene.h"

#include <cctype>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tweens.h"
#include "frame/SceneMaster.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"

void RewardSkinScene::OnEnable() {
    claimed_ = false;
    const std::string id = SkinToGrant();
    if (id.empty()) return;
    if (engine::Text* caption = skinNameText.Get()) {
        std::string upper = id;
        // std::toupper is undefined for negative values, which a plain char can hold, hence the
        // unsigned char step.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        caption->text = upper;
    }
    engine::Image* picture = preview.Get();
    if (!picture) return;
    if (const ShopManager* shop = ShopManager::Instance()) {
        const std::string sprite = shop->GetSkinPreview(id);
        if (!sprite.empty()) picture->sprite = sprite;
    }
    engine::Transform* transform = card ? card.Get() : picture->GetTransform();
    // A pop still running from an earlier enable would keep writing the same scale.
    pop_.Kill();
    transform->SetLocalScale(engine::Vector3::Zero());
    pop_ = engine::Tweens::Scale(transform, 1, PREVIEW_POP_TIME).SetEase(engine::Ease::OutBack);
}

void RewardSkinScene::OnClaimClicked() {
    if (claimed_) return;
    claimed_ = true;
    if (engine::Button* button = claimButton.Get()) button->interactable = false;
    const std::string id = SkinToGrant();
    if (id.empty()) {
        engine::Log::Warning("RewardSkinScene: every skin is owned, so there is no skin to grant; starting a new run");
    } else {
        // A non-empty id proves that SkinToGrant found both the shop and the profile, so neither
        // is checked again.
        ShopManager::Instance()->Unlock(id, true);
        Profile::Instance()->CreateNewSkinProgress();
    }
    if (SceneMaster* scenes = SceneMaster::Instance()) {
        scenes->ReloadScene(SceneID::Gameplay);
        scenes->CloseScene(SceneID::RewardSkin);
    }
}

std::string RewardSkinScene::SkinToGrant() {
    const ShopManager* shop = ShopManager::Instance();
    const Profile* profile = Profile::Instance();
    if (!shop || !profile) return {};
    return shop->SkinInProgress(profile->UnlockSkinIndex());
}
