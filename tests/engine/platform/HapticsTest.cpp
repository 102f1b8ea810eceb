// The world's rumble: what reaches the backend, and the platform's own backend where no device is.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "support/FakeHaptics.h"

namespace {

/// Puts the headless switch back as the test found it.
struct KeepHeadless {
    bool was = engine::Application::IsHeadless();
    ~KeepHeadless() { engine::Application::SetHeadless(was); }
};

TEST(HapticsTest, StrengthAndTimeAreKeptInRangeAndNothingIsNoRumble) {
    engine::World world;
    const auto rumbles = test::FakeHaptics::Install(world);
    engine::Haptics& haptics = world.GetOrAddSubsystem<engine::Haptics>();
    struct Case {
        float strength;
        int milliseconds;
        bool rumbles;
        float sentStrength;
        int sentMilliseconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {0.6f, 40, true, 0.6f, 40},
        {3.0f, 40, true, 1.0f, 40},
        {1.0f, 0, true, 1.0f, 1},
        {1.0f, -20, true, 1.0f, 1},
        {0.5f, 60000, true, 0.5f, engine::Haptics::MAX_MILLISECONDS},
        {0.0f, 40, false, 0, 0},
        {-1.0f, 40, false, 0, 0},
        {nan, 40, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << " for " << c.milliseconds << " ms");
        rumbles->clear();
        const int before = haptics.RumbleCount();
        haptics.Rumble(c.strength, c.milliseconds);
        ASSERT_EQ(rumbles->size(), c.rumbles ? 1u : 0u);
        EXPECT_EQ(haptics.RumbleCount(), before + (c.rumbles ? 1 : 0));
        if (!c.rumbles) continue;
        EXPECT_EQ(rumbles->front().strength, c.sentStrength);
        EXPECT_EQ(rumbles->front().milliseconds, c.sentMilliseconds);
    }
}

TEST(HapticsTest, TwoWorldsRumbleApart) {
    engine::World first;
    const auto firstRumbles = test::FakeHaptics::Install(first);
    engine::World second;
    const auto secondRumbles = test::FakeHaptics::Install(second);
    first.GetOrAddSubsystem<engine::Haptics>().Rumble(1, 100);
    EXPECT_EQ(firstRumbles->size(), 1u);
    EXPECT_TRUE(secondRumbles->empty());
    EXPECT_EQ(second.GetOrAddSubsystem<engine::Haptics>().RumbleCount(), 0);
}

// Here (CI, a desktop without a pad) the platform's backend finds no device: every rumble, the
// first one that opens the devices included, is nothing, said nowhere.
TEST(HapticsTest, WithoutADeviceTheRumbleDoesNothingQuietly) {
    const KeepHeadless keep;
    engine::Application::SetHeadless(false);
    engine::LogCapture log;
    {
        engine::World world;
        engine::Haptics& haptics = world.GetOrAddSubsystem<engine::Haptics>();
        haptics.Rumble(1, 40);
        haptics.Rumble(0.5f, 200);
        EXPECT_EQ(haptics.RumbleCount(), 2);
        EXPECT_TRUE(haptics.HasBackend()) << "the platform's, which found nothing to rumble";
        haptics.SetBackend(nullptr);
        haptics.Rumble(1, 40);  // a silenced world
        EXPECT_EQ(haptics.RumbleCount(), 3);
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0u);
}

// A headless run (tests, the level check, soak runs) opens no device; a fake set by a test still hears.
TEST(HapticsTest, AHeadlessRunRumblesNoDevice) {
    const KeepHeadless keep;
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "with a window");
        engine::Application::SetHeadless(headless);
        engine::World world;
        engine::Haptics& haptics = world.GetOrAddSubsystem<engine::Haptics>();
        haptics.Rumble(1, 40);
        EXPECT_EQ(haptics.RumbleCount(), 1);
        EXPECT_EQ(haptics.HasBackend(), !headless);
    }
    engine::Application::SetHeadless(true);
    engine::World world;
    const auto rumbles = test::FakeHaptics::Install(world);
    world.GetOrAddSubsystem<engine::Haptics>().Rumble(1, 40);
    EXPECT_EQ(rumbles->size(), 1u);
}

}  // namespace
