// A character that misses a gap: played headless through the application on a copy of the shipped
// content whose level 1 is a short road with a gap and no kicker. The fall must end the run as a loss,
// with the result screen, the loss reported to analytics and "fall" as the report's cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path SHIPPED = FR_DEFAULT_CONTENT_DIR;

/// Two straight segments with 6 units of nothing between them (road and ground alike), the finish on
/// the second one, and the shipped character, camera and theme.
constexpr const char* GAP_LEVEL = R"({
 "name": "Level01",
 "components": [],
 "children": [
  {"name": "Road", "components": [{"type": "Road", "fields": {"theme": "PurpleCity"}}], "children": [
   {"name": "Segment1", "transform": {"position": [0, 0, 0]},
    "components": [{"type": "SolidRoad", "fields": {"Width": 5, "smooth": 0.3, "thickness": 3,
      "points": [[0, 0, 0], [0, 0, 24]]}}],
    "children": []},
   {"name": "Segment2", "transform": {"position": [0, 0, 30]},
    "components": [{"type": "SolidRoad", "fields": {"Width": 5, "smooth": 0.3, "thickness": 3,
      "points": [[0, 0, 0], [0, 0, 60]]}}],
    "children": [
     {"name": "FinishRow", "components": [{"type": "GroupElement", "fields": {"position": 40}}], "children": [
      {"instance": "Props/Finish", "name": "Finish"}]}]}]},
  {"name": "Ground1", "transform": {"position": [0, -0.5, 7]},
   "components": [{"type": "BoxCollider", "fields": {"size": [14, 1, 34]}}], "children": []},
  {"name": "Ground2", "transform": {"position": [0, -0.5, 80]},
   "components": [{"type": "BoxCollider", "fields": {"size": [14, 1, 100]}}], "children": []},
  {"name": "Character", "tag": "Player", "layer": 9,
   "components": [
    {"type": "CharacterController", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2}},
    {"type": "PlayerController", "fields": {"roadWidth": 5, "radius": 1, "speed": 8,
     "jumpVelocity": 8, "jumpGravity": 20, "jumpSpeed": 10,
     "startRunEvent": [{"ref": "Character/PlayerLoader", "type": "PlayerLoader", "method": "Run"}],
     "startIdleEvent": [{"ref": "Character/PlayerLoader", "type": "PlayerLoader", "method": "Idle"}],
     "startJumpEvent": [{"ref": "Character/PlayerLoader", "type": "PlayerLoader", "method": "Jump"}]}}],
   "children": [{"name": "PlayerLoader", "components": [{"type": "PlayerLoader", "fields": {}}],
    "children": [{"instance": "Skins/Default", "name": "Default"}]}]},
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 9, -13], "rotation": [22, 0, 0]},
   "components": [
    {"type": "Camera", "fields": {"fieldOfView": 64, "nearClipPlane": 0.5, "farClipPlane": 200, "cullingMask": -33}},
    {"type": "CameraController", "fields": {"target": {"ref": "Character"}}}],
   "children": []},
  {"instance": "Environment/PurpleCity", "name": "Environment"}
 ]
})";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FallOffRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(SHIPPED / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
        // A copy, not a link: a content folder reached through links resolves outside itself.
        fs::copy(SHIPPED, content, fs::copy_options::recursive);
        std::ofstream(content / "Levels" / "Level01.json", std::ios::binary | std::ios::trunc) << GAP_LEVEL;
    }

    /// Plays level 1 headless, the pointer held from the first frame (straight ahead, into the gap).
    void Play(int frames) {
        const fs::path script = tmp / "hold.jsonl";
        std::ofstream(script) << "{\"frame\": 0, \"down\": true, \"x\": 540, \"y\": 960}\n";
        const fs::path reportFile = tmp / "report.json";
        const std::vector<std::string> args = {"formula-runner", "--headless", "--level", "1", "--input",
                                               script.string(), "--frames", std::to_string(frames), "--report",
                                               reportFile.string(), "--content", content.string(), "--data-dir",
                                               data.string()};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        ASSERT_EQ(app::RunApplication(static_cast<int>(argv.size()), argv.data()), 0);
        report = Json::parse(ReadText(reportFile), nullptr, false);
        log = ReadText(data / "state" / "formula-runner.log");
    }

    /// The engine's custom events of the run's analytics file about levels, in order.
    std::vector<std::string> LevelEvents() const {
        std::vector<std::string> names;
        std::istringstream lines(ReadText(data / "state" / "analytics.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            const Json event = Json::parse(line, nullptr, false);
            if (!event.is_object() || event["kind"] != "custom") continue;
            const std::string name = event["event"];
            if (name.starts_with("level_")) names.push_back(name);
        }
        return names;
    }

    testsupport::TempFolder tmp{"fr-fall"};
    const fs::path content = tmp / "content";
    const fs::path data = tmp / "data";
    Json report;
    std::string log;
};

TEST_F(FallOffRoadTest, MissingAGapLosesTheRunAndOpensTheResultScreen) {
    // Without the fall the run never ends: 3,000 frames pass and the report says "running".
    Play(3000);
    ASSERT_TRUE(report.is_object()) << log;
    EXPECT_EQ(report["outcome"], "lose") << report.dump(1);
    EXPECT_EQ(report["cause"], "fall");
    // At 8 units a second the edge at z 24 comes after 3 s; the death follows one body animation later.
    EXPECT_LT(report["frames"].get<int>(), 4 * 60) << "the run ended soon after the edge";
    EXPECT_GT(report["frames"].get<int>(), 2 * 60);
    EXPECT_EQ(report["end"]["scenes"].back(), "Result") << "a headless reported run stops on the result screen";
    EXPECT_EQ(report["end"]["level"], 1) << "a lost run does not advance";
    EXPECT_FLOAT_EQ(report["tall"].get<float>(), 0.2f) << "the body's values did not kill it";
    EXPECT_EQ(LevelEvents(), (std::vector<std::string>{"level_1_start", "level_1_lose"}));
}

}  // namespace
