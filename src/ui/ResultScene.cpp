#include "ui/ResultScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Maths.h"
#include "engine/math/Vector3.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "frame/EventManager.h"
#include "frame/SceneMaster.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/Player.h"
#include "playerdata/Profile.h"
#include "services/AdsManager.h"
#include "services/SoundKeys.h"
#include "services/SoundManager.h"
#include "shop/ShopManager.h"

void ResultScene::OnEnable() {
    leaving_ = false;
    counting_ = false;
    watchingAd_ = false;
    shownAd_.reset();

    if (EventManager* bus = EventManager::Instance())
        bus->AddListener(GameEvent::OnCoinChange, OnEvent::Of(this, &ResultScene::OnCoinChange));
    OnCoinChange(GameEvent::OnCoinChange, this, {});

    const bool win = FinishLine::Finished;
    if (engine::Text* label = gemText.Get()) label->text = std::to_string(Gem::Earned);
    if (engine::Text* label = xGemText.Get()) label->text = std::to_string(static_cast<int64_t>(Gem::Earned) * X_GEM);
    if (engine::GameObject* group = winGroup.Get()) group->SetActive(win);
    if (engine::GameObject* group = loseGroup.Get()) group->SetActive(!win);
    Reveal(win);
    engine::World* world = engine::World::Current();
    const int earned = Stars(win, world ? world->FindObjectOfType<Player>() : nullptr);
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::GameObject* lit = stars[i].Get()) lit->SetActive(static_cast<int>(i) < earned);

    if (engine::Button* button = gemButton.Get()) {
        engine::Transform* transform = button->GetTransform();
        buttonPop_.Kill();
        transform->SetLocalScale(engine::Vector3::Zero());
        buttonPop_ = engine::Tweens::Scale(transform, 1, BUTTON_POP_TIME)
                         .SetEase(engine::Ease::OutBack)
                         .SetDelay(BUTTON_POP_DELAY);
    }

    ShowSkinInProgress();
    AdvanceSkinProgress();
    PayOnOpening();

    if (engine::GameObject* fx = gemFX.Get()) fx->SetActive(false);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(win ? SoundKeys::WIN : SoundKeys::LOSE, 1);
    if (win) {
        if (Profile* profile = Profile::Instance()) profile->Level(profile->Level() + 1);
    }
    Update();  // the ×X_GEM button is right from the first drawn frame
}

void ResultScene::Reveal(bool win) {
    engine::CanvasGroup* group = screenGroup.Get();
    if (!group) return;
    reveal_.Kill();
    group->alpha = win ? 1.0f : 0.0f;
    group->interactable = win;
    group->blocksRaycasts = win;
    if (win) return;
    reveal_ = engine::Tweens::Fade(group, 1, LOSE_FADE_TIME).SetDelay(LOSE_HOLD).OnComplete([shown = screenGroup] {
        if (engine::CanvasGroup* g = shown.Get()) {
            g->interactable = true;
            g->blocksRaycasts = true;
        }
    });
}

int ResultScene::Stars(bool won, int32_t weightHundredths, int32_t tallHundredths) {
    if (!won) return 0;
    const int64_t sum = static_cast<int64_t>(weightHundredths) + tallHundredths;
    return sum >= THREE_STARS_SUM ? 3 : sum >= TWO_STARS_SUM ? 2 : 1;
}

int ResultScene::Stars(bool won, const Player* body) {
    if (!body) return won ? 1 : 0;
    return Stars(won, body->WeightHundredths(), body->TallHundredths());
}

void ResultScene::OnDisable() {
    // Also runs while the application tears down, when the bus may be gone already.
    if (EventManager* bus = EventManager::Instance())
        bus->RemoveEvent(GameEvent::OnCoinChange, OnEvent::Of(this, &ResultScene::OnCoinChange));
}

void ResultScene::Update() {
    if (watchingAd_) {
        // The manager lets go of the ad it showed once that closes or fails to show, and an ad that could
        // show again never went on screen: either way its reward is not coming.
        const AdsManager* ads = Ads();
        const std::shared_ptr<engine::AdsSdk::RewardedAd> shown = shownAd_.lock();
        if (!ads || !shown || ads->rewardedAdd != shown || shown->CanShow()) GiveButtonsBack();
    }
    if (leaving_) return;
    if (engine::Button* button = xGemButton.Get()) {
        const AdsManager* ads = Ads();
        button->interactable = ads && ads->IsRewardedAdReady();
    }
}

