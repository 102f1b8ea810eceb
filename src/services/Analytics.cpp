/*
 * Turns game moments into named events and sends each to the engine's service first and the
 * analytics SDK second. Level and ad reports build their names in member buffers that the next
 * report overwrites, while LogEvent passes the caller's name through. Init registers a
 * remote-configuration listener, whose updates are parsed here and end in the A/B label; OnDestroy
 * takes that listener back. Faulty remote values fall back to defaults with a warning, and
 * exceptions from the SDK's ad event or from a configuration update are swallowed.
 */
#include "services/Analytics.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/core/Handle.h"
#include "engine/log/Log.h"
#include "engine/platform/AnalyticsService.h"
#include "playerdata/Profile.h"

using engine::AnalyticsSdk;
using engine::AnalyticsService;
using Status = engine::AnalyticsSdk::ProgressionStatus;

namespace {

/// Appends the member's name, or the value in decimal for a value that is no member (an advertisement
/// SDK may report codes this build does not know).
template <class Enum>
void AppendMemberOrNumber(std::string& out, std::string_view name, Enum value) {
    // An empty name marks a value outside the enum. For example, code 9 appends "9", so an ad
    // event could read "9_Banner" and still be told apart from others.
    if (!name.empty()) {
        out += name;
        return;
    }
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(value));
    out.append(digits, end);
}

/// Appends Analytics::ThreeDigits(level) without a temporary.
void AppendThreeDigits(std::string& out, int level) {
    // The padding works on the printed text instead of negating the number, so the lowest int is
    // handled too. For -5 the text is "-5" and the magnitude "5": the sign goes out first, then
    // two zeros, then "5".
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, level);
    const bool negative = level < 0;
    const std::string_view magnitude(digits + (negative ? 1 : 0), static_cast<size_t>(end - digits) - (negative ? 1 : 0));
    if (negative) out += '-';
    if (magnitude.size() < 3) out.append(3 - magnitude.size(), '0');
    out += magnitude;
}

/// Longest report name that is built without growing its buffer.
constexpr size_t NAME_ROOM = 64;

/// The remote group number: a decimal integer, spaces around allowed; 0 for anything else.
/// The group number in `text`, or nothing when it is no whole number.
std::optional<int> ParseGroup(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    int group = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    // from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand: " +2 "
    // gives 2.
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, group);
    // The whole trimmed text must be used up. "2x" stops before the end, empty text has no digits,
    // and a number too large for int sets an error; all of them give nothing.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return group;
}

}  // namespace

Analytics::Analytics() {
    // Buffer space is taken once here, so names of up to NAME_ROOM characters need no allocation
    // later.
    eventName_.reserve(NAME_ROOM);
    progressionName_.reserve(NAME_ROOM);
}

void Analytics::Init() {
    // A second call must do nothing, or it would add another listener and overwrite the token
    // needed to remove the first.
    if (Initialized) return;
    RequestConversion();
    AnalyticsSdk& sdk = AnalyticsSdk::Current();
    sdk.Initialize();
    engine::Handle<Analytics> self = this;
    remoteConfigToken_ = sdk.AddRemoteConfigListener([self] {
        if (Analytics* analytics = self.Get()) analytics->OnRemoteConfigsUpdatedEvent();
    });
    listenedSdk_ = &sdk;
    Initialized = true;
}

void Analytics::OnDestroy() {
    // A token means something only to the SDK that issued it, so it is handed back only if that
    // SDK is still the current one. The stored pointer is compared and not followed, since its
    // object may be gone.
    if (listenedSdk_ && listenedSdk_ == &AnalyticsSdk::Current())
        AnalyticsSdk::Current().RemoveRemoteConfigListener(remoteConfigToken_);
    listenedSdk_ = nullptr;
    Singleton<Analytics>::OnDestroy();
}

void Analytics::RequestConversion() { StartSequence(IERequestConversion()); }

engine::Coroutine Analytics::IERequestConversion() { co_await engine::NextFrame(); }

void Analytics::LevelReport(const char* suffix, Status status) {
    const Profile* profile = Profile::Instance();
    if (!profile) return;  // only during teardown, which already warned
    // The level is read once, so every event of this report names the same one. A timeout on level
    // 7 sends "level_7_timeout" to both sinks, then progression Fail with "level_007".
    const int level = profile->Level();
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, level);
    eventName_.assign("level_").append(digits, end).append("_").append(suffix);
    AnalyticsService::Current().CustomEvent(eventName_, {});
    AnalyticsSdk& sdk = AnalyticsSdk::Current();
    sdk.DesignEvent(eventName_, {}, false);
    // Undefined means the moment neither starts nor ends a level, as with a revive, so no
    // progression is sent.
    if (status == Status::Undefined) return;
    progressionName_.assign("level_");
    AppendThreeDigits(progressionName_, level);
    sdk.ProgressionEvent(status, progressionName_);
}

