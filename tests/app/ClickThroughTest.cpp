// Whole runs of the game played by the input scripts in tests/app/scripts/ (pointer pixels of a
// 1080x1920 screen), through the screens as a player taps them: the result screen's collect, x5
// (through the rewarded ad) and replay, the shop, the reward-skin screen. The run report's "end" says where each run led.
//
// The same scripts make the README's screenshots (tools/make-screens): when a screen moves a button,
// both follow it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class ClickThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
    }

    /// Plays `script` headless for `frames` frames on the test's data folder (kept between plays, as
    /// a player's device keeps it) and returns the report, or null when the run failed.
    Json Play(const std::string& script, int frames, const std::vector<std::string>& more = {}) {
        const fs::path report = tmp / "report.json";
        fs::remove(report);
        std::vector<std::string> args = {"formula-runner", "--headless", "--input",
                                         (fs::path(FR_TEST_SOURCE_DIR) / "app" / "scripts" / script).string(),
                                         "--frames", std::to_string(frames), "--report", report.string(),
                                         "--data-dir", (tmp / "data").string()};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        if (app::RunApplication(static_cast<int>(argv.size()), argv.data()) != 0) return nullptr;
        std::ifstream in(report);
        return Json::parse(in, nullptr, false);
    }

    /// The level reports of the data folder's analytics file, in order, one line each: the engine's
    /// custom event and the SDK's design event by name, the SDK's progression event by status and level.
    std::vector<std::string> LevelReports() const {
        std::vector<std::string> reports;
        std::ifstream in(tmp / "data" / "state" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const Json event = Json::parse(line, nullptr, false);
            if (!event.is_object()) continue;
            const std::string kind = event.value("kind", ""), name = event.value("event", "");
            if ((kind == "custom" || kind == "design") && name.starts_with("level_"))
                reports.push_back(kind + " " + name);
            else if (kind == "progression")
                reports.push_back(kind + " " + name + " " + event["fields"].value("progression", ""));
        }
        return reports;
    }

    /// The three lines of one level report (see LevelReports).
    static std::vector<std::string> Reported(const std::string& name, const std::string& status,
                                             const std::string& progression) {
        return {"custom " + name, "design " + name, "progression " + status + " " + progression};
    }

    static Json Scenes(std::initializer_list<const char*> names) {
        Json list = Json::array();
        for (const char* name : names) list.push_back(name);
        return list;
    }

    testsupport::TempFolder tmp{"fr-clickthrough"};
};

TEST_F(ClickThroughTest, WinCollectStartsTheNextLevelWithTheGemsPaid) {
    const Json report = Play("win-collect.jsonl", 1600, {"--level", "1"});
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcome"], "win");
    ASSERT_GT(report["gems"].get<int>(), 0) << "level 1's middle line passes gems";
    // The middle line's gates leave the body at Power 0.4: two stars, not the bot's three.
    EXPECT_DOUBLE_EQ(report["power"].get<double>(), 0.4);
    EXPECT_EQ(report["stars"], 2);
    const Json& end = report["end"];
    EXPECT_EQ(end["scenes"], Scenes({"Gameplay", "Main"})) << "the result screen closed into a new run";
    EXPECT_EQ(end["level"], 2);
    EXPECT_EQ(end["coins"], report["gems"]);
    EXPECT_FLOAT_EQ(end["skin_progress"].get<float>(), 1.0f / 6.0f);
}

TEST_F(ClickThroughTest, TheRewardedAdOnTheResultScreenPaysFiveTimesTheGems) {
    // The x5 button instead of collect: the local rewarded ad counts down, rewards, closes.
    const Json report = Play("win-xgem.jsonl", 2000, {"--level", "1"});
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcome"], "win");
    ASSERT_GT(report["gems"].get<int>(), 0);
    const Json& end = report["end"];
    EXPECT_EQ(end["scenes"], Scenes({"Gameplay", "Main"}));
    EXPECT_EQ(end["level"], 2);
    EXPECT_EQ(end["coins"], 5 * report["gems"].get<int>());
}

