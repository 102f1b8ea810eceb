#pragma once
// The game's connection to the advertising SDK (engine::AdsSdk::Current()). The start-up scene's
// GameManager object carries one, so it lives for the whole run. On its first frame it starts the
// SDK, requests a banner at the top of the screen and, once the SDK is ready, loads one interstitial
// and one rewarded ad; ShowAd and ShowRewardedAd show them (both can be bound to buttons in content).
// Everything it does is written to the log.
//
// It keeps both ads coming: when a shown ad closes (or can no longer be shown) the next one is
// loaded, and a failed load is tried again after FIRST_RETRY_SECONDS of real time, twice as long
// after each further failure, at most MAX_RETRY_SECONDS, back to the first delay once a load works.
// Each ad's moments go to Analytics as ad events ("<action>_<type>": Request_Interstitial,
// Loaded_RewardedVideo, Show_Interstitial, FailedShow_…, Clicked_…, RewardReceived_RewardedVideo,
// Request_Banner, Loaded_Banner, Clicked_Banner), with the SDK's name and the ad unit as placement.
//
//   engine::Handle<ResultScene> self = this;
//   if (AdsManager* ads = AdsManager::Find(); ads && ads->IsRewardedAdReady())
//       ads->ShowRewardedAd([self] { if (ResultScene* screen = self.Get()) screen->OnRewardEarned(); });

#include <functional>
#include <memory>
#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/platform/AdsSdk.h"
#include "services/AdAction.h"
#include "services/AdType.h"

class AdsManager : public engine::Component {
public:
    static constexpr float FIRST_RETRY_SECONDS = 2;
    static constexpr float MAX_RETRY_SECONDS = 60;

    /// The banner created at start.
    std::shared_ptr<engine::AdsSdk::BannerView> bannerView;
    /// Ad unit of the interstitial (the settings' interstitialUnitId).
    std::string _adUnitId;
    /// The loaded interstitial; empty until a load succeeds.
    std::shared_ptr<engine::AdsSdk::InterstitialAd> interstitialAd;
    /// Ad unit of the rewarded ad (the settings' rewardedUnitId).
    std::string _adUnitIdd;
    /// The loaded rewarded ad; empty until a load succeeds.
    std::shared_ptr<engine::AdsSdk::RewardedAd> rewardedAdd;

    /// The first enabled AdsManager in the loaded scenes (the kept one included), or nullptr.
    static AdsManager* Find();

    /// Takes the unit ids and the request keyword from the settings (engine::AdsSettings).
    void Awake() override;
    /// Starts the SDK, requests the banner, and loads both ads once the SDK is ready.
    void Start() override;
    /// Destroys the banner and the ads it holds.
    void OnDestroy() override;

    /// Creates the banner (the settings' bannerUnitId, standard size, top of the screen) and loads it.
    void RequestBanner();
    /// Loads an interstitial (the request carries the settings' keyword), replacing any loaded one.
    void LoadInterstitialAd();
    /// Loads a rewarded ad (a request without keywords), replacing any loaded one.
    void LoadRewardedAd();
    /// Shows the loaded interstitial; logs "Interstitial ad is not ready yet." as an error when it cannot.
    void ShowAd();
    /// Shows the loaded rewarded ad; nothing when it cannot. The reward is logged and grants nothing.
    void ShowRewardedAd();

    /// Whether a rewarded ad is loaded and can be shown now.
    bool IsRewardedAdReady() const;
    /// ShowRewardedAd, and `onReward` runs (on a later frame, before the ad closes) once the player has
    /// earned the reward. False, and nothing shown nor ever called, when no rewarded ad is ready.
    bool ShowRewardedAd(std::function<void()> onReward);

    /// Seconds the next retry of a failed load will wait.
    float InterstitialRetrySeconds() const { return interstitialRetry_.nextSeconds; }
    float RewardedRetrySeconds() const { return rewardedRetry_.nextSeconds; }

    static void Reflect(engine::TypeInfo<AdsManager>& t);

private:
    struct Retry {
        float nextSeconds = FIRST_RETRY_SECONDS;
        /// Set while a retry waits; cleared by the retry itself before it loads.
        engine::CoroutineHandle waiting;
    };

    void OnInterstitialLoaded(std::shared_ptr<engine::AdsSdk::InterstitialAd> ad, const engine::AdsSdk::Error* error);
    void OnRewardedLoaded(std::shared_ptr<engine::AdsSdk::RewardedAd> ad, const engine::AdsSdk::Error* error);
    /// The events both kinds of shown ad report, and the reload once it cannot show again.
    void Watch(engine::AdsSdk::FullScreenAd& ad, AdType type);
    /// Reports `action` of the ad of `type` held now, by its unit id.
    void ReportHeld(AdAction action, AdType type);
    /// Loads the next ad of `type` once the held one cannot show again.
    void ReloadIfUsed(AdType type);
    void RetryLater(AdType type);
    void StopRetry(Retry& retry);
    engine::Coroutine IERetry(AdType type, float seconds);
    void Report(AdAction action, AdType type, const std::string& unitId);

    /// Room of the log line buffer: a load's line, response text included.
    static constexpr size_t LOG_LINE_ROOM = 256;

    std::string bannerUnitId_;
    /// The log line being built: reused, so that a loaded ad's line allocates nothing.
    std::string logLine_;
    std::string requestKeyword_;
    Retry interstitialRetry_;
    Retry rewardedRetry_;
};
