#include "app/LevelVerifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameTypes.h"
#include "engine/content/Resources.h"

namespace fs = std::filesystem;
using app::LevelVerifier;

namespace {

class LevelVerifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Scenes" / "Gameplay.json")) GTEST_SKIP() << "no content";
        engine::Resources::SetRoot(FR_DEFAULT_CONTENT_DIR);
        app::RegisterGameTypes();
    }
    void TearDown() override { engine::Resources::ClearCache(); }
};

TEST_F(LevelVerifierTest, ReadsTheHostsLevelsInPlayOrder) {
    std::string error;
    const auto levels = LevelVerifier::Levels(error);
    ASSERT_FALSE(levels.empty()) << error;
    EXPECT_EQ(levels.front(), "Levels/Level01");
}

// Level 8 is where a new player is asked to rate the game, and the prompt's backdrop takes every press:
// the bot has to answer it before its run can begin.
TEST_F(LevelVerifierTest, TheBotAnswersTheRatePromptAndWinsLevelEight) {
    std::string error;
    const auto levels = LevelVerifier::Levels(error);
    if (levels.size() < 8) GTEST_SKIP() << "fewer than 8 levels";
    const LevelVerifier::LevelReport report = LevelVerifier::Verify(8, levels[7]);
    EXPECT_TRUE(report.loadErrors.empty()) << report.loadErrors.front();
    EXPECT_GT(report.roadLength, 0);
    EXPECT_EQ(report.botOutcome, "win");
    EXPECT_TRUE(report.search.winnable);
    // The search covers every way the bot could go, so the bot never beats it.
    EXPECT_LE(report.botPower, report.search.BestPower() + 1e-9);
}

// A range the host does not reach fails before any level is played, naming what there is; otherwise a
// process given a range past the end would pass with nothing checked.
TEST_F(LevelVerifierTest, ARangePastTheLastLevelFailsAndNamesTheLevelsThereAre) {
    std::string error;
    const auto levels = LevelVerifier::Levels(error);
    ASSERT_FALSE(levels.empty()) << error;
    const int count = static_cast<int>(levels.size());
    const std::string there = "the gameplay host lists levels 1-" + std::to_string(count);
    const struct {
        int first, last;
        std::string asked;
    } cases[] = {{count + 1, 0, std::to_string(count + 1) + "-"},
                 {count, count + 1, std::to_string(count) + "-" + std::to_string(count + 1)}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LevelVerifier::Run(LevelVerifier::DEFAULT_MAX_FRAMES, c.first, c.last), 1) << c.asked;
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "") << "no level is verified for " << c.asked;
        EXPECT_NE(err.find("--levels " + c.asked + ": " + there), std::string::npos) << err;
    }
}

TEST_F(LevelVerifierTest, TheTableHasARowPerLevelAndNamesWhatKills) {
    LevelVerifier::LevelReport level;
    level.number = 3;
    level.templateName = "Levels/Level03";
    level.theme = "Abstract";
    level.roadLength = 190.5f;
    level.botOutcome = "lose";
    level.search.shortestLoss = 2;
    level.search.lossWay = {"Row01/TallGate0", "Row02/Bomb0"};
    const std::string table = LevelVerifier::Table({level});
    EXPECT_NE(table.find("level"), std::string::npos);
    EXPECT_NE(table.find("Levels/Level03"), std::string::npos);
    EXPECT_NE(table.find("190.5"), std::string::npos);
    EXPECT_NE(table.find("no way"), std::string::npos) << table;
    EXPECT_NE(table.find("2 gates (Row01/TallGate0, Row02/Bomb0)"), std::string::npos) << table;
    EXPECT_FALSE(level.Winnable());
}

}  // namespace
