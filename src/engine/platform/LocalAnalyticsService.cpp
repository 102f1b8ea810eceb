#include "engine/platform/LocalAnalyticsService.h"

#include <nlohmann/json.hpp>
#include "engine/state/WorldLocal.h"

namespace engine {

namespace {
std::unique_ptr<AnalyticsService>& CurrentService() {
    static WorldLocal<std::unique_ptr<AnalyticsService>> service;
    return *service;
}
}  // namespace

AnalyticsService& AnalyticsService::Current() {
    std::unique_ptr<AnalyticsService>& service = CurrentService();
    if (!service) service = std::make_unique<LocalAnalyticsService>();
    return *service;
}

void AnalyticsService::SetCurrent(std::unique_ptr<AnalyticsService> service) { CurrentService() = std::move(service); }

LocalAnalyticsService::LocalAnalyticsService(std::shared_ptr<AnalyticsSink> sink)
    : sink_(std::move(sink)) {}

void LocalAnalyticsService::CustomEvent(const std::string& name, const EventData& data) {
    JsonValue fields = JsonValue::object();
    for (const auto& [key, value] : data) fields[key] = value;
    (sink_ ? *sink_ : *AnalyticsSink::Shared()).Write(SINK_NAME, "custom", name, fields);
}

}  // namespace engine
