#pragma once
// A haptics backend that keeps what it was asked for, for tests of who rumbles and how hard.

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Haptics.h"

namespace test {

class FakeHaptics final : public engine::HapticsBackend {
public:
    struct Request {
        float strength = 0;
        int milliseconds = 0;
    };

    /// Puts a fake into `world`'s haptics; the returned list lives as long as the world keeps it.
    static std::shared_ptr<std::vector<Request>> Install(engine::World& world) {
        auto rumbles = std::make_shared<std::vector<Request>>();
        world.GetOrAddSubsystem<engine::Haptics>().SetBackend(std::make_unique<FakeHaptics>(rumbles));
        return rumbles;
    }

    explicit FakeHaptics(std::shared_ptr<std::vector<Request>> rumbles, bool device = true)
        : rumbles_(std::move(rumbles)), device_(device) {}

    bool Rumble(float strength, int milliseconds) override {
        rumbles_->push_back({strength, milliseconds});
        return device_;
    }

private:
    std::shared_ptr<std::vector<Request>> rumbles_;
    bool device_;
};

}  // namespace test
