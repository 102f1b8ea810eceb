#pragma once
// The analytics SDK as the game calls it: a session started once, design events (a name with optional
// fields), progression events, advertisement events, a custom dimension, and remote configuration
// values with a notification when they were updated. The SDK of the target platform would implement
// this; here LocalAnalyticsSdk stands in and writes every report to the local analytics file.
// Main thread only; notifications arrive on the main thread too.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AnalyticsSdk {
public:
    enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
    /// Advertisement actions and kinds, by the SDK's own codes.
    enum class AdAction { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4, Request = 5, Loaded = 6 };
    enum class AdType { Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6 };
    /// Custom fields of a design event, in the order given.
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Listener = std::function<void()>;

    virtual ~AnalyticsSdk() = default;

    /// Starts the session with the SDK's own settings (its keys); later calls do nothing. Reports made
    /// before it are not sent.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    /// A design event. With mergeGlobalFields the global fields are added to `fields` (the event's
    /// own win on a clash); without, the event carries only its own.
    virtual void DesignEvent(const std::string& eventName, const Fields& fields, bool mergeGlobalFields) = 0;
    /// Fields any design event may merge in.
    virtual void SetGlobalFields(Fields fields) = 0;
    /// A progression event for the progression named `progression` ("level_007").
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    /// An advertisement event; action and kind are passed by code, so values outside the members are
    /// sent as they are.
    virtual void AdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) = 0;
    /// The first custom dimension, sent with every later event.
    virtual void SetCustomDimension1(const std::string& value) = 0;

    /// The remote configuration's value of `key` as text, or `defaultValue` when it has none (or the
    /// configuration has not arrived yet).
    virtual std::string RemoteConfigValue(const std::string& key, const std::string& defaultValue) const = 0;
    /// Whether the remote configuration has arrived.
    virtual bool IsRemoteConfigReady() const = 0;
    /// Calls `listener` on the main thread each time the remote configuration was updated (the first
    /// time on a frame after Initialize). Returns a token for RemoveRemoteConfigListener.
    virtual int AddRemoteConfigListener(Listener listener) = 0;
    virtual void RemoveRemoteConfigListener(int token) = 0;

    /// Member names ("Start", "RewardReceived", "RewardedVideo"); "" for a code that is no member.
    static std::string_view StatusName(ProgressionStatus status);
    static std::string_view ActionName(AdAction action);
    static std::string_view TypeName(AdType type);

    /// The SDK the game reports to: a LocalAnalyticsSdk on the run's analytics file until SetCurrent.
    static AnalyticsSdk& Current();
    /// Makes `sdk` current; nullptr goes back to a new local one on first use. Valid until the next call.
    static void SetCurrent(std::unique_ptr<AnalyticsSdk> sdk);
};

}  // namespace engine
