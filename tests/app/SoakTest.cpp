// Soak runs (--soak N) played whole in this process: the bot goes on through the result screen and
// the reward-skin screen by itself, and a run ends once every run was played. Also: two runs with the
// same seed in one process are the same run, byte for byte, so nothing of one run leaks into the next.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "app/Soak.h"
#include "engine/log/Log.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
    }

    /// Runs formula-runner headless with `args` on data folder `data` (below the test's folder), the
    /// report going to `report`; returns the exit code.
    int Run(const std::string& data, const fs::path& report, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"formula-runner", "--headless", "--report", report.string(),
                                         "--data-dir", (tmp / data).string()};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return app::RunApplication(static_cast<int>(argv.size()), argv.data());
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempFolder tmp{"fr-soak-test"};
};

TEST_F(SoakTest, TheBotCollectsOnEveryResultScreenAndClaimsTheRewardSkin) {
    // The sixth result screen fills the skin progress: collect opens the reward-skin screen instead
    // of the next run, and only a claim goes on.
    const fs::path report = tmp / "report.json";
    engine::LogCapture log;
    ASSERT_EQ(Run("data", report, {"--soak", "7", "--level", "1"}), app::EXIT_CODE_OK);
    const Json end = Json::parse(Read(report))["end"];
    EXPECT_EQ(end["level"], 8) << "seven levels won";
    EXPECT_EQ(end["skin"], "Mint");
    EXPECT_EQ(end["body"], "Mint") << "the claimed skin is worn";
    EXPECT_FLOAT_EQ(end["skin_progress"].get<float>(), 1.0f / 6.0f) << "the seventh result screen began anew";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "soak of 7 runs done, 7 won"));
    // The first sample before the first run, then the last run's.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "soak: run 0 of 7, level 1, 0 won: VmRSS "));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "soak: run 7 of 7, level 8, 7 won: VmRSS "));
    EXPECT_GT(app::Soak::ResidentKilobytes(), 0);
}

TEST_F(SoakTest, ASoakThatRunsOutOfFramesFails) {
    engine::LogCapture log;
    EXPECT_EQ(Run("data", tmp / "report.json", {"--soak", "2", "--frames", "200"}), app::EXIT_CODE_FAILED);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "soak: run 0 of 2"));
}

TEST_F(SoakTest, TwoRunsWithTheSameSeedInOneProcessWriteTheSameReport) {
    // Fresh data folders, so the only thing the second run could take from the first is what the
    // process kept (statics, caches, the random generator).
    for (const char* way : {"--autoplay", "--soak"}) {
        std::vector<std::string> args = {way, "--seed", "7", "--level", "1", "--frames", "10000"};
        if (std::string(way) == "--soak") args.insert(args.begin() + 1, "2");
        ASSERT_EQ(Run(std::string(way) + "-a", tmp / "a.json", args), app::EXIT_CODE_OK) << way;
        ASSERT_EQ(Run(std::string(way) + "-b", tmp / "b.json", args), app::EXIT_CODE_OK) << way;
        const std::string first = Read(tmp / "a.json");
        EXPECT_NE(first.find("\"transforms_hash\""), std::string::npos);
        EXPECT_EQ(first, Read(tmp / "b.json")) << way;
    }
}

}  // namespace
