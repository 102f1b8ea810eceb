/*
 * Checks the static size and density that Screen reports: its defaults, how unusable values are
 * replaced with a warning, and that Reset undoes earlier settings.
 */
#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "support/TestWorld.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Screen;

namespace {

struct ScreenTest : ::testing::Test {
    test::TestWorld world;
};

TEST_F(ScreenTest, DefaultsAreAPortraitPhoneAndResetRestoresThem) {
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 420);
    Screen::SetSize(540, 960);
    Screen::SetDpi(96);
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 96);
    Screen::Reset();
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 420);
}

TEST_F(ScreenTest, UnusableDensitiesFallBackToTheBaselineWithAWarning) {
    // NaN fails every ordinary comparison and infinity passes a plain "greater than zero" test, so
    // both need a case beside zero and the negative.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // A good density first, so that the baseline read below must come from this round's bad
        // value.
        Screen::SetDpi(420);
        LogCapture log;
        Screen::SetDpi(bad);
        EXPECT_FLOAT_EQ(Screen::Dpi(), Screen::BASELINE_DPI) << bad;
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << bad;
    }
}

TEST_F(ScreenTest, NegativeSizesAreTakenAsZero) {
    LogCapture log;
    // Only the negative side is replaced: -5 becomes 0 while 800 stays.
    Screen::SetSize(-5, 800);
    EXPECT_EQ(Screen::Width(), 0);
    EXPECT_EQ(Screen::Height(), 800);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

}  // namespace
