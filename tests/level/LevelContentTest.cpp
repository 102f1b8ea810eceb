// The shipped track objects and levels, loaded and played from the real content folder.

#include <gtest/gtest.h>

#include "support/GameWorld.h"


#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "game/GameTypes.h"
#include "level/Barrier.h"
#include "level/FinishLine.h"
#include "level/Gameplay.h"
#include "level/Gem.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "playerdata/Profile.h"
#include "track/EnvironmentSettings.h"
#include "track/Road.h"
#include "track/SolidRoad.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

constexpr double kFrame = 1.0 / 60.0;
// The macro must expand to a string literal, as it is joined with the literal after it.
const std::string kContent = FR_TEST_SOURCE_DIR "/../content";

class LevelContentTest : public ::testing::Test {
protected:
    void SetUp() override { NewWorld(); }

    /// An instance of the shipped level `name`; nullptr, failing the test, when it does not load.
    static GameObject* PlaceLevel(const std::string& name) {
        auto tmpl = engine::Resources::LoadTemplate(name);
        EXPECT_NE(tmpl, nullptr) << name;
        return tmpl ? tmpl->Instantiate() : nullptr;
    }
    /// The next level's world, as a run in a new process would find it: no gems, no finish, steering on.
    void NewWorld() {
        world.reset();
        world.emplace(kContent);
        engine::Random::InitState(11);
        auto source = std::make_unique<engine::ManualInputSource>();
        input = source.get();
        world->GetOrAddSubsystem<engine::InputSystem>().SetSource(std::move(source));
    }
    /// Takes the level out and gives the next one a world of its own.
    void RemoveLevel(GameObject* level) {
        world->Destroy(level);
        world->FlushDestroyed();
        NewWorld();
    }

    /// Resource names ("Props/Gem") of every template in a content folder.
    static std::vector<std::string> TemplatesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(kContent + "/" + folder)) {
            if (entry.path().extension() == ".json") names.push_back(folder + "/" + entry.path().stem().string());
        }
        // directory_iterator gives no fixed order, so sorting keeps the order of the checks the
        // same between machines.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns the messages rather than a count, so a failed comparison with an empty list prints
    // what was logged.
    static std::vector<std::string> Errors(const LogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) {
            if (entry.level == LogLevel::Error) lines.push_back(entry.message);
        }
        return lines;
    }

    std::optional<test::GameWorld> world;
    engine::ManualInputSource* input = nullptr;
};

TEST_F(LevelContentTest, EveryPropAndLevelLoadsAndBuildsWithoutErrors) {
    std::vector<std::string> names = TemplatesIn("Props");
    const std::vector<std::string> levels = TemplatesIn("Levels");
    ASSERT_GE(levels.size(), 5u);
    names.insert(names.end(), levels.begin(), levels.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        LogCapture log;
        auto tmpl = engine::Resources::LoadTemplate(name);
        ASSERT_NE(tmpl, nullptr);
        GameObject* placed = tmpl->Instantiate();
        // A few frames build a level's road and place its track objects.
        for (int i = 0; i < 3; ++i) world->Frame(kFrame);
        EXPECT_EQ(Errors(log), std::vector<std::string>{});
        RemoveLevel(placed);
    }
}

TEST_F(LevelContentTest, EveryLevelHasACharacterCameraRoadAndFinish) {
    for (const std::string& name : TemplatesIn("Levels")) {
        SCOPED_TRACE(name);
        auto tmpl = engine::Resources::LoadTemplate(name);
        ASSERT_NE(tmpl, nullptr);
        const GameObject& root = tmpl->GetRoot();
        EXPECT_NE(root.GetComponentInChildren<Road>(true), nullptr);
        EXPECT_NE(root.GetComponentInChildren<PlayerController>(true), nullptr);
        EXPECT_NE(root.GetComponentInChildren<FinishLine>(true), nullptr);
        const auto* controller = root.GetComponentInChildren<PlayerController>(true);
        ASSERT_NE(controller, nullptr);
        // Gates and hazards recognise the character by its tag, so with another tag they would not
        // react to it.
        EXPECT_EQ(controller->GetGameObject()->GetTag(), "Player");
        EXPECT_EQ(controller->GetGameObject()->GetLayer(), 9);
    }
}

TEST_F(LevelContentTest, GameplaySceneListsTheLevelsInPlayOrderAndPlacesLevelOne) {
    Profile::Instance()->Level(1);
    LogCapture log;
    engine::SceneManager::LoadScene("Gameplay");
    for (int i = 0; i < 3; ++i) world->Frame(kFrame);
    EXPECT_EQ(Errors(log), std::vector<std::string>{});

    Gameplay* host = Gameplay::Instance->Get();
    ASSERT_NE(host, nullptr);
    ASSERT_GE(host->levels.size(), 30u);
    for (size_t i = 0; i < host->levels.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(host->levels[i].name, "Levels/Level" + std::string(number.size() < 2 ? "0" : "") + number);
    }
    ASSERT_EQ(host->GetGameObject()->GetChildCount(), 1u);
    EXPECT_EQ(host->GetGameObject()->GetChild(0)->GetName(), "Level01");
}

