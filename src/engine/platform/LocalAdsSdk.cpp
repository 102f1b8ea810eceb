#include "engine/platform/LocalAdsSdk.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/World.h"
#include "engine/state/WorldLocal.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/time/Time.h"

namespace engine {

// What the SDK and every ad it made share; an ad keeps it alive after the SDK was replaced.
struct LocalAdsSdk::State {
    std::unique_ptr<AdsSettings> settings;
    bool initialized = false;
    std::vector<RequestRecord> requests;
    uint64_t decided = 0;
    uint64_t filled = 0;
    int nextResponse = 1;
    /// The ad covering the screen, compared only.
    const void* showing = nullptr;
    bool warnedNoWorld = false;

    const AdsSettings& Settings() {
        if (!settings) settings = std::make_unique<AdsSettings>(AdsSettings::Load());
        return *settings;
    }
    /// Whether the next request is filled: after n requests, ceil(n × fillRate) of them were.
    bool NextFills() {
        ++decided;
        // A hair below, so 10 × 0.7 (7.000000000000001) asks for 7 filled requests, not 8.
        const double owed = std::ceil(static_cast<double>(decided) * Settings().fillRate - 1e-9);
        if (owed <= static_cast<double>(filled)) return false;
        ++filled;
        return true;
    }
    std::string NextResponseText(const char* kind, const std::string& unitId) {
        // Sized first, so the text is one allocation rather than one per piece.
        const std::string number = std::to_string(nextResponse++);
        std::string text;
        text.reserve(std::char_traits<char>::length(NAME) + number.size() + std::char_traits<char>::length(kind) +
                     unitId.size() + 32);
        text.append(NAME).append(" response ").append(number).append(": ").append(kind).append(" for ad unit '");
        text.append(unitId).append("'");
        return text;
    }
};

namespace {

using State = LocalAdsSdk::State;

AdsSdk::Error NoFill() { return {AdsSdk::ERROR_NO_FILL, LocalAdsSdk::NO_FILL_MESSAGE}; }

/// The error of a request, decided when it is made (so the fill follows the order of the requests).
std::optional<AdsSdk::Error> Decide(State& state, const char* kind, const std::string& unitId,
                                    const AdsSdk::Request& request) {
    state.requests.push_back({kind, unitId, request.keywords});
    if (unitId.empty()) return AdsSdk::Error{AdsSdk::ERROR_INVALID_REQUEST, "Invalid request: the ad unit id is empty."};
    if (!state.NextFills()) return NoFill();
    return std::nullopt;
}

/// Runs the SDK's callbacks in the sequence phase, each on a later frame than the one that posted it
/// and once its real time has come; those due together run in the order they are due, then posted.
class LocalAdsClock final : public WorldSubsystem {
public:
    LocalAdsClock() {
        tasks_.reserve(TASK_ROOM);
        due_.reserve(TASK_ROOM);
    }
    SubsystemOrder Order() const override { return SubsystemOrder::AdsClock; }
    void Post(double delaySeconds, std::function<void()> task) {
        // Between frames the next frame to run is already a later one.
        const uint64_t firstFrame = Time::FrameCount() + (Time::InFrame() ? 1 : 0);
        tasks_.push_back({Time::UnscaledTime() + std::max(0.0, delaySeconds), firstFrame, std::move(task)});
    }

