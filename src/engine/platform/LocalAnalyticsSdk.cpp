/*
 * Turns analytics reports into sink records and serves remote configuration values read from local
 * files. Initialize opens the gate: it loads the settings unless they were handed in, reads the
 * configuration, writes the session record and queues a notification; until then a report stops at
 * Sendable. A report that passes gathers its fields and goes through Write to the sink.
 * LoadRemoteConfig replaces the values as a whole, and NotifyNextFrame leaves the calling of
 * listeners to a subsystem of the current world. The current SDK itself is held per world and made
 * on first use.
 */
#include "engine/platform/LocalAnalyticsSdk.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/state/WorldLocal.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/log/Log.h"
#include "engine/log/ReadAll.h"
#include "engine/platform/Application.h"

namespace engine {

// Held by shared_ptr so that a queued notification can watch it through a weak pointer. The items
// keep the order of registration, which is also the order of the calls.
struct LocalAnalyticsSdk::Listeners {
    // Counts up and is not wound back by a removal, so removing the same token twice cannot take
    // out a listener added later.
    int nextToken = 1;
    std::vector<std::pair<int, Listener>> items;
};

namespace {

namespace fs = std::filesystem;

std::unique_ptr<AnalyticsSdk>& CurrentSdk() {
    static WorldLocal<std::unique_ptr<AnalyticsSdk>> sdk;
    return *sdk;
}

/// Runs what the SDK queued for the next frame, in the frame's sequence phase (the world owns it).
class AnalyticsNotifier final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::AnalyticsNotifier; }
    void Post(std::function<void()> task) { pending_.push_back(std::move(task)); }

    void ResumeSequences() override {
        if (pending_.empty()) return;
        // What the tasks post waits for the frame after.
        std::vector<std::function<void()>> due;
        // The swap also keeps the loop below valid: a task that posts grows pending_, not the list
        // being walked.
        due.swap(pending_);
        for (auto& task : due) task();
    }

private:
    std::vector<std::function<void()>> pending_;
};

/// Adds the values of one JSON object text to `into`; texts stay as they are, numbers and true/false
/// become their JSON text ("3", "true"). A list, an object or null is no remote value: its key goes to
/// `ignored` with what it was instead. False, with `why`, when the text is no JSON object.
bool MergeConfig(std::string_view text, std::map<std::string, std::string>& into,
                 std::vector<std::pair<std::string, std::string>>& ignored, std::string& why) {
    JsonValue object;
    // Parsing comes before any change, so on false both `into` and `ignored` are as the caller
    // left them.
    if (!Json::ParseObject(text, object, &why)) return false;
    // An accepted value replaces an earlier one, while an ignored one leaves it standing. With
    // `into` holding a = "1", the text {"a": null, "b": true} keeps a at "1", sets b to "true" and
    // reports a as "null".
    for (const auto& [key, value] : object.items()) {
        if (value.is_structured() || value.is_null())
            ignored.emplace_back(key, value.is_null() ? "null" : value.is_array() ? "a list" : "an object");
        else
            into[key] = value.is_string() ? value.get<std::string>() : Json::Dump(value);
    }
    return true;
}

/// The member's name, or for a code that is no member its number in decimal, written into `digits`.
template <class Enum>
std::string_view NameOrNumber(std::string_view name, Enum code, char (&digits)[16]) {
    // The result may point into `digits`, so the caller's buffer has to live until the name has
    // been used.
    if (!name.empty()) return name;
    // A 32-bit int needs at most 11 characters with its sign, so 16 are enough and `ec` is not
    // looked at.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(code));
    return std::string_view(digits, static_cast<size_t>(end - digits));
}

}  // namespace

// --- The current SDK -----------------------------------------------------------------------------

AnalyticsSdk& AnalyticsSdk::Current() {
    std::unique_ptr<AnalyticsSdk>& sdk = CurrentSdk();
    // An empty slot is filled here, so after SetCurrent(nullptr) the next call starts a new local
    // SDK that has to be initialized again. References from earlier calls end when SetCurrent
    // replaces the SDK.
    if (!sdk) sdk = std::make_unique<LocalAnalyticsSdk>();
    return *sdk;
}