TEST_F(ClickThroughTest, LoseReplayStartsTheSameLevelAgain) {
    const Json report = Play("lose-replay.jsonl", 520, {"--level", "1"});
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcome"], "lose");
    const Json& end = report["end"];
    EXPECT_EQ(end["scenes"], Scenes({"Gameplay", "Main"}));
    EXPECT_EQ(end["level"], 1);
    EXPECT_EQ(end["coins"], report["gems"]);
    EXPECT_FLOAT_EQ(end["skin_progress"].get<float>(), 1.0f / 6.0f) << "a loss still advances the skin";
}

TEST_F(ClickThroughTest, ALostReplayedAndWonRunReportTheirLevelsToBothAnalyticsSinks) {
    // One sitting: lose level 1 and replay it (lose-replay), win the replay and collect (win-collect,
    // 520 frames later), then hold on level 2 for a second.
    const fs::path script = tmp / "lose-replay-win.jsonl";
    {
        std::ofstream out(script);
        for (const char* part : {"lose-replay.jsonl", "win-collect.jsonl"}) {
            const int shift = std::string(part) == "win-collect.jsonl" ? 520 : 0;
            std::ifstream in(fs::path(FR_TEST_SOURCE_DIR) / "app" / "scripts" / part);
            for (std::string line; std::getline(in, line);) {
                Json event = Json::parse(line);
                event["frame"] = event["frame"].get<int>() + shift;
                out << event.dump() << "\n";
            }
        }
        // Collect closes as the gems land, about 1.8 s after the press at 1923.
        out << R"({"frame": 2150, "down": true, "x": 540, "y": 960})" << "\n"
            << R"({"frame": 2210, "down": false})" << "\n";
    }
    const Json report = Play(script.string(), 2250, {"--level", "1"});
    ASSERT_TRUE(report.is_object());
    ASSERT_EQ(report["outcome"], "lose") << "the first result screen settles the report";
    ASSERT_EQ(report["end"]["level"], 2) << "the replay was won";

    std::vector<std::string> expected;
    for (const auto& part : {Reported("level_1_start", "Start", "level_001"), Reported("level_1_lose", "Fail", "level_001"),
                             Reported("level_1_start", "Start", "level_001"), Reported("level_1_win", "Complete", "level_001"),
                             Reported("level_2_start", "Start", "level_002")})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(LevelReports(), expected);
}

TEST_F(ClickThroughTest, ATileTappedInTheShopIsWornInTheNextRun) {
    // The shop button, then the second tile (a locked skin: granted free), then the close button.
    const Json report = Play("shop-tile.jsonl", 300, {"--level", "1"});
    ASSERT_TRUE(report.is_object());
    const Json& end = report["end"];
    EXPECT_EQ(end["scenes"], Scenes({"Gameplay", "Main"})) << "closing the shop starts a new run";
    EXPECT_EQ(end["skin"], "Mint");
    EXPECT_EQ(end["body"], "Mint") << "the new run's character wears it";
}

TEST_F(ClickThroughTest, TheSixthResultScreenLeadsToTheRewardSkinWhichIsWornNext) {
    for (int replay = 1; replay <= 5; ++replay) {
        const Json report = Play("lose-replay.jsonl", 520, {"--level", "1"});
        ASSERT_TRUE(report.is_object()) << "replay " << replay;
        ASSERT_EQ(report["end"]["level"], 1);
    }
    // Collect on the sixth result screen opens the reward-skin screen; its claim starts level 2.
    const Json report = Play("win-reward.jsonl", 1700);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcome"], "win");
    const Json& end = report["end"];
    EXPECT_EQ(end["scenes"], Scenes({"Gameplay", "Main"}));
    EXPECT_EQ(end["level"], 2);
    EXPECT_EQ(end["skin"], "Mint") << "the first skin after the default one";
    EXPECT_EQ(end["body"], "Mint");
    EXPECT_EQ(end["skin_progress"], 0) << "a new skin progress began";
}

}  // namespace
