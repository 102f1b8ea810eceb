#pragma once
// The result screen's controller, opened over the gameplay scene at the end of every run. When it is
// enabled it shows the outcome (FinishLine::Finished), the run's gems (Gem::Earned, and × X_GEM), the
// balance, and the skin progress with the picture of the skin worked towards; it adds SKIN_STEP to the
// skin progress (capped at 1), pays the run's gems into the balance and, after a win, raises the
// level. The balance label keeps the old balance until the player collects, then counts up to the
// paid one. After a loss the whole screen (`screenGroup`) comes in late, so the death it opens on
// (the head flying off, the body shrinking) is seen for LOSE_HOLD + LOSE_FADE_TIME first; it takes
// no presses until it is fully in. The stars light as many of `stars` as the run earned (see Stars).
// Leaving: collect (OnCloseClicked) closes after COLLECT_DELAY or, while the content's gem flight is
// under way, once its last gem has reached the balance; replay starts a new run at once.
//
// The ×X_GEM button is the multiplied reward through the rewarded ad: pressable while one is loaded,
// it shows the ad and, once the ad grants its reward, pays the rest of Gem::Earned × X_GEM (the run's
// gems are in the balance already), flies the gems of
// `collectAnimation` to the balance counting it up, then Close. An ad that closes without a reward
// gives the buttons back. The content starts `collectAnimation` itself on collect; both count the
// balance up with OnCollectStep. The skip button does nothing.

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/platform/AdsSdk.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/GameEvent.h"
#include "frame/Scene.h"
#include "ui/CollectAnimation.h"

class AdsManager;
class Player;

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
    /// Unscaled seconds from the collect press after which the screen closes even if the gems have not
    /// all landed (ten take about 1.8 s).
    static constexpr float MAX_FLIGHT_WAIT = 4;
    /// percentText once the progress is full: a skin waits, or every skin is owned already.
    /// After a loss: seconds the screen stays clear, then seconds it takes to fade in.
    static constexpr float LOSE_HOLD = 0.6f;
    static constexpr float LOSE_FADE_TIME = 0.4f;
    /// A win earns one star; a body that finishes with Power at least 0.4 (twice what it starts with)
    /// two, at least 0.6 three. As sums of height and girth in hundredths, so the rule is exact.
    static constexpr int32_t TWO_STARS_SUM = 80;
    static constexpr int32_t THREE_STARS_SUM = 120;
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
    /// The multiplied reward; interactable only while a rewarded ad is ready (see Update).
    engine::Handle<engine::Button> xGemButton;
    /// Skin progress as "N%", then a status word once full.
    engine::Handle<engine::Text> percentText;
    /// The whole screen, faded in after a loss.
    engine::Handle<engine::CanvasGroup> screenGroup;
    /// The lit look of each star, in the order they light (left, middle, right).
    std::vector<engine::Handle<engine::GameObject>> stars;
    /// Gem effect shown when the player collects.
    engine::Handle<engine::GameObject> gemFX;
    /// The gems' flight to the balance: the content starts it on collect, this code after an ad's reward.
    engine::Handle<CollectAnimation> collectAnimation;
    /// The skin progress fill; its parent object carries the picture's backing image.
    engine::Handle<engine::Image> fillSkin;

    /// The opening sequence (see the top of this file), in the designed order.
    void OnEnable() override;
    /// Stops listening for coin changes (when the bus still exists).
    void OnDisable() override;
    /// Until the player leaves: xGemButton is interactable exactly while AdsManager::Find() has a rewarded
    /// ad ready. While the ad shown for it is up: notices when it went away without its reward.
    void Update() override;

    /// globalGemText := Profile.Coins (parameter ignored).
    void OnCoinChange(GameEvent type, engine::Component* sender, const EventParam& param);

    /// Collect: shows gemFX, turns both reward buttons off, and after COLLECT_DELAY unscaled seconds,
    /// and once no gem of `collectAnimation` is still in the air (at most MAX_FLIGHT_WAIT after the
    /// press), shows the paid balance and calls Close. Ignored once the player is leaving.
    void OnCloseClicked();
    /// Replay: turns both reward buttons off, reloads Gameplay and closes this screen, without the
    /// skin reward check. Ignored once the player is leaving.
    void OnReplayClicked();
    /// The multiplied reward, when a rewarded ad is ready and the player is not leaving: turns both
    /// reward buttons off and shows the ad. Its reward raises the balance to what it was before the run
    /// plus Gem::Earned × X_GEM at once, then the gems
    /// fly (collectAnimation, counting globalGemText up to the paid balance) and Close follows; without
    /// a collectAnimation Close follows at once. An ad gone without its reward gives the buttons back.
    void OnXGemClicked();
    /// No effect.
    void OnSkipLevelClicked() {}
    /// Until the player has left (from the opening to the end of the collect delay, or of the multiplied
    /// reward's flight), shows CountedBalance(balance before the run, what was paid since, progress).
    /// Otherwise nothing. For the collect animation's stepEvent.
    void OnCollectStep(float progress);

    /// Opens RewardSkin when the skin progress is full and some skin is not owned yet, else reloads
    /// Gameplay; then closes this screen.
    void Close();

    /// Stars a run earns: 0 for a loss, else 1 to 3 by the body's Power at the end (see
    /// THREE_STARS_SUM).
    static int Stars(bool won, int32_t weightHundredths, int32_t tallHundredths);
    /// As above for `body` (one star for a win whose body is gone).
    static int Stars(bool won, const Player* body);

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
            .Field("screenGroup", &ResultScene::screenGroup)
            .Field("stars", &ResultScene::stars)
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
    /// Whether an icon of collectAnimation is on screen (bursting or flying).
    bool IsFlightUnderway() const;
    /// Shows screenGroup at once after a win; after a loss holds it clear, then fades it in.
    void Reveal(bool win);
    /// Gem::Earned into the balance, while the label goes on showing the balance before it.
    void PayOnOpening();
    /// The count-up stops: from now on the label shows the balance.
    void EndCount();
    engine::Coroutine IECollect();
    /// The loaded AdsManager (found again once the one found last is gone), or nullptr.
    AdsManager* Ads();
    /// The shown ad's reward: pays the multiplied gems and leaves (see OnXGemClicked).
    void OnRewardEarned();
    /// The shown ad went away without its reward: the player may choose again.
    void GiveButtonsBack();
    /// Ends the multiplied reward's count-up on the paid balance, then Close.
    void FinishXGem();

    engine::Tween buttonPop_;
    engine::Tween reveal_;
    engine::Tween fill_;
    bool leaving_ = false;
    // The balance before the run, and what was paid since, while the label counts it up.
    bool counting_ = false;
    int countFrom_ = 0;
    int countAmount_ = 0;
    engine::Handle<AdsManager> ads_;
    // The rewarded ad shown for the multiplied reward, while it is up and has not rewarded.
    bool watchingAd_ = false;
    std::weak_ptr<engine::AdsSdk::RewardedAd> shownAd_;
};