void AnalyticsSdk::SetCurrent(std::unique_ptr<AnalyticsSdk> sdk) { CurrentSdk() = std::move(sdk); }

std::string_view AnalyticsSdk::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined: return "Undefined";
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a code outside the enumerators. The empty name is what makes NameOrNumber
    // write the number instead.
    return {};
}

std::string_view AnalyticsSdk::ActionName(AdAction action) {
    switch (action) {
        case AdAction::Undefined: return "Undefined";
        case AdAction::Clicked: return "Clicked";
        case AdAction::Show: return "Show";
        case AdAction::FailedShow: return "FailedShow";
        case AdAction::RewardReceived: return "RewardReceived";
        case AdAction::Request: return "Request";
        case AdAction::Loaded: return "Loaded";
    }
    return {};
}

std::string_view AnalyticsSdk::TypeName(AdType type) {
    switch (type) {
        case AdType::Undefined: return "Undefined";
        case AdType::Video: return "Video";
        case AdType::RewardedVideo: return "RewardedVideo";
        case AdType::Playable: return "Playable";
        case AdType::Interstitial: return "Interstitial";
        case AdType::OfferWall: return "OfferWall";
        case AdType::Banner: return "Banner";
    }
    // AdEvent tests for this empty name and then sends the type as a number.
    return {};
}

// --- The local stand-in --------------------------------------------------------------------------

LocalAnalyticsSdk::LocalAnalyticsSdk(std::shared_ptr<AnalyticsSink> sink)
    : sink_(std::move(sink)), listeners_(std::make_shared<Listeners>()) {
    // clear() keeps the capacity, so the list grows only for an event with more fields than it has
    // had room for so far.
    fields_.reserve(16);
}

LocalAnalyticsSdk::LocalAnalyticsSdk(std::shared_ptr<AnalyticsSink> sink, AnalyticsSettings settings)
    : sink_(std::move(sink)),
      settings_(std::make_unique<AnalyticsSettings>(std::move(settings))),
      listeners_(std::make_shared<Listeners>()) {
    fields_.reserve(16);
}

LocalAnalyticsSdk::~LocalAnalyticsSdk() = default;

void LocalAnalyticsSdk::Initialize() {
    // A repeated call writes no second session record and queues no second notification.
    if (initialized_) return;
    if (!settings_) settings_ = std::make_unique<AnalyticsSettings>(AnalyticsSettings::Load());
    initialized_ = true;
    // Has to come before the session record, which lists the loaded values.
    LoadRemoteConfig();

    // Only whether the keys are there: the keys themselves stay out of every file.
    JsonValue fields = JsonValue::object();
    fields["gameKey"] = settings_->gameKey.empty() ? "missing" : "set";
    fields["secretKey"] = settings_->secretKey.empty() ? "missing" : "set";
    JsonValue config = JsonValue::object();
    // The values are already texts here, so a 3 in the file is recorded as "3".
    for (const auto& [key, value] : remoteConfig_) config[key] = value;
    fields["remoteConfig"] = std::move(config);
    Sink().Write(SINK_NAME, "session", "start", fields);
    if (settings_->gameKey.empty() || settings_->secretKey.empty()) {
        // Appended piecewise: GCC 12's Release build warns of an impossible overflow in the chain of
        // + on temporaries (-Warray-bounds, a known false alarm).
        std::string line = "analytics: no SDK keys set (content ";
        line.append(AnalyticsSettings::ASSET_NAME).append(", or ").append(AnalyticsSettings::GAME_KEY_VARIABLE);
        line.append(" and ").append(AnalyticsSettings::SECRET_KEY_VARIABLE);
        line.append("); events are kept in the local analytics file only");
        Log::Info(line);
    }
    // The listeners are looked up when the queued task runs, so one added shortly after this call
    // is still told.
    NotifyNextFrame();
}