void ResultScene::OnCoinChange(GameEvent, engine::Component*, const EventParam&) {
    // While a reward is counted up the label belongs to the count, which ends on the paid balance.
    if (counting_) return;
    engine::Text* label = globalGemText.Get();
    if (label == nullptr) return;
    if (Profile* profile = Profile::Instance()) label->text = std::to_string(profile->Coins());
}

void ResultScene::PayOnOpening() {
    Profile* profile = Profile::Instance();
    if (!profile) return;
    // The level and the skin progress advance as the screen opens: a player who closes the game here
    // must not keep those and lose the gems. The label still shows the old balance and counts up when
    // the player collects.
    countFrom_ = profile->Coins();
    counting_ = true;
    profile->AddCoins(Gem::Earned);
    countAmount_ = profile->Coins() - countFrom_;
}

void ResultScene::ShowSkinInProgress() {
    ShopManager* shop = ShopManager::Instance();
    Profile* profile = Profile::Instance();
    if (!shop || !profile) return;
    // No skin left (every one owned) or no picture made for it: the content's pictures stay.
    const std::string id = shop->SkinInProgress(profile->UnlockSkinIndex());
    if (id.empty()) return;
    const std::string picture = shop->GetSkinPreview(id);
    if (picture.empty()) return;
    engine::Image* fill = fillSkin.Get();
    if (!fill) return;
    fill->sprite = picture;
    if (engine::GameObject* parent = fill->GetGameObject()->GetParent()) {
        if (engine::Image* backing = parent->GetComponent<engine::Image>()) backing->sprite = picture;
    }
}

void ResultScene::AdvanceSkinProgress() {
    Profile* profile = Profile::Instance();
    if (!profile) return;
    const float from = profile->SkinProgress();
    float to = from + SKIN_STEP;
    if (to > 1) to = 1;
    profile->SkinProgress(to);

    const engine::Handle<ResultScene> me = this;
    fill_.Kill();
    fill_ = engine::Tweens::Value(from, to, FILL_TIME,
                                  [me](float value) {
                                      const ResultScene* self = me.Get();
                                      if (!self) return;
                                      if (engine::Image* fill = self->fillSkin.Get()) fill->fillAmount = value;
                                      if (engine::Text* label = self->percentText.Get()) label->text = PercentLabel(value);
                                  })
                .SetTarget(this)
                .OnComplete([me] {
                    const ResultScene* self = me.Get();
                    Profile* profile = Profile::Instance();
                    if (!self || !profile || profile->SkinProgress() < 1) return;
                    engine::Text* label = self->percentText.Get();
                    if (!label) return;
                    const ShopManager* shop = ShopManager::Instance();
                    label->text = shop && shop->IsFullSkin() ? ALL_SKINS_TEXT : NEW_SKIN_TEXT;
                });
}

void ResultScene::OnCloseClicked() {
    if (leaving_) return;
    leaving_ = true;
    if (engine::GameObject* fx = gemFX.Get()) fx->SetActive(true);
    DisableRewardButtons();
    StartSequence(IECollect());
}

engine::Coroutine ResultScene::IECollect() {
    const double pressed = engine::Time::UnscaledTime();
    co_await engine::WaitRealSeconds(COLLECT_DELAY);
    // The flight the content starts with the press is what the player watches: leave when it lands.
    const engine::Handle<ResultScene> me = this;
    if (IsFlightUnderway())
        co_await engine::WaitUntil([me, pressed] {
            const ResultScene* self = me.Get();
            return !self || !self->IsFlightUnderway() || engine::Time::UnscaledTime() - pressed >= MAX_FLIGHT_WAIT;
        });
    EndCount();
    Close();
}

bool ResultScene::IsFlightUnderway() const {
    const CollectAnimation* flight = collectAnimation.Get();
    if (!flight) return false;
    // Each gem vanishes as it reaches the balance, so the flight is over when none is left.
    for (const engine::Handle<engine::Transform>& icon : flight->icons)
        if (const engine::Transform* shown = icon.Get(); shown && shown->GetGameObject()->IsActiveSelf()) return true;
    return false;
}

