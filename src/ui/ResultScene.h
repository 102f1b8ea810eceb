#pragma once
// The result screen's controller, opened over the gameplay scene at the end of every run. When it is
// enabled it shows the outcome (FinishLine::Finished), the run's gems (Gem::Earned, and × X_GEM), the
// balance, and the skin progress with the picture of the skin worked towards; it adds SKIN_STEP to the
// skin progress (capped at 1) and, after a win, raises the level. Leaving pays the run's gems into
// the balance: collect (OnCloseClicked) after COLLECT_DELAY, then Close; replay at once, then a new run.
//
// The ×X_GEM and skip buttons do nothing yet; `collectAnimation` is held for the content, which starts
// it on collect and may count the balance up with OnCollectStep.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/time/Coroutine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/GameEvent.h"
#include "frame/Scene.h"
#include "ui/CollectAnimation.h"

class ResultScene final : public Scene {
public:
    /// What the multiplied reward multiplies the run's gems by.
    static constexpr int X_GEM = 5;
    /// Skin progress one result screen adds (single precision: six of them reach exactly 1).
    static constexpr float SKIN_STEP = 1.0f / 6.0f;
    /// The collect button pops in after this many seconds, over BUTTON_POP_TIME.
    static constexpr float BUTTON_POP_DELAY = 2;
    static constexpr float BUTTON_POP_TIME = 0.2f;
    /// Seconds the skin progress fill takes from the old value to the new.
    static constexpr float FILL_TIME = 1.5f;
    /// Unscaled seconds between the collect press and the payment.
    static constexpr float COLLECT_DELAY = 0.5f;
    /// percentText once the progress is full: a skin waits, or every skin is owned already.
    static constexpr const char* NEW_SKIN_TEXT = "NEW SKIN";
    static constexpr const char* ALL_SKINS_TEXT = "COMING SOON";

    /// Gems earned in the run.
    engine::Handle<engine::Text> gemText;
    /// The player's gem balance.
    engine::Handle<engine::Text> globalGemText;
    /// The run's gems × X_GEM.
    engine::Handle<engine::Text> xGemText;
    /// Shown after a win / after a loss (the other is hidden).
    engine::Handle<engine::GameObject> winGroup;
    engine::Handle<engine::GameObject> loseGroup;
    /// The collect button; it pops in after BUTTON_POP_DELAY.
    engine::Handle<engine::Button> gemButton;
    engine::Handle<engine::Button> xGemButton;
    /// Skin progress as "N%", then a status word once full.
    engine::Handle<engine::Text> percentText;
    /// Gem effect shown when the player collects.
    engine::Handle<engine::GameObject> gemFX;
    /// Held for the content; this code does not start it.
    engine::Handle<CollectAnimation> collectAnimation;
    /// The skin progress fill; its parent object carries the picture's backing image.
    engine::Handle<engine::Image> fillSkin;

    /// The opening sequence (see the top of this file), in the designed order.
    void OnEnable() override;
    /// Stops listening for coin changes (when the bus still exists).
    void OnDisable() override;

    /// globalGemText := Profile.Coins (parameter ignored).
    void OnCoinChange(GameEvent type, engine::Component* sender, const EventParam& param);

    /// Collect: shows gemFX, turns both reward buttons off, and after COLLECT_DELAY unscaled seconds
    /// pays Gem::Earned into the balance and calls Close. Ignored once the player is leaving.
    void OnCloseClicked();
    /// Replay: turns both reward buttons off, pays Gem::Earned at once, reloads Gameplay and closes
    /// this screen, without the skin reward check. Ignored once the player is leaving.
    void OnReplayClicked();
    /// No effect yet (the multiplied reward grants nothing).
    void OnXGemClicked() {}
    /// No effect.
    void OnSkipLevelClicked() {}
    /// While a collect waits for its payment, shows the balance counted towards the paid one:
    /// CountedBalance(balance at the press, Gem::Earned, progress). Otherwise nothing. For the collect
    /// animation's stepEvent.
    void OnCollectStep(float progress);

    /// Opens RewardSkin when the skin progress is full and some skin is not owned yet, else reloads
    /// Gameplay; then closes this screen.
    void Close();

    /// The ceiling of the linear blend from `from` to `from + amount` at `progress`.
    static int CountedBalance(int from, int amount, float progress);
    /// percentText for progress `value`: value × 100 rounded half to even, then "%".
    static std::string PercentLabel(float value);

    static void Reflect(engine::TypeInfo<ResultScene>& t) {
        t.Inherit<Scene>()
            .Field("gemText", &ResultScene::gemText)
            .Field("globalGemText", &ResultScene::globalGemText)
            .Field("xGemText", &ResultScene::xGemText)
            .Field("winGroup", &ResultScene::winGroup)
            .Field("loseGroup", &ResultScene::loseGroup)
            .Field("gemButton", &ResultScene::gemButton)
            .Field("xGemButton", &ResultScene::xGemButton)
            .Field("percentText", &ResultScene::percentText)
            .Field("gemFX", &ResultScene::gemFX)
            .Field("collectAnimation", &ResultScene::collectAnimation)
            .Field("fillSkin", &ResultScene::fillSkin)
            .Method("OnCloseClicked", &ResultScene::OnCloseClicked)
            .Method("OnReplayClicked", &ResultScene::OnReplayClicked)
            .Method("OnXGemClicked", &ResultScene::OnXGemClicked)
            .Method("OnSkipLevelClicked", &ResultScene::OnSkipLevelClicked)
            .Method("OnCollectStep", &ResultScene::OnCollectStep);
    }

private:
    /// Puts the preview of the skin in progress into fillSkin and its parent's image, if it has one.
    void ShowSkinInProgress();
    /// Adds SKIN_STEP to the profile's skin progress and starts the fill tween.
    void AdvanceSkinProgress();
    /// Both reward buttons stop responding.
    void DisableRewardButtons();
    /// Gem::Earned into the balance.
    void Pay();
    engine::Coroutine IECollect();

    engine::Tween buttonPop_;
    engine::Tween fill_;
    bool leaving_ = false;
    // The balance the collect counts from, while its payment is pending.
    bool counting_ = false;
    int countFrom_ = 0;
    int countAmount_ = 0;
};
