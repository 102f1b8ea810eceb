#pragma once
// The stand-in for the engine's analytics service: each custom event becomes one line of sink
// "engine", kind "custom", in the analytics file, its data as the fields.

#include <memory>
#include <vector>

#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AnalyticsSink.h"

namespace engine {

class LocalAnalyticsService final : public AnalyticsService {
public:
    static constexpr const char* SINK_NAME = "engine";

    /// Writes to `sink`; nullptr: the run's sink at the time of each event (AnalyticsSink::Shared()).
    explicit LocalAnalyticsService(std::shared_ptr<AnalyticsSink> sink = nullptr);

    void CustomEvent(const std::string& name, const EventData& data) override;

private:
    std::shared_ptr<AnalyticsSink> sink_;
    /// The event's data as the sink takes it, kept so that an event allocates nothing.
    std::vector<AnalyticsSink::Field> fields_;
};

}  // namespace engine