void Analytics::LevelStart() { LevelReport("start", Status::Start); }
void Analytics::LevelComplete() { LevelReport("win", Status::Complete); }
void Analytics::LevelFail() { LevelReport("lose", Status::Fail); }
void Analytics::LevelRevive() { LevelReport("revive", Status::Undefined); }
void Analytics::LevelTimeout() { LevelReport("timeout", Status::Fail); }

void Analytics::LogEvent(const std::string& name) {
    AnalyticsService::Current().CustomEvent(name, {});
    AnalyticsSdk::Current().DesignEvent(name, {}, false);
}

void Analytics::LogEvent(const std::string& name, const std::string& param, const std::string& value) {
    AnalyticsService::Current().CustomEvent(name, {{param, value}});
    AnalyticsSdk::Current().DesignEvent(name, {{param, value}}, false);
}

void Analytics::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                        const std::string& adPlacement) {
    eventName_.clear();
    AppendMemberOrNumber(eventName_, AdActionName(adAction), adAction);
    eventName_ += '_';
    AppendMemberOrNumber(eventName_, AdTypeName(adType), adType);
    AnalyticsService::Current().CustomEvent(eventName_, {});
    AnalyticsSdk& sdk = AnalyticsSdk::Current();
    sdk.DesignEvent(eventName_, {}, false);
    // Both events above are out; an advertisement report the SDK refuses is not worth more than that.
    try {
        // The casts carry the numbers over unchanged, so the values in AdAction and AdType must
        // stay equal to the SDK's codes. Renumbering a member would still compile but send a
        // different code.
        sdk.AdEvent(static_cast<AnalyticsSdk::AdAction>(adAction), static_cast<AnalyticsSdk::AdType>(adType),
                    adSdkName, adPlacement);
    } catch (...) {
    }
}

void Analytics::OnRemoteConfigsUpdatedEvent() {
    // The remote configuration arrives whenever the SDK has it; a bad value must not disturb the frame.
    try {
        AnalyticsSdk& sdk = AnalyticsSdk::Current();
        bool useTimer = false;
        const std::string timer = sdk.RemoteConfigValue(REMOTE_USE_TIMER, REMOTE_USE_TIMER_DEFAULT);
        if (!ParseBool(timer, useTimer)) WarnOfRemoteValue(REMOTE_USE_TIMER, timer, "true or false", "false");
        // The default is the text "0", so a missing key parses as group 0 without a warning; only
        // a value that is present but malformed gets one.
        const std::string groupText = sdk.RemoteConfigValue(REMOTE_GROUP, "0");
        const std::optional<int> parsedGroup = ParseGroup(groupText);
        if (!parsedGroup) WarnOfRemoteValue(REMOTE_GROUP, groupText, "a whole number", "group 0");
        // A malformed group counts as 0 and therefore gets label "A".
        const int group = parsedGroup.value_or(0);
        sdk.SetCustomDimension1(GroupLabel(group));
        engine::Log::Info(GROUP_LOG_PREFIX + std::to_string(group));
    } catch (...) {
    }
}

void Analytics::WarnOfRemoteValue(const std::string& key, const std::string& value, const char* expected,
                                  const char* used) {
    // Every update asks again; a value that stays wrong is worth one line, not one per update.
    if (!warnedRemoteValues_.insert(key + '\n' + value).second) return;
    engine::Log::Warning("Analytics: the remote configuration value '" + key + "' is '" + value + "', not " +
                         expected + "; using " + used);
}

std::string Analytics::ThreeDigits(int level) {
    std::string digits;
    AppendThreeDigits(digits, level);
    return digits;
}

const char* Analytics::GroupLabel(int group) { return group > 0 ? "B" : "A"; }

bool Analytics::ParseBool(const std::string& text, bool& value) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string word = text.substr(begin, end - begin);
    // The casts to unsigned char matter: a negative char passed to isspace or tolower is undefined
    // behaviour, and remote text may hold bytes above 127.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The output is set to false before the comparison, so after a failed parse the caller finds
    // false and not its earlier value. " TRUE " gives true; "1" and empty text fail.
    value = false;
    if (word == "true") {
        value = true;
        return true;
    }
    return word == "false";
}
