#pragma once
// The stand-in for the advertising SDK, for desktop runs and tests. Its ads are drawn over the game by
// the screen UI (AdOverlay) and its behaviour follows the settings (AdsSettings):
//
//   Initialize         completes on the next frame
//   loads              answered after latencySeconds of real time (and never before the next frame);
//                      a share fillRate of the requests gets an ad, the rest fail with "No fill."
//                      (ERROR_NO_FILL), spread evenly over the run's requests, the first one filled
//                      whenever the rate is above 0; a request without a unit id fails as invalid
//   interstitial Show  covers the screen with "Advertisement" and a close button until that is tapped
//   rewarded Show      covers the screen with "Advertisement" and a countdown of REWARD_SECONDS of real
//                      time, then grants the reward of the settings and closes
//   banners            drawn across their place once loaded when the settings' drawBanner is on
//
// An ad shows once; while one covers the screen, no other can. The fill decision is counted, not
// drawn from a random generator, so runs stay repeatable and the game's own random numbers are not
// touched. Callbacks and events run in the sequence phase of the current world's frames (or, for
// taps, its input phase posts them to the next frame's).

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AdsSdk.h"
#include "engine/platform/AdsSettings.h"

namespace engine {

class LocalAdsSdk final : public AdsSdk {
public:
    static constexpr const char* NAME = "local";
    static constexpr const char* TITLE = "Advertisement";
    static constexpr const char* NO_FILL_MESSAGE = "No fill.";
    static constexpr double REWARD_SECONDS = 5;

    /// A load request as the SDK received it.
    struct RequestRecord {
        /// "banner", "interstitial" or "rewarded".
        std::string kind;
        std::string unitId;
        std::vector<std::string> keywords;
    };

    /// With AdsSettings::Load() read at the first call that needs them.
    LocalAdsSdk();
    explicit LocalAdsSdk(AdsSettings settings);
    ~LocalAdsSdk() override;

    void Initialize(std::function<void()> onComplete) override;
    bool IsInitialized() const override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, BannerSize size,
                                                 BannerPosition position) override;
    void LoadInterstitial(const std::string& unitId, const Request& request, LoadedInterstitial loaded) override;
    void LoadRewarded(const std::string& unitId, const Request& request, LoadedRewarded loaded) override;
    std::string Name() const override { return NAME; }

    /// Every load request so far, banners' included, in order.
    const std::vector<RequestRecord>& GetRequests() const;
    const AdsSettings& GetSettings() const;
    /// "Reward in 5" for 4.2 seconds left: the whole seconds still to wait, rounded up.
    static std::string CountdownText(double secondsLeft);

    /// What the SDK and the ads it made share (LocalAdsSdk.cpp).
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