    void ResumeSequences() override {
        if (tasks_.empty()) return;
        const double now = Time::UnscaledTime();
        const uint64_t frame = Time::FrameCount();
        due_.clear();
        for (size_t i = 0; i < tasks_.size();) {
            if (tasks_[i].frame <= frame && tasks_[i].due <= now) {
                due_.push_back(std::move(tasks_[i]));
                tasks_.erase(tasks_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        // Insertion sort, stable as the order needs: std::stable_sort takes a buffer from the heap, and
        // the tasks due at once are a handful.
        for (size_t i = 1; i < due_.size(); ++i)
            for (size_t j = i; j > 0 && due_[j].due < due_[j - 1].due; --j) std::swap(due_[j], due_[j - 1]);
        // What these post lands in tasks_ for a later frame.
        for (Task& task : due_) task.run();
        due_.clear();
    }

private:
    struct Task {
        double due = 0;
        uint64_t frame = 0;
        std::function<void()> run;
    };
    /// Tasks waiting at once that fit without growing the lists: several times the ads' own.
    static constexpr size_t TASK_ROOM = 16;
    // In the order posted; the stable sort keeps that order among tasks due at the same time.
    std::vector<Task> tasks_;
    std::vector<Task> due_;
};

/// The current world's clock, or nullptr (said once per SDK) when there is no world to run callbacks in.
LocalAdsClock* ClockFor(State& state, const char* what) {
    if (World* world = World::Current()) return &world->GetOrAddSubsystem<LocalAdsClock>();
    if (!state.warnedNoWorld) {
        state.warnedNoWorld = true;
        Log::Warning(std::string("ads: ") + what + " without a world; its callback never runs");
    }
    return nullptr;
}

/// The overlay of the world an ad was shown in, if that world is still the current one. Only found,
/// never made: this also runs while a world is taken down.
AdOverlay* OverlayOf(uint64_t worldSerial) {
    World* world = World::Current();
    return world && world->GetSerial() == worldSerial ? world->FindSubsystem<AdOverlay>() : nullptr;
}

// --- Ads covering the screen ---------------------------------------------------------------------

template <class Base>
class LocalFullScreenAd : public Base, public std::enable_shared_from_this<LocalFullScreenAd<Base>> {
public:
    LocalFullScreenAd(std::shared_ptr<State> state, std::string unitId, std::string response)
        : state_(std::move(state)), unitId_(std::move(unitId)), response_(std::move(response)) {}
    ~LocalFullScreenAd() override { TakeOffScreen(); }

    bool CanShow() const override { return !shown_ && !destroyed_; }
    void Destroy() override {
        destroyed_ = true;
        TakeOffScreen();
    }
    const std::string& ResponseInfoText() const override { return response_; }
    const std::string& UnitId() const override { return unitId_; }

protected:
    using Events = AdsSdk::FullScreenEvents;

    /// Runs `pick` on this ad's events on a later frame, unless the ad is gone or destroyed by then.
    template <class F>
    void PostEvent(F pick, double delaySeconds = 0) {
        LocalAdsClock* clock = ClockFor(*state_, "an ad event");
        if (!clock) return;
        std::weak_ptr<LocalFullScreenAd> weak = this->shared_from_this();
        clock->Post(delaySeconds, [weak, pick] {
            std::shared_ptr<LocalFullScreenAd> self = weak.lock();
            if (self && !self->destroyed_) pick(self->events);
        });
    }
    void PostFailedToShow(int code, const char* message) {
        PostEvent([error = AdsSdk::Error{code, message}](Events& e) {
            if (e.onFailedToShow) e.onFailedToShow(error);
        });
    }

    /// Checks that the ad may show now (an event says why not) and marks it shown.
    bool BeginShow() {
        if (destroyed_) {
            Log::Warning("ads: Show on a destroyed ad of unit '" + unitId_ + "' does nothing");
            return false;
        }
        if (shown_) {
            PostFailedToShow(AdsSdk::SHOW_ERROR_ALREADY_SHOWN, "The ad has already been shown.");
            return false;
        }
        if (state_->showing) {
            PostFailedToShow(AdsSdk::SHOW_ERROR_ANOTHER_SHOWING, "Another ad is showing.");
            return false;
        }
        World* world = World::Current();
        if (!world) {
            Log::Warning("ads: Show without a world; the ad of unit '" + unitId_ + "' cannot be drawn");
            return false;
        }
        shown_ = true;
        worldSerial_ = world->GetSerial();
        state_->showing = this;
        return true;
    }
    /// Puts the ad on screen (after BeginShow) and reports its opening, impression and (zero) value.
    void PutOnScreen(AdOverlay::FullScreen content) {
        std::weak_ptr<LocalFullScreenAd> weak = this->shared_from_this();
        content.onClick = [weak] {
            if (std::shared_ptr<LocalFullScreenAd> self = weak.lock())
                self->PostEvent([](Events& e) {
                    if (e.onClicked) e.onClicked();
                });
        };
        if (World* world = World::Current()) token_ = world->GetOrAddSubsystem<AdOverlay>().ShowFullScreen(std::move(content));
        PostEvent([](Events& e) {
            if (e.onOpened) e.onOpened();
            if (e.onImpression) e.onImpression();
            if (e.onPaid) e.onPaid(AdsSdk::Value{0, "USD"});
        });
    }
    /// Off the screen, then onClosed on a later frame.
    void Close() {
        TakeOffScreen();
        PostEvent([](Events& e) {
            if (e.onClosed) e.onClosed();
        });
    }
    void TakeOffScreen() {
        if (token_)
            if (AdOverlay* overlay = OverlayOf(worldSerial_)) overlay->HideFullScreen(token_);
        token_ = 0;
        if (state_->showing == this) state_->showing = nullptr;
    }
    bool OnScreen() const { return token_ != 0; }
    std::weak_ptr<LocalFullScreenAd> Weak() { return this->shared_from_this(); }

    std::shared_ptr<State> state_;
    const std::string unitId_;
    const std::string response_;
    bool shown_ = false;
    bool destroyed_ = false;
    uint64_t worldSerial_ = 0;
    int token_ = 0;
};

class LocalInterstitial final : public LocalFullScreenAd<AdsSdk::InterstitialAd> {
public:
    using LocalFullScreenAd::LocalFullScreenAd;

    void Show() override {
        if (!BeginShow()) return;
        AdOverlay::FullScreen content;
        content.title = LocalAdsSdk::TITLE;
        content.closable = true;
        std::weak_ptr<LocalFullScreenAd> weak = Weak();
        content.onClose = [weak] {
            if (std::shared_ptr<LocalFullScreenAd> self = weak.lock()) static_cast<LocalInterstitial&>(*self).Close();
        };
        PutOnScreen(std::move(content));
    }
};

class LocalRewarded final : public LocalFullScreenAd<AdsSdk::RewardedAd> {
public:
    LocalRewarded(std::shared_ptr<State> state, std::string unitId, std::string response, AdsSdk::Reward reward)
        : LocalFullScreenAd(std::move(state), std::move(unitId), std::move(response)), reward_(std::move(reward)) {}

    void Show(std::function<void(const AdsSdk::Reward&)> onEarned) override {
        if (!BeginShow()) return;
        onEarned_ = std::move(onEarned);
        shownAt_ = Time::UnscaledTime();
        AdOverlay::FullScreen content;
        content.title = LocalAdsSdk::TITLE;
        content.detail = LocalAdsSdk::CountdownText(LocalAdsSdk::REWARD_SECONDS);
        PutOnScreen(std::move(content));
        ScheduleTick();
    }
    AdsSdk::Reward GetReward() const override { return reward_; }

private:
    void ScheduleTick() {
        LocalAdsClock* clock = ClockFor(*state_, "a rewarded ad's countdown");
        if (!clock) return;
        std::weak_ptr<LocalFullScreenAd> weak = Weak();
        clock->Post(0, [weak] {
            if (std::shared_ptr<LocalFullScreenAd> self = weak.lock()) static_cast<LocalRewarded&>(*self).Tick();
        });
    }
    void Tick() {
        if (destroyed_ || !OnScreen()) return;
        const double left = LocalAdsSdk::REWARD_SECONDS - (Time::UnscaledTime() - shownAt_);
        // A hair of slack: five seconds of 1/60 s frames add up to a little less than 5.
        if (left > 1e-6) {
            if (AdOverlay* overlay = OverlayOf(worldSerial_)) overlay->SetDetail(token_, LocalAdsSdk::CountdownText(left));
            ScheduleTick();
            return;
        }
        // Kept alive through the callback, which may let go of the ad or destroy it.
        std::shared_ptr<LocalFullScreenAd> keep = shared_from_this();
        if (auto earned = std::move(onEarned_)) earned(reward_);
        if (destroyed_) return;
        Close();
    }

    AdsSdk::Reward reward_;
    std::function<void(const AdsSdk::Reward&)> onEarned_;
    double shownAt_ = 0;
};

// --- Banners -------------------------------------------------------------------------------------

class LocalBanner final : public AdsSdk::BannerView, public std::enable_shared_from_this<LocalBanner> {
public:
    LocalBanner(std::shared_ptr<State> state, std::string unitId, AdsSdk::BannerSize size,
                AdsSdk::BannerPosition position)
        : state_(std::move(state)), unitId_(std::move(unitId)), size_(size), position_(position) {}
    ~LocalBanner() override { RemoveFromOverlay(); }

    void Load(const AdsSdk::Request& request) override {
        if (destroyed_) return;
        const std::optional<AdsSdk::Error> error = Decide(*state_, "banner", unitId_, request);
        LocalAdsClock* clock = ClockFor(*state_, "a banner load");
        if (!clock) return;
        std::weak_ptr<LocalBanner> weak = shared_from_this();
        clock->Post(state_->Settings().latencySeconds, [weak, error] {
            std::shared_ptr<LocalBanner> self = weak.lock();
            if (!self || self->destroyed_) return;
            if (error) {
                if (self->onLoadFailed) self->onLoadFailed(*error);
                return;
            }
            self->loaded_ = true;
            self->Refresh();
            if (self->onLoaded) self->onLoaded();
            if (self->destroyed_ || !self->IsShowing()) return;
            if (self->onImpression) self->onImpression();
            if (self->onPaid) self->onPaid(AdsSdk::Value{0, "USD"});
        });
    }
    void Show() override {
        hidden_ = false;
        Refresh();
    }
    void Hide() override {
        hidden_ = true;
        Refresh();
    }
    void Destroy() override {
        destroyed_ = true;
        RemoveFromOverlay();
    }
    bool IsShowing() const override { return loaded_ && !hidden_ && !destroyed_; }

private:
    /// Draws the banner where it shows, if the settings draw banners at all.
    void Refresh() {
        if (destroyed_ || !state_->Settings().drawBanner) return;
        World* world = World::Current();
        if (!world) return;
        if (!overlayId_ || world->GetSerial() != worldSerial_) {
            if (!IsShowing()) return;
            worldSerial_ = world->GetSerial();
            std::weak_ptr<LocalBanner> weak = shared_from_this();
            overlayId_ = world->GetOrAddSubsystem<AdOverlay>().AddBanner(size_, position_, [weak] {
                std::shared_ptr<LocalBanner> self = weak.lock();
                if (!self) return;
                if (LocalAdsClock* clock = ClockFor(*self->state_, "a banner click"))
                    clock->Post(0, [weak] {
                        std::shared_ptr<LocalBanner> banner = weak.lock();
                        if (banner && !banner->destroyed_ && banner->onClicked) banner->onClicked();
                    });
            });
        }
        if (AdOverlay* overlay = OverlayOf(worldSerial_)) overlay->SetBannerVisible(overlayId_, IsShowing());
    }
    void RemoveFromOverlay() {
        if (overlayId_)
            if (AdOverlay* overlay = OverlayOf(worldSerial_)) overlay->RemoveBanner(overlayId_);
        overlayId_ = 0;
    }

    std::shared_ptr<State> state_;
    const std::string unitId_;
    const AdsSdk::BannerSize size_;
    const AdsSdk::BannerPosition position_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    uint64_t worldSerial_ = 0;
    int overlayId_ = 0;
};

std::unique_ptr<AdsSdk>& CurrentSdk() {
    static WorldLocal<std::unique_ptr<AdsSdk>> sdk;
    return *sdk;
}

/// Decides a full-screen ad's load now and answers it after the settings' latency; `make` builds the
/// ad (from the state, the unit and the response text) when the request was filled. The ad is made
/// with the request, so the answer, which may come in the middle of play, only hands it over.
template <class Loaded, class Make>
void AnswerLoad(const std::shared_ptr<State>& state, const char* kind, const char* what, const std::string& unitId,
                const AdsSdk::Request& request, Loaded loaded, Make make) {
    std::optional<AdsSdk::Error> error = Decide(*state, kind, unitId, request);
    LocalAdsClock* clock = ClockFor(*state, what);
    if (!clock) return;
    auto ad = error ? nullptr : make(state, unitId, state->NextResponseText(kind, unitId));
    clock->Post(state->Settings().latencySeconds, [error, loaded = std::move(loaded), ad = std::move(ad)]() mutable {
        if (!loaded) return;
        if (error) {
            loaded(nullptr, &*error);
            return;
        }
        loaded(std::move(ad), nullptr);
    });
}

}  // namespace

// --- The current SDK -----------------------------------------------------------------------------

AdsSdk& AdsSdk::Current() {
    std::unique_ptr<AdsSdk>& sdk = CurrentSdk();
    if (!sdk) sdk = std::make_unique<LocalAdsSdk>();
    return *sdk;
}

void AdsSdk::SetCurrent(std::unique_ptr<AdsSdk> sdk) { CurrentSdk() = std::move(sdk); }

std::string AdsSdk::Error::Text() const { return message + " (code " + std::to_string(code) + ")"; }

// --- The local stand-in --------------------------------------------------------------------------

LocalAdsSdk::LocalAdsSdk() : state_(std::make_shared<State>()) {}

LocalAdsSdk::LocalAdsSdk(AdsSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::make_unique<AdsSettings>(std::move(settings));
}

LocalAdsSdk::~LocalAdsSdk() = default;

void LocalAdsSdk::Initialize(std::function<void()> onComplete) {
    state_->Settings();  // read now, so what is wrong with them is said at start
    LocalAdsClock* clock = ClockFor(*state_, "Initialize");
    if (!clock) return;
    clock->Post(0, [state = state_, onComplete = std::move(onComplete)] {
        state->initialized = true;
        if (onComplete) onComplete();
    });
}

bool LocalAdsSdk::IsInitialized() const { return state_->initialized; }

std::shared_ptr<AdsSdk::BannerView> LocalAdsSdk::CreateBannerView(const std::string& unitId, BannerSize size,
                                                                  BannerPosition position) {
    return std::make_shared<LocalBanner>(state_, unitId, size, position);
}

void LocalAdsSdk::LoadInterstitial(const std::string& unitId, const Request& request, LoadedInterstitial loaded) {
    AnswerLoad(state_, "interstitial", "an interstitial load", unitId, request, std::move(loaded),
               [](const std::shared_ptr<State>& state, const std::string& unit, std::string response) {
                   return std::make_shared<LocalInterstitial>(state, unit, std::move(response));
               });
}

void LocalAdsSdk::LoadRewarded(const std::string& unitId, const Request& request, LoadedRewarded loaded) {
    AnswerLoad(state_, "rewarded", "a rewarded load", unitId, request, std::move(loaded),
               [](const std::shared_ptr<State>& state, const std::string& unit, std::string response) {
                   const AdsSettings& settings = state->Settings();
                   return std::make_shared<LocalRewarded>(state, unit, std::move(response),
                                                          Reward{settings.rewardType, settings.rewardAmount});
               });
}

const std::vector<LocalAdsSdk::RequestRecord>& LocalAdsSdk::GetRequests() const { return state_->requests; }

const AdsSettings& LocalAdsSdk::GetSettings() const { return state_->Settings(); }

std::string LocalAdsSdk::CountdownText(double secondsLeft) {
    const double whole = std::ceil(std::max(0.0, secondsLeft) - 1e-6);
    return "Reward in " + std::to_string(static_cast<long long>(whole));
}

}  // namespace engine