void ResultScene::OnReplayClicked() {
    if (leaving_) return;
    leaving_ = true;
    DisableRewardButtons();
    EndCount();
    if (SceneMaster* scenes = SceneMaster::Instance()) {
        scenes->ReloadScene(SceneID::Gameplay);
        scenes->CloseScene(SceneID::Result);
    }
}

void ResultScene::OnXGemClicked() {
    if (leaving_) return;
    AdsManager* ads = Ads();
    if (!ads || !ads->IsRewardedAdReady()) return;
    leaving_ = true;
    DisableRewardButtons();
    watchingAd_ = true;
    shownAd_ = ads->rewardedAdd;
    const engine::Handle<ResultScene> me = this;
    if (!ads->ShowRewardedAd([me] {
            if (ResultScene* self = me.Get()) self->OnRewardEarned();
        }))
        GiveButtonsBack();
}

void ResultScene::OnRewardEarned() {
    // Only the ad this screen is waiting for pays, and only once: from here on the screen is leaving.
    if (!watchingAd_) return;
    watchingAd_ = false;
    shownAd_.reset();
    if (engine::GameObject* fx = gemFX.Get()) fx->SetActive(true);
    Profile* profile = Profile::Instance();
    if (!profile) {
        Close();
        return;
    }
    // The run's gems were paid when the screen opened: only the rest of the multiplied reward is
    // paid here, at once rather than at the flight's end, since quitting during the flight must not
    // lose it. The label counts from the balance before the run all the same.
    counting_ = true;
    profile->AddCoins(static_cast<int64_t>(Gem::Earned) * (X_GEM - 1));
    countAmount_ = profile->Coins() - countFrom_;
    CollectAnimation* flight = collectAnimation.Get();
    if (!flight) {
        Close();
        return;
    }
    OnCollectStep(0);
    const engine::Handle<ResultScene> me = this;
    flight->Collect(
        [me] {
            if (ResultScene* self = me.Get()) self->FinishXGem();
        },
        [me](float progress) {
            if (ResultScene* self = me.Get()) self->OnCollectStep(progress);
        },
        flight->moveSpeed);
}

void ResultScene::FinishXGem() {
    // The flight's end comes before its last icons arrive: the label ends on the paid balance, and the
    // arrivals still to come count no more.
    EndCount();
    Close();
}

void ResultScene::GiveButtonsBack() {
    watchingAd_ = false;
    shownAd_.reset();
    leaving_ = false;
    if (engine::Button* button = gemButton.Get()) button->interactable = true;
    // xGemButton follows the next ad's readiness (Update).
}

AdsManager* ResultScene::Ads() {
    AdsManager* ads = ads_.Get();
    if (!ads || !ads->IsEnabled()) {
        ads = AdsManager::Find();
        ads_ = ads;
    }
    return ads;
}

void ResultScene::OnCollectStep(float progress) {
    if (!counting_) return;
    if (engine::Text* label = globalGemText.Get())
        label->text = std::to_string(CountedBalance(countFrom_, countAmount_, progress));
}

void ResultScene::Close() {
    SceneMaster* scenes = SceneMaster::Instance();
    if (!scenes) return;
    const Profile* profile = Profile::Instance();
    const ShopManager* shop = ShopManager::Instance();
    if (profile && shop && profile->SkinProgress() >= 1 && !shop->IsFullSkin())
        scenes->OpenScene(SceneID::RewardSkin);
    else
        scenes->ReloadScene(SceneID::Gameplay);
    scenes->CloseScene(SceneID::Result);
}

int ResultScene::CountedBalance(int from, int amount, float progress) {
    // In double: a float has no room for every balance near the top, and the count must not pass the
    // paid balance there.
    const double blend = static_cast<double>(from) + static_cast<double>(amount) * std::clamp(progress, 0.0f, 1.0f);
    return static_cast<int>(std::ceil(blend));
}

std::string ResultScene::PercentLabel(float value) {
    return std::to_string(engine::Maths::RoundHalfEven(value * 100)) + "%";
}

void ResultScene::DisableRewardButtons() {
    if (engine::Button* button = gemButton.Get()) button->interactable = false;
    if (engine::Button* button = xGemButton.Get()) button->interactable = false;
}

void ResultScene::EndCount() {
    counting_ = false;
    OnCoinChange(GameEvent::OnCoinChange, this, {});
}
