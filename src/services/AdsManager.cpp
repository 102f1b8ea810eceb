/*
 * Keeps one interstitial and one rewarded ad in stock, and each kind runs through the same loop. A
 * load call drops the held ad and asks the SDK; the answer handler either stores the new ad and
 * attaches its events, or schedules a retry; closing or failing to show leads back to the load
 * call. The two kinds share the retry, event and report helpers, which pick the ad and Retry
 * record by AdType. SDK callbacks hold a handle instead of a plain pointer, because they may run
 * after the component is gone. Ad unit ids must be read in Awake before Start makes the first
 * requests.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/content/FieldCode.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/AdsSettings.h"
#include "services/Analytics.h"

using engine::AdsSdk;
using engine::Log;

namespace {

/// The shortest decimal that reads back as the same number: 1 → "1", 2.5 → "2.5".
std::string Amount(double amount) {
    // to_chars writes no terminating zero, so the string is built from the written range. The
    // shortest form of a double needs fewer than 32 characters; to_string only covers a reported
    // error.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, amount);
    return ec == std::errc() ? std::string(text, end) : std::to_string(amount);
}

}  // namespace

AdsManager* AdsManager::Find() {
    engine::World* world = engine::World::Current();
    return world ? world->FindObjectOfType<AdsManager>() : nullptr;
}

void AdsManager::Awake() {
    logLine_.reserve(LOG_LINE_ROOM);
    const engine::AdsSettings settings = engine::AdsSettings::Load();
    _adUnitId = settings.interstitialUnitId;
    _adUnitIdd = settings.rewardedUnitId;
    bannerUnitId_ = settings.bannerUnitId;
    requestKeyword_ = settings.requestKeyword;
}

void AdsManager::Start() {
    AdsSdk& sdk = AdsSdk::Current();
    sdk.Initialize([] {});
    RequestBanner();
    // The full-screen ads wait for the SDK's ready callback, while the banner above is requested
    // without waiting for it. The handle is resolved anew for each load, so the second does not
    // rely on the component having survived the first.
    engine::Handle<AdsManager> self = this;
    sdk.Initialize([self] {
        if (AdsManager* ads = self.Get()) ads->LoadInterstitialAd();
        if (AdsManager* ads = self.Get()) ads->LoadRewardedAd();
    });
}

void AdsManager::OnDestroy() {
    // Destroy comes before reset because reset only gives up this component's share. The pointers
    // are public, so another holder could otherwise keep an ad alive.
    if (bannerView) bannerView->Destroy();
    if (interstitialAd) interstitialAd->Destroy();
    if (rewardedAdd) rewardedAdd->Destroy();
    bannerView.reset();
    interstitialAd.reset();
    rewardedAdd.reset();
}

void AdsManager::RequestBanner() {
    if (bannerView) bannerView->Destroy();  // only when called again: the banner of the last call goes
    bannerView = AdsSdk::Current().CreateBannerView(bannerUnitId_, AdsSdk::STANDARD_BANNER, AdsSdk::BannerPosition::Top);
    engine::Handle<AdsManager> self = this;
    // The banner's callbacks carry their own copy of the unit id, so they report the unit this
    // banner was created for even if bannerUnitId_ changes later.
    const std::string unitId = bannerUnitId_;
    bannerView->onLoaded = [self, unitId] {
        if (AdsManager* ads = self.Get()) ads->Report(AdAction::Loaded, AdType::Banner, unitId);
    };
    // A failed banner is only logged: the retry records serve the two full-screen kinds, and no
    // banner failure goes to Analytics.
    bannerView->onLoadFailed = [](const AdsSdk::Error& error) {
        Log::Warning("Banner ad failed to load an ad with error : " + error.Text());
    };
    bannerView->onClicked = [self, unitId] {
        if (AdsManager* ads = self.Get()) ads->Report(AdAction::Clicked, AdType::Banner, unitId);
    };
    // Handlers are attached and the request is reported before Load, so even an answer given
    // inside Load is caught and its Loaded event follows Request.
    Report(AdAction::Request, AdType::Banner, unitId);
    bannerView->Load(AdsSdk::Request{});
}

void AdsManager::LoadInterstitialAd() {
    // A load from content may come while a retry is waiting. Without this stop, the retry would
    // fire later and throw away the ad this call had just obtained.
    StopRetry(interstitialRetry_);
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    Log::Info("Loading the interstitial ad.");
    AdsSdk::Request request;
    if (!requestKeyword_.empty()) request.keywords.push_back(requestKeyword_);
    Report(AdAction::Request, AdType::Interstitial, _adUnitId);
    engine::Handle<AdsManager> self = this;
    AdsSdk::Current().LoadInterstitial(
        _adUnitId, request, [self](std::shared_ptr<AdsSdk::InterstitialAd> ad, const AdsSdk::Error* error) {
            // The answer can arrive after the component was destroyed. Nobody would then hold the
            // ad, so it is destroyed here instead of being left with the SDK.
            if (AdsManager* ads = self.Get())
                ads->OnInterstitialLoaded(std::move(ad), error);
            else if (ad)
                ad->Destroy();
        });
}

void AdsManager::OnInterstitialLoaded(std::shared_ptr<AdsSdk::InterstitialAd> ad, const AdsSdk::Error* error) {
    // An error counts as failure even when an ad came with it; that ad is destroyed and never
    // stored. An answer with neither ad nor error is also a failure, logged with empty error text.
    if (!ad || error) {
        Log::Error("interstitial ad failed to load an ad with error : " + (error ? error->Text() : std::string()));
        if (ad) ad->Destroy();
        RetryLater(AdType::Interstitial);
        return;
    }
    Log::Info(logLine_.assign("Interstitial ad loaded with response : ").append(ad->ResponseInfoText()));
    // Two loads were out at once (a retry and a call from content): the later answer wins.
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd = std::move(ad);
    // Success ends the run of failures, so the next failure waits the first delay again.
    interstitialRetry_.nextSeconds = FIRST_RETRY_SECONDS;
    Report(AdAction::Loaded, AdType::Interstitial, interstitialAd->UnitId());
    // Watching starts after the ad is stored, because the event handlers look up the held ad and
    // not the one passed here.
    Watch(*interstitialAd, AdType::Interstitial);
}

void AdsManager::LoadRewardedAd() {
    // Same order as for the interstitial: cancel the waiting retry, drop the held ad, then ask.
    // From here until a load succeeds, IsRewardedAdReady returns false.
    StopRetry(rewardedRetry_);
    if (rewardedAdd) {
        rewardedAdd->Destroy();
        rewardedAdd.reset();
    }
    Log::Info("Loading the rewarded ad.");
    Report(AdAction::Request, AdType::RewardedVideo, _adUnitIdd);
    engine::Handle<AdsManager> self = this;
    AdsSdk::Current().LoadRewarded(
        _adUnitIdd, AdsSdk::Request{}, [self](std::shared_ptr<AdsSdk::RewardedAd> ad, const AdsSdk::Error* error) {
            if (AdsManager* ads = self.Get())
                ads->OnRewardedLoaded(std::move(ad), error);
            else if (ad)
                ad->Destroy();
        });
}

void AdsManager::OnRewardedLoaded(std::shared_ptr<AdsSdk::RewardedAd> ad, const AdsSdk::Error* error) {
    if (!ad || error) {
        Log::Error("Rewarded ad failed to load an ad with error : " + (error ? error->Text() : std::string()));
        if (ad) ad->Destroy();
        RetryLater(AdType::RewardedVideo);
        return;
    }
    Log::Info(logLine_.assign("Rewarded ad loaded with response : ").append(ad->ResponseInfoText()));
    if (rewardedAdd) rewardedAdd->Destroy();
    rewardedAdd = std::move(ad);
    rewardedRetry_.nextSeconds = FIRST_RETRY_SECONDS;
    Report(AdAction::Loaded, AdType::RewardedVideo, rewardedAdd->UnitId());
    Watch(*rewardedAdd, AdType::RewardedVideo);
}

void AdsManager::Watch(AdsSdk::FullScreenAd& ad, AdType type) {
    // Each event captures no more than the handle and the kind, so that it fits inside its
    // std::function and watching a newly loaded ad allocates nothing. The ad whose event runs is the
    // one held now (a replaced ad is destroyed and reports nothing), so its unit id is read from there.
    engine::Handle<AdsManager> self = this;
    ad.events.onOpened = [self, type] {
        if (AdsManager* ads = self.Get()) ads->ReportHeld(AdAction::Show, type);
    };
    ad.events.onClicked = [self, type] {
        if (AdsManager* ads = self.Get()) ads->ReportHeld(AdAction::Clicked, type);
    };
    ad.events.onClosed = [self, type] {
        if (AdsManager* ads = self.Get()) ads->ReloadIfUsed(type);
    };
    ad.events.onFailedToShow = [self, type](const AdsSdk::Error& error) {
        Log::Warning(std::string(type == AdType::Interstitial ? "Interstitial" : "Rewarded") +
                     " ad failed to show with error : " + error.Text());
        if (AdsManager* ads = self.Get()) {
            // The failure is reported before the reload, since the reload drops the held ad and
            // its unit id could then no longer be read from it.
            ads->ReportHeld(AdAction::FailedShow, type);
            ads->ReloadIfUsed(type);
        }
    };
}

void AdsManager::ReportHeld(AdAction action, AdType type) {
    // The two pointers have different types, so one branch is cast to the common base for the
    // conditional to compile.
    const AdsSdk::FullScreenAd* held = type == AdType::Interstitial
                                           ? static_cast<const AdsSdk::FullScreenAd*>(interstitialAd.get())
                                           : rewardedAdd.get();
    // With no ad held, the configured unit id of that kind stands in, so the event still names a
    // placement.
    Report(action, type, held ? held->UnitId() : type == AdType::Interstitial ? _adUnitId : _adUnitIdd);
}

void AdsManager::ReloadIfUsed(AdType type) {
    // The ad that is used up is the one held now, so the next load replaces exactly it.
    if (type == AdType::Interstitial) {
        // An ad that can still be shown is kept, so a close event does not by itself cost a new
        // request.
        if (!interstitialAd || !interstitialAd->CanShow()) LoadInterstitialAd();
    } else if (!rewardedAdd || !rewardedAdd->CanShow()) {
        LoadRewardedAd();
    }
}

void AdsManager::ShowAd() {
    if (!interstitialAd || !interstitialAd->CanShow()) {
        Log::Error("Interstitial ad is not ready yet.");
        return;
    }
    Log::Info("Showing interstitial ad.");
    interstitialAd->Show();
}

void AdsManager::ShowRewardedAd() { ShowRewardedAd(nullptr); }

bool AdsManager::IsRewardedAdReady() const { return rewardedAdd && rewardedAdd->CanShow(); }

bool AdsManager::ShowRewardedAd(std::function<void()> onReward) {
    if (!IsRewardedAdReady()) return false;
    engine::Handle<AdsManager> self = this;
    // The unit id is captured now because the held ad may have been replaced by the time the
    // reward arrives. The caller's callback does not depend on this component: it runs even if the
    // handle has become empty, so it must guard its own targets.
    rewardedAdd->Show([self, unitId = rewardedAdd->UnitId(), onReward = std::move(onReward)](const AdsSdk::Reward& reward) {
        Log::Info("Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + Amount(reward.amount) + ".");
        if (AdsManager* ads = self.Get()) ads->Report(AdAction::RewardReceived, AdType::RewardedVideo, unitId);
        if (onReward) onReward();
    });
    return true;
}

void AdsManager::RetryLater(AdType type) {
    // A load that answered in the meantime (two were out) already gave an ad.
    if (type == AdType::Interstitial ? static_cast<bool>(interstitialAd) : static_cast<bool>(rewardedAdd)) return;
    Retry& retry = type == AdType::Interstitial ? interstitialRetry_ : rewardedRetry_;
    // Two failed loads that were out together share one retry, and the delay is doubled once, not
    // twice.
    if (retry.waiting) return;
    const float seconds = retry.nextSeconds;
    // The delay for the following failure is set before this wait begins. Failures in a row wait
    // 2, 4, 8, 16, 32 and then 60 seconds, as 32 * 2 = 64 is cut to the maximum.
    retry.nextSeconds = std::min(seconds * 2, MAX_RETRY_SECONDS);
    Log::Info(std::string(type == AdType::Interstitial ? "Loading the interstitial ad" : "Loading the rewarded ad") +
              " again in " + Amount(seconds) + " s.");
    retry.waiting = StartSequence(IERetry(type, seconds));
}

void AdsManager::StopRetry(Retry& retry) {
    if (retry.waiting) StopSequence(retry.waiting);
    // Only the wait is cleared. nextSeconds stays, so a load started by hand does not shorten the
    // delay after another failure.
    retry.waiting = {};
}

engine::Coroutine AdsManager::IERetry(AdType type, float seconds) {
    // Real time: an ad is not held back because the game paused its clock.
    co_await engine::WaitRealSeconds(seconds);
    if (type == AdType::Interstitial) {
        // Cleared before loading, because the load calls StopRetry, which would otherwise stop the
        // very sequence that is running here.
        interstitialRetry_.waiting = {};
        LoadInterstitialAd();
    } else {
        rewardedRetry_.waiting = {};
        LoadRewardedAd();
    }
}

void AdsManager::Report(AdAction action, AdType type, const std::string& unitId) {
    // Without an Analytics instance the event is dropped, and loading and showing go on
    // unaffected.
    if (Analytics* analytics = Analytics::Instance()) analytics->AdEvent(action, type, AdsSdk::Current().Name(), unitId);
}

void AdsManager::Reflect(engine::TypeInfo<AdsManager>& t) {
    // ShowRewardedAd is overloaded, so the cast selects the version without arguments that content
    // can bind.
    t.Method("LoadInterstitialAd", &AdsManager::LoadInterstitialAd)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("ShowAd", &AdsManager::ShowAd)
        .Method("ShowRewardedAd", static_cast<void (AdsManager::*)()>(&AdsManager::ShowRewardedAd));
}
