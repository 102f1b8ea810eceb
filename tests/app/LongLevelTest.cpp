// The long level the benchmarks run (level 1 repeated along its road) and the depth window the bot
// looks through: on the shipped level 1 and on the long one, the window finds exactly what a scan of
// every track object finds within a stretch of road.

#include "app/LongLevel.h"

#include <gtest/gtest.h>


#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/math/DepthWindow.h"
#include "engine/time/Random.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"
#include "player/PlayerController.h"
#include "support/AppWorld.h"
#include "track/Road.h"

namespace {

using engine::GameObject;

const std::string kContent = FR_TEST_SOURCE_DIR "/../content";

nlohmann::json ReadLevel(const std::string& name) {
    std::ifstream in(kContent + "/" + name + ".json");
    return nlohmann::json::parse(in);
}

/// Every entry whose depth lies in [from, to], as a look at each one would list them.
std::vector<uint32_t> Scan(const std::vector<float>& depths, float from, float to) {
    std::vector<uint32_t> found;
    for (size_t i = 0; i < depths.size(); ++i)
        if (depths[i] >= from && depths[i] <= to) found.push_back(static_cast<uint32_t>(i));
    return found;
}

class LongLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(7);
        world.GetOrAddSubsystem<engine::InputSystem>().SetSource(std::make_unique<engine::ManualInputSource>());
    }

    /// Places `level` and lets the road build on its first frame; nullptr, failing, when it does not load.
    GameObject* Place(const nlohmann::json& level) {
        auto parsed = engine::Template::Parse("Levels/Long", level.dump(), "Levels/Long.json");
        EXPECT_NE(parsed, nullptr);
        if (!parsed) return nullptr;
        GameObject* placed = parsed->Instantiate();
        world.Frame(1.0 / 60.0);
        return placed;
    }

    /// The depths of the level's gates and gems in the character's parent space, as the bot lists them.
    static std::vector<float> TrackDepths(GameObject* level) {
        const engine::Transform* space = level->GetComponentInChildren<PlayerController>()->GetTransform()->GetParent();
        std::vector<float> depths;
        auto add = [&](engine::Component* c) {
            const engine::Vector3 at = c->GetTransform()->GetPosition();
            depths.push_back(space ? space->InverseTransformPoint(at).z : at.z);
        };
        for (auto* c : level->GetComponentsInChildren<TallGate>()) add(c);
        for (auto* c : level->GetComponentsInChildren<WeightGate>()) add(c);
        for (auto* c : level->GetComponentsInChildren<Gem>()) add(c);
        return depths;
    }

    test::AppWorld world;
};

TEST_F(LongLevelTest, TheWindowFindsWhatAScanFindsAlongTheShippedLevelAndTheLongOne) {
    for (const int times : {1, 50}) {
        GameObject* level = Place(app::RepeatLevel(ReadLevel("Levels/Level01"), times));
        ASSERT_NE(level, nullptr);
        const std::vector<float> depths = TrackDepths(level);
        ASSERT_FALSE(depths.empty());
        engine::DepthWindow window;
        window.Build(depths);
        const float length = level->GetComponentInChildren<Road>()->Length();
        std::vector<uint32_t> out;
        // The bot's view moving along the road, in steps that land on rows and between them.
        for (float z = -10; z < length + 10; z += 3.7f) {
            window.Query(z - 6.5f, z + 47, out);
            ASSERT_EQ(out, Scan(depths, z - 6.5f, z + 47)) << "x" << times << " at " << z;
        }
        world.Destroy(level);
        world.FlushDestroyed();
    }
}

TEST_F(LongLevelTest, RepeatsLevelOnesRowsAlongARoadFiftyTimesAsLongWithOneFinishAtTheEnd) {
    engine::LogCapture log;
    GameObject* shipped = Place(ReadLevel("Levels/Level01"));
    ASSERT_NE(shipped, nullptr);
    const float length = shipped->GetComponentInChildren<Road>()->Length();
    const size_t gems = shipped->GetComponentsInChildren<Gem>().size();
    const size_t weightGates = shipped->GetComponentsInChildren<WeightGate>().size();
    world.Destroy(shipped);
    world.FlushDestroyed();

    GameObject* level = Place(app::RepeatLevel(ReadLevel("Levels/Level01"), 50));
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(level->GetComponentInChildren<Road>()->Length(), 50 * length);
    EXPECT_EQ(level->GetComponentsInChildren<Gem>().size(), 50 * gems);
    EXPECT_EQ(level->GetComponentsInChildren<WeightGate>().size(), 50 * weightGates);
    const auto finishes = level->GetComponentsInChildren<FinishLine>();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_GT(finishes[0]->GetTransform()->GetPosition().z, 49 * length);
    for (const auto& entry : log.Entries()) EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.message;
}

TEST(LongLevelRepeatTest, RefusesALevelItCannotStretch) {
    const nlohmann::json level1 = ReadLevel("Levels/Level01");
    nlohmann::json noFinish = level1;
    noFinish["children"][0]["children"][0]["children"].erase(
        noFinish["children"][0]["children"][0]["children"].size() - 1);
    struct Case {
        const char* what;
        nlohmann::json level;
        int times;
    };
    const Case cases[] = {
        {"two segments (level 2)", ReadLevel("Levels/Level02"), 2},
        {"no finish row", noFinish, 2},
        {"no road", nlohmann::json{{"name", "Empty"}, {"children", nlohmann::json::array()}}, 2},
        {"zero times", level1, 0},
    };
    for (const Case& c : cases) EXPECT_THROW(app::RepeatLevel(c.level, c.times), std::invalid_argument) << c.what;
}

}  // namespace
