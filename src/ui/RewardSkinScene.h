#pragma once
// The reward-skin screen's controller, opened by the result screen once the skin progress is full.
// When enabled it shows the skin the progress has earned (ShopManager::SkinInProgress of the profile's
// UnlockSkinIndex): its preview picture and its id in capitals, popping the picture's card in. Claiming
// grants and wears that skin, starts the progress towards the next one, and starts a new run.
//
// With every skin owned there is nothing to grant: the content's picture and caption stay, and a
// claim only starts a new run (after a warning), leaving the progress as it is.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Scene.h"

class RewardSkinScene final : public Scene {
public:
    /// Seconds of the preview's pop-in.
    static constexpr float PREVIEW_POP_TIME = 0.45f;

    /// Shows the skin's preview picture.
    engine::Handle<engine::Image> preview;
    /// Popped in when the screen opens (the picture with its frame); the picture alone when not set.
    engine::Handle<engine::Transform> card;
    /// Shows the skin's id, in capitals.
    engine::Handle<engine::Text> skinNameText;
    /// The claim button; it stops responding once pressed.
    engine::Handle<engine::Button> claimButton;

    /// Shows the skin in progress (see the top of this file).
    void OnEnable() override;

    /// Grants the shown skin (ShopManager::Unlock, worn), Profile::CreateNewSkinProgress, reloads
    /// Gameplay and closes this screen. Only the first press counts.
    void OnClaimClicked();

    /// The skin this screen grants now: empty when every skin is owned (or there is no shop).
    static std::string SkinToGrant();

    static void Reflect(engine::TypeInfo<RewardSkinScene>& t) {
        t.Inherit<Scene>()
            .Field("preview", &RewardSkinScene::preview)
            .Field("card", &RewardSkinScene::card)
            .Field("skinNameText", &RewardSkinScene::skinNameText)
            .Field("claimButton", &RewardSkinScene::claimButton)
            .Method("OnClaimClicked", &RewardSkinScene::OnClaimClicked);
    }

private:
    engine::Tween pop_;
    bool claimed_ = false;
};
