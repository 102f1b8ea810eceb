/*
 * Exercises the Singleton accessor through two small subclasses, then DontDestroy and the
 * GameConst fallback. Instance() adopts a component already in the world or creates one in the
 * kept scene. Once that instance is destroyed or the world has quit, it warns and returns null.
 */
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "frame/DontDestroy.h"
#include "frame/GameConst.h"
#include "frame/Singleton.h"
#include "support/TestWorld.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::World;

namespace {

// The counter and the stored pointer let a test check that Awake ran once and that Instance()
// already resolved to this object during it.
class Manager : public Singleton<Manager> {
public:
    int awakes = 0;
    Manager* selfSeenInAwake = nullptr;
    void Awake() override {
        ++awakes;
        selfSeenInAwake = Instance();  // re-entrant: must find itself, not make a second one
    }
};

class OtherManager : public Singleton<OtherManager> {};

struct SingletonTest : ::testing::Test {
    // GoogleTest builds a new fixture for each TEST_F, so every case gets its own World.
    World world;
};

TEST_F(SingletonTest, FirstReadCreatesAKeptNamedInstanceWhoseAwakeHasRun) {
    Manager* m = Manager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetName(), "Manager (Singleton)");
    EXPECT_EQ(m->awakes, 1);
    EXPECT_EQ(m->selfSeenInAwake, m);
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_EQ(m->GetGameObject()->GetScene(), world.GetKeptScene()) << "kept across scene loads";
    EXPECT_EQ(world.FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, AnInstanceAlreadyInAScenesIsAdoptedAsIs) {
    Manager* placed = GameObject::Create("Placed")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), placed);
    EXPECT_EQ(placed->GetName(), "Placed");
    // Adoption leaves the object in the scene it was created in; just an instance made by the
    // accessor is expected in the kept scene.
    EXPECT_NE(placed->GetGameObject()->GetScene(), world.GetKeptScene());
    EXPECT_EQ(world.FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, AfterDestructionEveryReadWarnsAndReturnsNullForThatTypeOnly) {
    Manager* m = Manager::Instance();
    OtherManager* other = OtherManager::Instance();
    engine::Destroy(m->GetGameObject());
    world.FlushDestroyed();
    // Capture starts after the destruction, so the count of 2 below means one warning per read.
    LogCapture log;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[Singleton] Instance 'Manager' already destroyed. Returning null."), 2u);
    EXPECT_EQ(OtherManager::Instance(), other) << "each type has its own flag";
    // Even a new Manager placed later does not bring the accessor back.
    GameObject::Create("Late")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonTest, QuittingShutsALiveManagerDown) {
    Manager::Instance();
    world.Quit();
    LogCapture log;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

TEST_F(SingletonTest, DontDestroyKeepsItsObjectFromItsFirstFrame) {
    GameObject* go = GameObject::Create("Keeper");
    go->AddComponent<DontDestroy>();
    EXPECT_NE(go->GetScene(), world.GetKeptScene());
    // Adding the component does not move the object at once, as the check above shows; the move
    // happens during this frame.
    world.Frame(1.0 / 60.0);
    EXPECT_EQ(go->GetScene(), world.GetKeptScene());
}

TEST(GameConstTest, MissingAssetGivesOneEmptyAssetForEveryRead) {
    test::TestWorld world{std::filesystem::temp_directory_path() / "formula-runner-no-content"};
    const GameConst& data = GameConst::Data();
    EXPECT_EQ(data.playertag, "");
    EXPECT_EQ(data.brokenLayer, 0);
    // Comparing addresses proves that both reads share one object, which equal field values could
    // not.
    EXPECT_EQ(&GameConst::Data(), &data);
}

}  // namespace
