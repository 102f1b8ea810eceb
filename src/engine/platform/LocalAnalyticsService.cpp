/*
 * Passes custom events on to an analytics sink, through a service that is held per world and made
 * on first use unless SetCurrent has put another in place.
 */
#include "engine/platform/LocalAnalyticsService.h"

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
    // After SetCurrent(nullptr) the next call makes a local service again.
    if (!service) service = std::make_unique<LocalAnalyticsService>();
    return *service;
}

void AnalyticsService::SetCurrent(std::unique_ptr<AnalyticsService> service) { CurrentService() = std::move(service); }

LocalAnalyticsService::LocalAnalyticsService(std::shared_ptr<AnalyticsSink> sink) : sink_(std::move(sink)) {
    fields_.reserve(16);
}

void LocalAnalyticsService::CustomEvent(const std::string& name, const EventData& data) {
    // Drops the last event's fields but keeps their storage.
    fields_.clear();
    for (const auto& [key, value] : data) fields_.push_back({key, value});
    (sink_ ? *sink_ : *AnalyticsSink::Shared()).Write(SINK_NAME, "custom", name, fields_);
}

}  // namespace engine
