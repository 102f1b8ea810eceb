#pragma once
// The engine's own analytics service: custom events by name, with optional data. The platform's
// service would implement this; here LocalAnalyticsService stands in and writes every event to the
// local analytics file. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class AnalyticsService {
public:
    /// An event's data, entries in the order given.
    using EventData = std::vector<std::pair<std::string, std::string>>;

    virtual ~AnalyticsService() = default;

    /// Sends the event `name` with `data` (may be empty).
    virtual void CustomEvent(const std::string& name, const EventData& data) = 0;

    /// The service the game reports to: a LocalAnalyticsService on the run's analytics file until SetCurrent.
    static AnalyticsService& Current();
    /// Makes `service` current; nullptr goes back to a new local one on first use. Valid until the next call.
    static void SetCurrent(std::unique_ptr<AnalyticsService> service);
};

}  // namespace engine
