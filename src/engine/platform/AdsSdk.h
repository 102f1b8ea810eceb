#pragma once
// The mobile advertising SDK as the game calls it: a start with a completion callback, a banner view
// (made at a position with a size, loaded with a request, shown, hidden, destroyed), and the two ads
// that cover the whole screen, interstitial and rewarded: loaded by ad unit with a request (the
// callback gets the ad or a load error), asked whether they can be shown, shown (the rewarded one with
// a callback for the reward it grants), destroyed, with events for their opening, closing, failure to
// show, paid value, impression and clicks. The SDK of the target platform would implement this; here
// LocalAdsSdk stands in and draws its ads over the game.
//
// Main thread only. Every callback and event runs on the main thread, on a frame after the call that
// caused it (never inside that call), and never for an ad or banner that was destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AdsSdk {
public:
    /// Why a load or a show failed: the SDK's code and its message.
    struct Error {
        int code = 0;
        std::string message;

        /// "No fill. (code 3)": the message, then the code.
        std::string Text() const;
    };

    /// Load error codes.
    static constexpr int ERROR_INTERNAL = 0;
    static constexpr int ERROR_INVALID_REQUEST = 1;
    static constexpr int ERROR_NETWORK = 2;
    static constexpr int ERROR_NO_FILL = 3;
    /// Show error codes.
    static constexpr int SHOW_ERROR_ALREADY_SHOWN = 1;
    static constexpr int SHOW_ERROR_DESTROYED = 2;
    static constexpr int SHOW_ERROR_ANOTHER_SHOWING = 3;

    /// What a rewarded ad grants once watched to the end.
    struct Reward {
        std::string type;
        double amount = 0;
    };

    /// What an ad earned, reported with its paid event: millionths of the currency's unit.
    struct Value {
        int64_t valueMicros = 0;
        std::string currencyCode;
    };

    /// What an ad request asks for: targeting keywords, none by default.
    struct Request {
        std::vector<std::string> keywords;
    };

    /// Events of an ad that covers the screen. Set the ones of interest; empty ones are skipped.
    struct FullScreenEvents {
        std::function<void()> onOpened;
        /// The ad was dismissed and the game is on screen again.
        std::function<void()> onClosed;
        std::function<void(const Error&)> onFailedToShow;
        std::function<void(const Value&)> onPaid;
        std::function<void()> onImpression;
        std::function<void()> onClicked;
    };

    /// An interstitial or rewarded ad, loaded and ready until shown once or destroyed.
    class FullScreenAd {
    public:
        FullScreenEvents events;

        virtual ~FullScreenAd() = default;
        /// Loaded, not yet shown, not destroyed, so Show would put it on screen.
        virtual bool CanShow() const = 0;
        /// Takes it off the screen if it shows; no event of it runs afterwards. Later calls do nothing.
        virtual void Destroy() = 0;
        /// The SDK's description of the response that delivered the ad (for the log).
        virtual const std::string& ResponseInfoText() const = 0;
        virtual const std::string& UnitId() const = 0;
    };

    class InterstitialAd : public FullScreenAd {
    public:
        /// Covers the screen until the player closes it; an ad that cannot show reports onFailedToShow.
        virtual void Show() = 0;
    };

    class RewardedAd : public FullScreenAd {
    public:
        /// Covers the screen; `onEarned` gets the reward once it was watched to the end (before onClosed).
        virtual void Show(std::function<void(const Reward&)> onEarned) = 0;
        /// What it grants, known once loaded.
        virtual Reward GetReward() const = 0;
    };

    /// Where a banner sits: across the top or the bottom of the screen, centred.
    enum class BannerPosition { Top, Bottom };
    /// A banner's size in density-independent pixels (dp).
    struct BannerSize {
        int width = 0;
        int height = 0;
    };
    /// The standard banner, 320 × 50 dp.
    static constexpr BannerSize STANDARD_BANNER{320, 50};

    /// A banner at a fixed place on the screen. Shown from its first load on unless hidden.
    class BannerView {
    public:
        std::function<void()> onLoaded;
        std::function<void(const Error&)> onLoadFailed;
        std::function<void(const Value&)> onPaid;
        std::function<void()> onImpression;
        std::function<void()> onClicked;

        virtual ~BannerView() = default;
        /// Loads (again) with `request`: onLoaded or onLoadFailed follows.
        virtual void Load(const Request& request) = 0;
        virtual void Show() = 0;
        virtual void Hide() = 0;
        /// Takes it off the screen for good; no event of it runs afterwards.
        virtual void Destroy() = 0;
        /// Loaded, not hidden and not destroyed.
        virtual bool IsShowing() const = 0;
    };

    using LoadedInterstitial = std::function<void(std::shared_ptr<InterstitialAd> ad, const Error* error)>;
    using LoadedRewarded = std::function<void(std::shared_ptr<RewardedAd> ad, const Error* error)>;

    virtual ~AdsSdk() = default;

    /// Starts the SDK; `onComplete` (may be empty) runs once it is ready, on a later frame. Every call's
    /// callback runs, also after the SDK is already started.
    virtual void Initialize(std::function<void()> onComplete) = 0;
    /// Whether a start has completed.
    virtual bool IsInitialized() const = 0;

    /// A banner for the ad unit at `position`; nothing shows until it is loaded.
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, BannerSize size,
                                                         BannerPosition position) = 0;
    /// Loads an ad for the unit: `loaded` gets either the ad (error null) or the error (ad null).
    virtual void LoadInterstitial(const std::string& unitId, const Request& request, LoadedInterstitial loaded) = 0;
    virtual void LoadRewarded(const std::string& unitId, const Request& request, LoadedRewarded loaded) = 0;

    /// The SDK's name as analytics reports it ("local").
    virtual std::string Name() const = 0;

    /// The SDK the game shows ads through: a LocalAdsSdk (with the run's settings) until SetCurrent.
    static AdsSdk& Current();
    /// Makes `sdk` current; nullptr goes back to a new local one on first use. Valid until the next call.
    static void SetCurrent(std::unique_ptr<AdsSdk> sdk);
};

}  // namespace engine
