#include "app/LevelVerifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppTypes.h"
#include "engine/content/Resources.h"
#include "engine/state/WorldLocal.h"
#include "ui/ResultScene.h"

namespace fs = std::filesystem;
using app::LevelVerifier;

namespace {

class LevelVerifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Scenes" / "Gameplay.json")) GTEST_SKIP() << "no content";
        // Set while no world is current, as the command line sets it: each verified play's set-up.
        engine::Resources::SetRoot(FR_DEFAULT_CONTENT_DIR);
        app::RegisterAppTypes();
    }
    // A test that only reads the level list leaves that set-up for a world that never comes.
    void TearDown() override { engine::TakeOutsideWorldLocals().Clear(); }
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
    // The player who never steers has answered the prompt before, or its run would never start.
    EXPECT_NE(report.heldOutcome, "running");
}

// Level 3 is where holding straight ahead, taking no gate, beat the boss with three stars. Its rows now
// close the road, and the straight line, searched and played through the game, falls short of three.
TEST_F(LevelVerifierTest, LevelThreeMakesThePlayerChoose) {
    std::string error;
    const auto levels = LevelVerifier::Levels(error);
    ASSERT_GE(levels.size(), 3u) << error;
    const LevelVerifier::LevelReport report = LevelVerifier::Verify(3, levels[2]);
    EXPECT_TRUE(report.freeLanes.empty()) << report.freeLanes.front().row;
    EXPECT_NE(report.heldOutcome, "running");
    if (report.heldOutcome == "win") {
        EXPECT_LT(ResultScene::Stars(true, report.heldBody.weight, report.heldBody.tall), 3);
    }
    EXPECT_LT(LevelVerifier::Stars(report.middle), 3);
    EXPECT_EQ(LevelVerifier::Stars(report.search), 3) << "the level can still be won with three stars";
    const std::vector<std::string> problems = LevelVerifier::ChoiceProblems(report);
    EXPECT_TRUE(problems.empty()) << problems.front();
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

    // A winnable level shows its best route's stars, how far it lies above three, and how many choices
    // on it kill.
    level.search.winnable = true;
    level.search.best = {70, 50};
    level.search.losingChoices = 17;
    const std::string won = LevelVerifier::Table({level});
    EXPECT_NE(won.find("0.60       3     +0.00  0         17 "), std::string::npos) << won;
}

using Kind = app::ChoiceSearch::TrackObject::Kind;

app::ChoiceSearch::TrackObject Gate(Kind kind, std::string name, float x, float z, std::string formula,
                                    float halfWidth = 1.5f) {
    // A scaler here applies the same formula to both values.
    const std::string weight = kind == Kind::Scaler ? formula : "";
    return {kind, std::move(name), x, z, halfWidth, std::move(formula), weight};
}

