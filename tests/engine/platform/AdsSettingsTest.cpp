// The ads settings: the content's asset, the data folder's overlay over it, and values that cannot be
// used.

#include "engine/platform/AdsSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using engine::AdsSettings;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class AdsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "content");
        fs::create_directories(folder / "data");
        engine::Application::SetPersistentDataPath(folder / "data");
    }
    // The asset wraps its fields in an object with a type, while the overlay is the bare object of
    // fields. In both writers the temporary stream closes at the end of the statement, so the text
    // is on disk before Load reads it, and a second call replaces the file.
    void WriteAsset(const std::string& fields) {
        std::ofstream(folder / "content" / "AdsSettings.json") << R"({"type": "AdsSettings", "fields": )" << fields << "}";
    }
    void WriteOverlay(const std::string& text) { std::ofstream(folder / "data" / AdsSettings::OVERLAY_FILE) << text; }

    // Declared before `world`, whose constructor needs the path; the folders themselves are only
    // made later, in SetUp.
    testsupport::TempFolder folder{"formula-runner-ads-settings"};
    test::TestWorld world{folder / "content"};
};

TEST_F(AdsSettingsTest, TheDataFoldersOverlaySetsOnlyTheFieldsItGives) {
    WriteAsset(R"({"interstitialUnitId": "unit/i", "requestKeyword": "runner", "fillRate": 1, "latencySeconds": 0.25})");
    // Loading once without an overlay proves that the asset gives 1, so the 0 below can only come
    // from the overlay, which the next Load picks up.
    EXPECT_EQ(AdsSettings::Load().fillRate, 1);

    WriteOverlay(R"({"fillRate": 0})");
    LogCapture log;
    const AdsSettings settings = AdsSettings::Load();
    EXPECT_EQ(settings.fillRate, 0);
    EXPECT_EQ(settings.interstitialUnitId, "unit/i");
    EXPECT_EQ(settings.requestKeyword, "runner");
    EXPECT_EQ(settings.latencySeconds, 0.25);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AdsSettingsTest, WithoutAssetOrOverlayTheDefaultsHold) {
    const AdsSettings settings = AdsSettings::Load();
    EXPECT_EQ(settings.fillRate, 1);
    EXPECT_EQ(settings.latencySeconds, AdsSettings::DEFAULT_LATENCY_SECONDS);
    EXPECT_FALSE(settings.drawBanner);
}

TEST_F(AdsSettingsTest, UnusableValuesAreReplacedWithAWarning) {
    struct Case {
        const char* overlay;
        double fillRate;
        double latencySeconds;
        const char* warning;
    };
    // Numbers out of range are moved to the nearest bound: 1.5 becomes 1, -0.2 becomes 0, a
    // latency of -3 becomes 0. A wrong type or broken JSON discards the overlay, leaving the
    // asset's 0.3 and 0.5.
    const Case cases[] = {
        {R"({"fillRate": 1.5})", 1, 0.5, "fillRate 1.500000 is outside 0..1"},
        {R"({"fillRate": -0.2})", 0, 0.5, "fillRate -0.200000 is outside 0..1"},
        {R"({"latencySeconds": -3})", 0.3, 0, "latencySeconds -3.000000 is not a duration"},
        {R"({"fillRate": "all"})", 0.3, 0.5, "is not one JSON object of ads settings"},
        {R"(not json)", 0.3, 0.5, "is not one JSON object of ads settings"},
    };
    // A fill rate of 0.3 differs from the default of 1, so falling back to the defaults instead of
    // the asset would show.
    WriteAsset(R"({"fillRate": 0.3, "latencySeconds": 0.5})");
    for (const Case& c : cases) {
        WriteOverlay(c.overlay);
        // A new capture for each case keeps an earlier case's warning from satisfying this one.
        LogCapture log;
        const AdsSettings settings = AdsSettings::Load();
        EXPECT_EQ(settings.fillRate, c.fillRate) << c.overlay;
        EXPECT_EQ(settings.latencySeconds, c.latencySeconds) << c.overlay;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.overlay;
    }
}

}  // namespace