bool LocalAnalyticsSdk::Sendable(std::string_view what) {
    if (initialized_) return true;
    // Reports made too early are dropped, not kept for Initialize, and only the first of them is
    // named in the log.
    if (!toldNotInitialized_) {
        toldNotInitialized_ = true;
        Log::Info("analytics: '" + std::string(what) +
                  "' reported before the SDK was started; reports are sent from Initialize on");
    }
    return false;
}

AnalyticsSink& LocalAnalyticsSdk::Sink() { return sink_ ? *sink_ : *AnalyticsSink::Shared(); }

void LocalAnalyticsSdk::Write(const char* kind, std::string_view event, std::span<const AnalyticsSink::Field> fields) {
    Sink().Write(SINK_NAME, kind, event, fields);
}

void LocalAnalyticsSdk::DesignEvent(const std::string& eventName, const Fields& fields, bool mergeGlobalFields) {
    if (!Sendable(eventName)) return;
    // The sink lets the event's own value of a key shared with the global fields win.
    fields_.clear();
    // The global fields go in first and the event's own after them. A key in both is handed over
    // twice: with level 3 global and level 4 in the event, the sink gets both and lets 4 win.
    if (mergeGlobalFields)
        for (const auto& [key, value] : globalFields_) fields_.push_back({key, value});
    for (const auto& [key, value] : fields) fields_.push_back({key, value});
    Write("design", eventName, fields_);
}

void LocalAnalyticsSdk::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
    if (!Sendable(progression)) return;
    const AnalyticsSink::Field fields[] = {{"progression", progression}};
    char digits[16];
    Write("progression", NameOrNumber(StatusName(status), status, digits), fields);
}

void LocalAnalyticsSdk::AdEvent(AdAction action, AdType type, const std::string& sdkName,
                                const std::string& placement) {
    char digits[16];
    // Worked out before the check so that the notice about early reports can name the action.
    const std::string_view event = NameOrNumber(ActionName(action), action, digits);
    if (!Sendable(event)) return;
    AnalyticsSink::Field typeField{"type", TypeName(type)};
    // The type is a field, so an unnamed one goes out as a real number; an unnamed action is the
    // event's name and becomes digits.
    if (typeField.text.empty()) {
        typeField.number = static_cast<int>(type);
        typeField.isNumber = true;
    }
    const AnalyticsSink::Field fields[] = {typeField, {"sdkName", sdkName}, {"placement", placement}};
    Write("ad", event, fields);
}

void LocalAnalyticsSdk::SetCustomDimension1(const std::string& value) {
    if (!Sendable("custom_dimension_01")) return;
    // Stored only past the check: a value set before Initialize is neither written nor remembered.
    dimension1_ = value;
    const AnalyticsSink::Field fields[] = {{"value", value}};
    Write("dimension", "custom_dimension_01", fields);
}

std::string LocalAnalyticsSdk::RemoteConfigValue(const std::string& key, const std::string& defaultValue) const {
    if (!remoteConfigReady_) return defaultValue;
    auto found = remoteConfig_.find(key);
    // A key that is present with an empty text gives that empty text, not the default.
    return found == remoteConfig_.end() ? defaultValue : found->second;
}

int LocalAnalyticsSdk::AddRemoteConfigListener(Listener listener) {
    const int token = listeners_->nextToken++;
    listeners_->items.emplace_back(token, std::move(listener));
    return token;
}

void LocalAnalyticsSdk::RemoveRemoteConfigListener(int token) {
    std::erase_if(listeners_->items, [token](const auto& item) { return item.first == token; });
}

void LocalAnalyticsSdk::ReloadRemoteConfig() {
    // Besides having nothing to announce, an SDK built without settings has no settings_ before
    // Initialize, and LoadRemoteConfig dereferences it.
    if (!initialized_) return;
    LoadRemoteConfig();
    NotifyNextFrame();
}

