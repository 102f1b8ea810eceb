/*
 * Checks how a Gameplay host chooses a level template from the saved level and places it under
 * itself. The fixture writes small JSON templates to a temporary folder, MakeHost activates a host
 * over a list of them, and Placed reads back the children that resulted. Placement happens during
 * activation, so a test has to set the saved level, the gem count and any log capture before it
 * calls MakeHost. Profile, Gem::Earned and Gameplay::Instance are reached statically rather than
 * through the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "level/Gameplay.h"
#include "level/Gem.h"
#include "player/PlayerLoader.h"
#include "playerdata/Profile.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"
#include "track/Road.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kTemplates = 5;

/// A content folder of the test's own: an empty "Main" screen and five level templates "Levels/Level<i>",
/// each a root named "Level<i>" with a player loader below it.
class GameplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(content / "Scenes");
        fs::create_directories(content / "Levels");
        std::ofstream(content / "Scenes" / "Main.json") << R"({"objects": []})";
        for (int i = 0; i < kTemplates; ++i) {
            // The raw strings break off around i to fill in the name and the z position: i = 3
            // gives a root "Level3" at local z 30. The differing z lets a test see that a template
            // kept its own placement.
            std::ofstream(content / "Levels" / ("Level" + std::to_string(i) + ".json"))
                << R"({"name": "Level)" << i << R"(", "transform": {"position": [0, 0, )" << 10 * i
                << R"(]}, "children": [{"name": "Loader", "components": [{"type": "PlayerLoader"}]}]})";
        }
    }

    // Builds references by name alone, so a count above kTemplates would name files that SetUp
    // does not write.
    static std::vector<engine::TemplateRef> Levels(int count) {
        std::vector<engine::TemplateRef> levels;
        for (int i = 0; i < count; ++i) levels.emplace_back("Levels/Level" + std::to_string(i));
        return levels;
    }

    /// A host made as content makes it: its fields set before its object becomes active.
    Gameplay* MakeHost(std::vector<engine::TemplateRef> levels, GameObject* withChild = nullptr) {
        GameObject* go = GameObject::Create("Gameplay");
        go->SetActive(false);
        // Attached before activation, so the host finds the child already there when it looks for
        // a level.
        if (withChild) withChild->SetParent(go, false);
        Gameplay* host = go->AddComponent<Gameplay>();
        host->levels = std::move(levels);
        // Activation sets the host to work; callers read its children straight afterwards, without
        // running a frame.
        go->SetActive(true);
        return host;
    }

    /// Names of the children placed under the host.
    static std::vector<std::string> Placed(const Gameplay* host) {
        std::vector<std::string> names;
        const GameObject* go = host->GetGameObject();
        for (size_t i = 0; i < go->GetChildCount(); ++i) names.push_back(go->GetChild(i)->GetName());
        return names;
    }

    static int LoadedScenes(const std::string& name) {
        int count = 0;
        // The comparison adds 0 or 1, so a scene loaded twice counts as 2.
        for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) count += scene->GetName() == name;
        return count;
    }

    // Declared before the world because members are destroyed in reverse order: the folder must
    // outlast the world that reads from it.
    testsupport::TempFolder content{"formula-runner-gameplay"};
    test::GameWorld world{content.Path()};
};

TEST_F(GameplayTest, IsRegisteredForContent) {
    const engine::Type* type = engine::TypeRegistry::Find("Gameplay");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsComponent());
}

TEST_F(GameplayTest, TemplateIndexRepeatsTheListFromLevelOne) {
    struct Case {
        int level, count, index;
    };
    // The expected index is (level - 1) modulo count: level 12 of 5 gives 11 % 5 = 1. An empty
    // list gives -1, as there is nothing to index.
    for (const Case& c : std::vector<Case>{
             {1, 5, 0}, {2, 5, 1}, {5, 5, 4}, {6, 5, 0}, {12, 5, 1}, {13, 5, 2}, {1, 1, 0}, {7, 1, 0}, {3, 0, -1}}) {
        EXPECT_EQ(Gameplay::TemplateIndex(c.level, c.count), c.index) << "level " << c.level << " of " << c.count;
    }
}

TEST_F(GameplayTest, PlacesTheTemplateTheSavedLevelNames) {
    struct Case {
        int level;
        int templates;
        std::string placed;
    };
    const std::vector<Case> cases = {
        {1, 5, "Level0"}, {5, 5, "Level4"}, {6, 5, "Level0"}, {12, 5, "Level1"},
        {1, 1, "Level0"}, {9, 1, "Level0"},
        // The profile stores these as 1: a negative template index cannot come of them.
        {0, 5, "Level0"}, {-3, 5, "Level0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " of " + std::to_string(c.templates));
        Profile::Instance()->Level(c.level);
        Gameplay* host = MakeHost(Levels(c.templates));
        // Comparing the whole list also proves there is exactly one child, which GetChild(0) below
        // relies on.
        ASSERT_EQ(Placed(host), std::vector<std::string>{c.placed});
        EXPECT_EQ(Profile::Instance()->Level(), std::max(c.level, 1)) << "the saved level is not rewritten";

        GameObject* level = host->GetGameObject()->GetChild(0);
        // The last character of the name is the template's index: "Level4" gives 4 and so z 40.
        // This holds for single-digit indices only.
        EXPECT_FLOAT_EQ(level->GetTransform()->GetLocalPosition().z, 10.0f * (c.placed.back() - '0'))
            << "the template's own local placement";
        EXPECT_EQ(host->PlayerLoader(), level->GetComponentInChildren<PlayerLoader>());
        world.Destroy(host->GetGameObject());
        // Completes the destruction now, so the next case does not start beside the old host.
        world.FlushDestroyed();
    }
}

TEST_F(GameplayTest, OpensTheMainScreenAndClearsTheRunsGems) {
    Gem::Earned = 40;  // the previous run's gems
    Gameplay* host = MakeHost(Levels(kTemplates));
    EXPECT_EQ(Gem::Earned, 0);
    EXPECT_EQ(Gameplay::Instance->Get(), host);
    EXPECT_EQ(LoadedScenes("Main"), 0) << "the screen loads in a later frame; placing does not wait";
    ASSERT_EQ(Placed(host).size(), 1u);
    for (int i = 0; i < 3; ++i) world.Frame(kFrame);
    EXPECT_EQ(LoadedScenes("Main"), 1);
}

TEST_F(GameplayTest, ALevelAlreadyInPlaceIsKept) {
    GameObject* existing = GameObject::Create("Existing");
    // The active Road is what makes this object count as a level.
    existing->AddComponent<Road>();
    GameObject* loaderObject = GameObject::Create("Loader");
    loaderObject->SetParent(existing, false);
    PlayerLoader* loader = loaderObject->AddComponent<PlayerLoader>();
    Gem::Earned = 15;

    Gameplay* host = MakeHost(Levels(kTemplates), existing);
    EXPECT_EQ(Placed(host), std::vector<std::string>{"Existing"}) << "no template placed";
    EXPECT_EQ(host->PlayerLoader(), loader);
    EXPECT_EQ(Gem::Earned, 0);
}

TEST_F(GameplayTest, AnInactiveRoadDoesNotCountAsALevel) {
    GameObject* stale = GameObject::Create("Stale");
    stale->AddComponent<Road>();
    // Switched off on its own account, so it stays inactive when the host above it is activated.
    stale->SetActive(false);
    Gameplay* host = MakeHost(Levels(kTemplates), stale);
    EXPECT_EQ(Placed(host), (std::vector<std::string>{"Stale", "Level0"}));
}

TEST_F(GameplayTest, NoTemplatesLogsAnErrorAndPlacesNothing) {
    Gem::Earned = 15;
    LogCapture log;
    Gameplay* host = MakeHost({});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No level templates"));
    EXPECT_TRUE(Placed(host).empty());
    EXPECT_EQ(host->PlayerLoader(), nullptr);
    EXPECT_EQ(Gem::Earned, 0) << "the run still starts from no gems";
    EXPECT_EQ(Gameplay::Instance->Get(), host);
}

TEST_F(GameplayTest, AMissingTemplateLogsAnErrorAndPlacesNothing) {
    LogCapture log;
    // With a single entry the index is 0 whatever level is saved, so the missing template is sure
    // to be chosen.
    Gameplay* host = MakeHost({engine::TemplateRef("Levels/Missing")});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Levels/Missing"));
    EXPECT_TRUE(Placed(host).empty());
}

TEST_F(GameplayTest, InstanceIsClearedOnlyByItsOwnHost) {
    Gameplay* old = MakeHost(Levels(1));
    Gameplay* next = MakeHost(Levels(1));  // a reload makes the next host before the old one goes
    EXPECT_EQ(Gameplay::Instance->Get(), next);
    // The older host goes while the newer one is current; clearing Instance unconditionally on
    // destruction would lose the newer host here.
    world.Destroy(old->GetGameObject());
    world.FlushDestroyed();
    EXPECT_EQ(Gameplay::Instance->Get(), next);
    world.Destroy(next->GetGameObject());
    world.FlushDestroyed();
    EXPECT_FALSE(*Gameplay::Instance);
}

}  // namespace
