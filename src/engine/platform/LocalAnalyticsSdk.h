#pragma once
// The stand-in for the analytics SDK. Every report becomes one line of sink "sdk" in the analytics
// file (see AnalyticsSink), by kind:
//
//   session      event "start" at Initialize (fields: whether keys are set, the remote configuration)
//   design       event = the design event's name, fields = its custom fields
//   progression  event = the status ("Start", "Complete", "Fail"), fields {"progression": name}
//   ad           event = the action ("Show"), fields {"type", "sdkName", "placement"}
//   dimension    event "custom_dimension_01", fields {"value"}
//
// Codes outside the members are written as numbers. Reports before Initialize are not sent (one
// information line says so). The remote configuration is the content resource named by the settings
// (remoteConfigDefaults), overlaid by the data folder's remoteConfigFile; both are read at Initialize,
// and the update notification follows on the next frame of the current world, in its sequence phase.

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/AnalyticsSettings.h"
#include "engine/platform/AnalyticsSink.h"

namespace engine {

class LocalAnalyticsSdk final : public AnalyticsSdk {
public:
    static constexpr const char* SINK_NAME = "sdk";

    /// Writes to `sink` (nullptr: the run's sink at the time of each report, AnalyticsSink::Shared());
    /// `settings` empty: AnalyticsSettings::Load() at Initialize.
    explicit LocalAnalyticsSdk(std::shared_ptr<AnalyticsSink> sink = nullptr);
    LocalAnalyticsSdk(std::shared_ptr<AnalyticsSink> sink, AnalyticsSettings settings);
    ~LocalAnalyticsSdk() override;

    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    void DesignEvent(const std::string& eventName, const Fields& fields, bool mergeGlobalFields) override;
    void SetGlobalFields(Fields fields) override { globalFields_ = std::move(fields); }
    void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void AdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) override;
    void SetCustomDimension1(const std::string& value) override;
    std::string RemoteConfigValue(const std::string& key, const std::string& defaultValue) const override;
    bool IsRemoteConfigReady() const override { return remoteConfigReady_; }
    int AddRemoteConfigListener(Listener listener) override;
    void RemoveRemoteConfigListener(int token) override;

    /// Reads the remote configuration again and notifies the listeners on the next frame (a changed
    /// file, the developer tools). Nothing before Initialize.
    void ReloadRemoteConfig();
    /// The custom dimension set last; "" before any.
    const std::string& CustomDimension1() const { return dimension1_; }

private:
    struct Listeners;

    bool Sendable(std::string_view what);
    AnalyticsSink& Sink();
    void Write(const char* kind, std::string_view event, std::span<const AnalyticsSink::Field> fields);
    void LoadRemoteConfig();
    /// Warns once per source, key and kind of the remote values left out for their type.
    void WarnOfIgnored(const std::string& source, const std::vector<std::pair<std::string, std::string>>& ignored);
    void NotifyNextFrame();

    std::shared_ptr<AnalyticsSink> sink_;
    std::unique_ptr<AnalyticsSettings> settings_;
    bool initialized_ = false;
    bool toldNotInitialized_ = false;
    Fields globalFields_;
    /// A design event's fields, kept so that a report allocates nothing.
    std::vector<AnalyticsSink::Field> fields_;
    std::string dimension1_;
    std::map<std::string, std::string> remoteConfig_;
    bool remoteConfigReady_ = false;
    std::set<std::string> warnedValues_;
    // Shared with the notifications queued for the next frame, which must not outlive this SDK.
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace engine