void LocalAnalyticsSdk::LoadRemoteConfig() {
    // Built aside and moved in at the end, so a key that has left both sources is gone after a
    // reload. Defaults of speed 3 and mode "easy" under a file with speed 5 give speed "5" and
    // mode "easy".
    std::map<std::string, std::string> config;
    std::string why;
    std::vector<uint8_t> bytes;
    const std::string& defaults = settings_->remoteConfigDefaults;
    std::vector<std::pair<std::string, std::string>> ignored;
    // Without a usable resource the configuration starts empty, and the data folder's file is
    // still read.
    if (!defaults.empty() && Resources::LoadBytes(defaults, ".json", bytes, why)) {
        const std::string text(bytes.begin(), bytes.end());
        if (!MergeConfig(text, config, ignored, why))
            Log::Warning("analytics: the remote configuration defaults '" + defaults + "' are not one JSON object (" +
                         why + "); none used");
        WarnOfIgnored("the defaults '" + defaults + "'", ignored);
    }
    const fs::path& dataFolder = Application::PersistentDataPath();
    if (!dataFolder.empty()) {
        const fs::path file = dataFolder / settings_->remoteConfigFile;
        std::error_code ec;
        // The file is optional; with `ec` a failed lookup counts as no file instead of throwing.
        if (fs::is_regular_file(file, ec)) {
            std::string text;
            const bool read = ReadAll(file, text);
            // Merged into a copy, which is taken over only if the whole file was read and parsed.
            std::map<std::string, std::string> overlay = config;
            // The defaults' entries have been reported already and must not be blamed on this
            // file.
            ignored.clear();
            if (!read || !MergeConfig(text, overlay, ignored, why))
                Log::Warning("analytics: the remote configuration '" + file.string() +
                             "' is not one JSON object of values (" + why + "); using the defaults");
            else
                config = std::move(overlay);
            // Built from a string, not from "'" + a temporary: GCC 12's Release build warns about an
            // impossible overlap in the insert the latter compiles to (-Wrestrict, a known false alarm).
            WarnOfIgnored(std::string("'") + file.string() + "'", ignored);
        }
    }
    remoteConfig_ = std::move(config);
    // Set even when neither source gave a value: ready means that the load has run, and lookups
    // then fall back to the caller's default.
    remoteConfigReady_ = true;
}

void LocalAnalyticsSdk::WarnOfIgnored(const std::string& source,
                                      const std::vector<std::pair<std::string, std::string>>& ignored) {
    // The kind is part of the remembered text, so a value that changes from null to a list is
    // reported once more.
    for (const auto& [key, what] : ignored) {
        // Every reload reads the same file again; one line per wrong value is enough.
        if (!warnedValues_.insert(source + '\n' + key + '\n' + what).second) continue;
        Log::Warning("analytics: the remote configuration value '" + key + "' in " + source + " is " + what +
                     ", not a text, a number or true/false; it is ignored");
    }
}

void LocalAnalyticsSdk::NotifyNextFrame() {
    World* world = World::Current();
    // The values are loaded all the same; only the call to the listeners is dropped.
    if (!world) {
        Log::Info("analytics: no world, so the remote configuration update is not announced");
        return;
    }
    // The task captures this and not the SDK, so it neither touches a destroyed SDK nor keeps its
    // listeners alive while it waits.
    std::weak_ptr<Listeners> weak = listeners_;
    world->GetOrAddSubsystem<AnalyticsNotifier>().Post([weak] {
        // The SDK may have been replaced since; its listeners went with it.
        std::shared_ptr<Listeners> listeners = weak.lock();
        if (!listeners) return;
        // Listeners may add or remove others while they run, so the loop walks a copy and checks
        // each token against the live list. If 1 of 1, 2 and 3 removes 2, only 3 is still called;
        // one added meanwhile waits for the next notification.
        const std::vector<std::pair<int, Listener>> snapshot = listeners->items;
        for (const auto& [token, listener] : snapshot) {
            const bool stillListening =
                std::any_of(listeners->items.begin(), listeners->items.end(),
                            [token = token](const auto& item) { return item.first == token; });
            if (!stillListening) continue;
            // Caught for each listener, so one that throws does not keep the rest from being
            // called or break the frame's sequence phase.
            try {
                listener();
            } catch (const std::exception& e) {
                Log::Error(std::string("analytics: a remote configuration listener failed: ") + e.what());
            } catch (...) {
                Log::Error("analytics: a remote configuration listener failed");
            }
        }
    });
}

}  // namespace engine
