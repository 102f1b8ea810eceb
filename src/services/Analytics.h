#pragma once
// The game's one facade for usage reports. Each report goes to the engine's analytics service (a
// custom event) and to the analytics SDK (a design event of the same name, and for level moments a
// progression event as well), in that order:
//
//   if (Analytics* analytics = Analytics::Instance()) analytics->LevelStart();
//   // engine "level_7_start", SDK design "level_7_start", SDK progression Start "level_007"
//
// Level reports name the level of Profile.Level at the time of the call. Init (the start-up
// component's) starts the SDK and listens for its remote configuration, which picks the A/B label
// sent as custom dimension 01: the remote value "level_ab" is the group number (0 when missing or not
// a number), group 0 is "A" and any group above it "B".

#include <set>
#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Coroutine.h"
#include "engine/platform/AnalyticsSdk.h"
#include "frame/Singleton.h"
#include "services/AdAction.h"
#include "services/AdType.h"

class Analytics : public Singleton<Analytics> {
public:
    static constexpr const char* REMOTE_USE_TIMER = "use_timer";
    static constexpr const char* REMOTE_USE_TIMER_DEFAULT = "true";
    /// Remote value holding the A/B group number.
    static constexpr const char* REMOTE_GROUP = "level_ab";
    static constexpr const char* GROUP_LOG_PREFIX = "tamsel level_ab: ";

    /// The SDK has been started.
    bool Initialized = false;

    Analytics();

    /// Starts the SDK once: the one-frame sequence, the SDK's start, the remote-configuration handler.
    void Init();
    /// Starts a timed sequence that waits one frame and ends; it has no other effect.
    void RequestConversion();

    /// "level_{L}_start", then progression Start of "level_{L3}".
    void LevelStart();
    /// "level_{L}_win", then progression Complete.
    void LevelComplete();
    /// "level_{L}_lose", then progression Fail.
    void LevelFail();
    /// "level_{L}_revive"; no progression event.
    void LevelRevive();
    /// "level_{L}_timeout", then progression Fail (as a lost level).
    void LevelTimeout();
    /// Event `name` to both sinks, without data.
    void LogEvent(const std::string& name);
    /// Event `name` with one entry `param` = `value`: the engine event's data and the design event's
    /// own fields (not merged with the SDK's global fields).
    void LogEvent(const std::string& name, const std::string& param, const std::string& value);
    /// Event "<action>_<type>" (member names, e.g. "Show_Interstitial") to both sinks, then the SDK's
    /// advertisement event; a failure of that last one is ignored.
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement);

    /// The SDK's remote configuration was updated: parses "use_timer", sets custom dimension 01 to the
    /// A/B label and logs GROUP_LOG_PREFIX followed by the group number. A value that does not read
    /// as its type is warned of once (naming the key) and taken as its default; failures are ignored.
    void OnRemoteConfigsUpdatedEvent();

    /// `level` with at least three digits, zero-padded after any sign: 7 → "007", 1234 → "1234", -5 → "-005".
    static std::string ThreeDigits(int level);
    /// "A" for group 0 or below, "B" above.
    static const char* GroupLabel(int group);
    /// Text as a boolean the forgiving way: "true"/"false" in any case, spaces around ignored; false
    /// when `text` is neither.
    static bool ParseBool(const std::string& text, bool& value);

    void OnDestroy() override;

    static void Reflect(engine::TypeInfo<Analytics>& t) { t.Field("Initialized", &Analytics::Initialized); }

private:
    /// One level report: both events of "level_{L}_{suffix}", then the progression event unless
    /// `status` is Undefined.
    void LevelReport(const char* suffix, engine::AnalyticsSdk::ProgressionStatus status);
    engine::Coroutine IERequestConversion();

    void WarnOfRemoteValue(const std::string& key, const std::string& value, const char* expected, const char* used);

    /// The event and progression names of the report being made: reused, so a report allocates nothing.
    std::string eventName_;
    std::string progressionName_;
    int remoteConfigToken_ = 0;
    // Key and value of each wrong remote value already warned of.
    std::set<std::string> warnedRemoteValues_;
    // The SDK the handler was registered with; compared only, to unregister from that same one.
    const engine::AnalyticsSdk* listenedSdk_ = nullptr;
};