TEST_F(LevelContentTest, HoldingThePointerDownTheMiddleFinishesLevelOne) {
    auto tmpl = engine::Resources::LoadTemplate("Levels/Level01");
    ASSERT_NE(tmpl, nullptr);
    LogCapture log;
    GameObject* level = tmpl->Instantiate();
    world->Frame(kFrame);
    auto* controller = level->GetComponentInChildren<PlayerController>();
    ASSERT_NE(controller, nullptr);
    Player* body = controller->GetGameObject()->GetComponentInChildren<Player>();
    ASSERT_NE(body, nullptr);
    const float startZ = controller->GetGameObject()->GetTransform()->GetPosition().z;

    input->pointerDown = true;
    input->pointerPosition = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
    float maxZ = startZ;
    for (int i = 0; i < 40 * 60; ++i) {
        world->Frame(kFrame);
        maxZ = std::max(maxZ, controller->GetGameObject()->GetTransform()->GetPosition().z);
    }

    EXPECT_GT(maxZ, startZ + 50) << "the character runs along the road";
    // The middle takes WeightGate "+20" and TallGate "*2" and passes between the side gates.
    EXPECT_FLOAT_EQ(body->Weight(), 0.4f);
    EXPECT_FLOAT_EQ(body->Tall(), 0.4f);
    EXPECT_FALSE(body->Dead());
    EXPECT_EQ(Gem::Earned, 5 + FinishLine::Bonus(body->WeightHundredths(), body->TallHundredths())) << "the middle gem and the finish bonus";
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(Errors(log), std::vector<std::string>{});
}

TEST_F(LevelContentTest, HeldHardTowardsTheNearerEdgeOfABendTheCharacterStaysOnTheRoad) {
    // Level 2's road bends 1.5 to the right at z 75–90, so its left edge moves from −5 to −3.5 and the
    // left limit must move from −4 to −2.5 with it; level 7's bends 1 to the left at z 82–95, moving
    // the right limit from 4 to 3. Each is held hard over to the edge the bend brings nearer.
    struct Case {
        const char* level;
        bool left;
        float pastTheBend;
        float limit;
    };
    const Case cases[] = {{"Levels/Level02", true, 95, 1.5f - 4}, {"Levels/Level07", false, 100, -1.0f + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LogCapture log;  // gates and deaths trace at error level
        GameObject* level = PlaceLevel(c.level);
        ASSERT_NE(level, nullptr);
        // The safety floor's top is level with the road's surface: a ray off the road would land on it.
        GameObject* ground = level->Find("Ground");
        ASSERT_NE(ground, nullptr);
        ground->SetActive(false);
        world->Frame(kFrame);
        auto* controller = level->GetComponentInChildren<PlayerController>();
        ASSERT_NE(controller, nullptr);
        engine::Transform* character = controller->GetGameObject()->GetTransform();
        auto& physics = world->GetOrAddSubsystem<engine::PhysicsWorld>();

        input->pointerDown = true;
        input->pointerPosition = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.3f};
        world->Frame(kFrame);
        input->pointerPosition.x = c.left ? 0 : static_cast<float>(engine::Screen::Width());
        float closest = 100;  // to the limit, past the bend
        for (int i = 0; i < 3600 && !FinishLine::Finished; ++i) {
            world->Frame(kFrame);
            const engine::Vector3 at = character->GetPosition();
            // Straight down from the character's middle, past the capsule: the slab of a segment.
            engine::RaycastHit hit;
            const bool overRoad =
                physics.Raycast(at + engine::Vector3(0, 0.5f, 0), engine::Vector3::Down(), 3, hit, ~(1 << 9)) &&
                hit.collider->GetComponent<RoadCreator::SolidRoad>() != nullptr;
            ASSERT_TRUE(overRoad) << "off the road at x " << at.x << ", z " << at.z;
            if (at.z > c.pastTheBend) closest = std::min(closest, std::abs(at.x - c.limit));
        }
        EXPECT_TRUE(FinishLine::Finished) << "held over, the run still reaches the finish";
        EXPECT_LT(closest, 0.05f) << "and runs along the moved limit";
        RemoveLevel(level);
    }
}

