/*
 * Checks that Reset puts the fog settings back to their defaults. They are static, so without it a
 * value set by one test would carry over into the next.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"

using engine::Color;
using engine::FogMode;
using engine::RenderSettings;

TEST(RenderSettingsTest, ResetRestoresEveryFogSetting) {
    // Each setting gets a value other than its default, so one that Reset missed would show.
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = Color::Red();
    RenderSettings::fogDensity = 0.5f;
    RenderSettings::fogStartDistance = 12;
    RenderSettings::fogEndDistance = 34;

    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::ExponentialSquared);
    EXPECT_EQ(RenderSettings::fogColor, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.01f);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 0);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 300);
}