/// The faults ChoiceProblems finds in level `number` made of `rows`, crossed at x 0 by a character
/// that never steers.
std::vector<std::string> Problems(int number, const std::vector<app::ChoiceSearch::TrackObject>& objects) {
    LevelVerifier::LevelReport level;
    level.number = number;
    level.templateName = "Levels/Fixture";
    const auto rows = app::ChoiceSearch::Rows(objects);
    LevelVerifier::SearchChoices(level, rows, std::vector<float>(rows.size(), 0.0f), 4, 0.5f);
    return LevelVerifier::ChoiceProblems(level);
}

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// From level 3 on every row of gates must be a choice and the lazy routes must not earn three stars;
// each fault names the level, the row and its depth or the route and what it takes.
TEST(LevelVerifierChoicesTest, FaultsNameTheLevelTheRowAndTheRoute) {
    // A closed opening row: a good scaler in the middle, a red gate either side.
    const std::vector<app::ChoiceSearch::TrackObject> closed = {
        Gate(Kind::TallGate, "Row01/TallGate0", -3, 20, "-5"), Gate(Kind::Scaler, "Row01/Scaler1", 0, 20, "+10"),
        Gate(Kind::TallGate, "Row01/TallGate2", 3, 20, "-5")};
    EXPECT_TRUE(Problems(3, closed).empty());

    struct Case {
        const char* what;
        std::vector<app::ChoiceSearch::TrackObject> extra;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"a free lane beside a lone gate",
         {Gate(Kind::WeightGate, "Row02/WeightGate0", -2, 34, "*2")},
         {"level 3 ('Levels/Fixture'): Row02 at depth 34.0 can be passed without choosing",
          "between x 0.00 and 4.00"}},
        {"a gap between the gates of a pair",
         {Gate(Kind::TallGate, "Row02/TallGate0", -2.5f, 34, "+20"), Gate(Kind::TallGate, "Row02/TallGate1", 2.5f, 34, "/2")},
         {"Row02 at depth 34.0 can be passed without choosing", "between x -0.50 and 0.50"}},
        {"a middle line that wins with three stars",
         {Gate(Kind::TallGate, "Row02/TallGate0", -3, 34, "/2"), Gate(Kind::Scaler, "Row02/Scaler1", 0, 34, "*2"),
          Gate(Kind::TallGate, "Row02/TallGate2", 3, 34, "-15")},
         {"level 3 ('Levels/Fixture'): the straight line held without steering wins with three stars (Power 0.60, "
          "taking Row01/Scaler1, Row02/Scaler1)"}},
    };
    for (const Case& c : cases) {
        std::vector<app::ChoiceSearch::TrackObject> objects = closed;
        objects.insert(objects.end(), c.extra.begin(), c.extra.end());
        const std::vector<std::string> problems = Problems(3, objects);
        for (const std::string& part : c.named) EXPECT_TRUE(Has(problems, part)) << c.what << ": no '" << part << "'";
        EXPECT_EQ(problems.size(), 1u) << c.what;
        // The tutorial levels before may leave the player free.
        EXPECT_TRUE(Problems(2, objects).empty()) << c.what;
    }

    // A wall that multiplies, beside the gates, lets the way around them grow the body to three stars.
    app::ChoiceSearch::TrackObject wall = Gate(Kind::Barrier, "Row01/Barrier0", -3.5f, 20, "*5");
    const std::vector<std::string> around = Problems(
        3, {wall, Gate(Kind::TallGate, "Row01/TallGate1", -1, 20, "-5"), Gate(Kind::TallGate, "Row01/TallGate2", 3, 20, "+5")});
    EXPECT_TRUE(Has(around, "level 3 ('Levels/Fixture'): the way around every gate wins with three stars (Power 0.60, "
                            "taking Row01/Barrier0)"));
    EXPECT_EQ(around.size(), 1u);

    // The line played through the game counts as well, and a played line that never ends is a fault:
    // it checked nothing.
    LevelVerifier::LevelReport played;
    played.number = 4;
    played.templateName = "Levels/Fixture";
    const struct {
        std::string outcome;
        app::ChoiceSearch::Body body;
        std::string named;  // empty: no fault
    } runs[] = {
        {"win", {70, 50}, "level 4 ('Levels/Fixture'): the straight line held without steering, played through the game, "
                          "wins with three stars (Power 0.60)"},
        {"win", {70, 49}, ""},
        {"lose", {200, 200}, ""},
        {"running", {20, 20}, "never reached the result screen"},
    };
    for (const auto& run : runs) {
        played.heldOutcome = run.outcome;
        played.heldBody = run.body;
        const std::vector<std::string> found = LevelVerifier::ChoiceProblems(played);
        EXPECT_EQ(found.size(), run.named.empty() ? 0u : 1u) << run.outcome << " " << run.body.tall;
        if (!run.named.empty()) {
            EXPECT_TRUE(Has(found, run.named)) << run.outcome;
        }
    }
}

}  // namespace