TEST_F(LevelContentTest, EveryLevelsCameraFollowsFromWhereItsLevelOrItsEnvironmentPlacesIt) {
    // As shipped, and with a camera template switched on in the level's own environment settings.
    for (const std::string& name : TemplatesIn("Levels")) {
        for (const bool addTemplate : {false, true}) {
            SCOPED_TRACE(name + (addTemplate ? " with a camera template" : " as shipped"));
            GameObject* level = PlaceLevel(name);
            ASSERT_NE(level, nullptr);
            auto* follow = level->GetComponentInChildren<CameraController>();
            auto* settings = level->GetComponentInChildren<EnvironmentSettings>();
            auto* controller = level->GetComponentInChildren<PlayerController>();
            ASSERT_TRUE(follow && settings && controller);
            engine::Transform* camera = follow->GetTransform();
            engine::Transform* character = controller->GetTransform();
            if (addTemplate) {
                GameObject* cameraTemplate = GameObject::Create("CameraConfig");
                cameraTemplate->SetParent(settings->GetGameObject(), false);
                cameraTemplate->GetTransform()->SetPosition(camera->GetPosition() + engine::Vector3(1, 5, -6));
                cameraTemplate->SetActive(false);
                cameraTemplate->AddComponent<engine::Camera>();
                settings->overrideCanmeraSettings = true;
            }
            auto* config = settings->GetComponentInChildren<engine::Camera>(true);
            const bool overridden = settings->overrideCanmeraSettings && config;
            const engine::Vector3 placed = overridden ? config->GetTransform()->GetPosition() : camera->GetPosition();
            const engine::Vector3 characterAtStart = character->GetPosition();

            input->pointerDown = true;
            input->pointerPosition = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.3f};
            for (int i = 0; i < 30; ++i) {
                world->Frame(kFrame);
                const engine::Vector3 moved = character->GetPosition() - characterAtStart;
                ASSERT_PRED_FORMAT3(mathtest::VecNear, camera->GetPosition(),
                                    placed + engine::Vector3(0, moved.y, moved.z), 1e-3f)
                    << "frame " << i;
            }
            RemoveLevel(level);
        }
    }
}

// A lane plan per level: from each distance on, the world x the character is steered to. Steering is a
// closed loop on the pointer's drag, so it holds whatever the drag gain is.
struct Lane {
    // Entries must be in rising fromZ, as the last one reached wins.
    float fromZ;
    float x;
};

TEST_F(LevelContentTest, PlannedPathsWinEveryLevelAndWrongChoicesKill) {
    struct Case {
        std::string level;
        std::vector<Lane> plan;
        bool wins;
        float tall, weight;  // at the end of a winning plan
    };
    const std::vector<Case> cases = {
        {"Levels/Level01", {{0, 0}}, true, 0.4f, 0.4f},
        {"Levels/Level02", {{0, -2.5f}, {26, 0}, {95, 3.5f}, {106, -1}}, true, 0.8f, 0.5f},
        // Passing between the last two barriers brushes both.
        {"Levels/Level03", {{0, -2.5f}, {28, 0}, {40, -2.5f}, {80, -3.5f}, {140, -2.5f}, {160, 0}}, true, 0.6f, 1.2f},
        {"Levels/Level04", {{0, -2.5f}, {28, 2.5f}, {90, -1}, {145, 2.5f}, {173, -2.5f}}, true, 1.6f, 1.1f},
        {"Levels/Level05", {{0, -2.5f}, {28, 2.5f}, {42, -2.5f}, {88, 1}, {140, -2.5f}, {200, 2.5f}, {216, -2.5f}},
         true, 1.2f, 1.2f},
        // Slipping between the second segment's gates meets the bomb that closes the gap: "-10" on both
        // instead of "+30" height, so "-40" then kills a 0.2 tall body.
        {"Levels/Level03", {{0, -2.5f}, {28, 0}, {40, -2.5f}, {80, -1.5f}, {140, 2.5f}}, false, -0.2f, 0.6f},
        // Wrong choices: TallGate "/2" on the starting 0.2 tall body, WeightGate "-30" on the 0.2 girth.
        {"Levels/Level01", {{0, 2.5f}}, false, 0.1f, 0.2f},
        {"Levels/Level02", {{0, 2.5f}}, false, 0.2f, -0.1f},
        {"Levels/Level04", {{0, 2.5f}}, false, 0.1f, 0.2f},
        {"Levels/Level05", {{0, 2.5f}}, false, 0.2f, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LogCapture log;  // deaths and cutters trace at error level
        GameObject* level = PlaceLevel(c.level);
        ASSERT_NE(level, nullptr);
        world->Frame(kFrame);
        auto* controller = level->GetComponentInChildren<PlayerController>();
        ASSERT_NE(controller, nullptr);
        Player* body = controller->GetGameObject()->GetComponentInChildren<Player>();
        ASSERT_NE(body, nullptr);
        engine::Transform* character = controller->GetGameObject()->GetTransform();

        input->pointerDown = true;
        input->pointerPosition = {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.3f};
        for (int i = 0; i < 3600 && !FinishLine::Finished && !body->Dead(); ++i) {
            const engine::Vector3 at = character->GetPosition();
            float lane = c.plan.front().x;
            for (const Lane& step : c.plan) {
                if (at.z >= step.fromZ) lane = step.x;
            }
            input->pointerPosition.x += std::clamp((lane - at.x) * 40.0f, -40.0f, 40.0f);
            world->Frame(kFrame);
        }
        EXPECT_EQ(FinishLine::Finished, c.wins) << "reached z " << character->GetPosition().z;
        EXPECT_EQ(body->Dead(), !c.wins) << "tall " << body->Tall() << ", weight " << body->Weight();
        EXPECT_FLOAT_EQ(body->Tall(), c.tall) << "the plan's gates, scalers and hazards taken";
        EXPECT_FLOAT_EQ(body->Weight(), c.weight);
        RemoveLevel(level);
    }
}

}  // namespace
