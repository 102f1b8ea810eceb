/*
 * Drives SceneManager through small JSON scenes written by the fixture and checks when queued
 * loads and unloads take effect. A request returns a SceneOperation, and world.Frame then carries
 * out the queued work, so the tests compare the state before and after a frame. Waker's static
 * counters and the `loaded` list record what happened during that frame. Scene names are compared
 * as ordered lists, duplicates included.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentFixture.h"
#include "engine/content/FieldCode.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

using engine::GameObject;
using engine::LoadSceneMode;
using engine::SceneManager;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records whether its object had woken when the scene-loaded notification came.
struct Waker : engine::Component {
    // Shared by all Waker instances and kept for the whole process, so SetUp must zero both
    // counters before each test.
    static inline int awake = 0;
    static inline int enabled = 0;
    void Awake() override { ++awake; }
    void OnEnable() override { ++enabled; }
    static void Reflect(engine::TypeInfo<Waker>&) {}
};

class SceneManagerTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // Scenes refer to the component by the name \"Waker\", so its type is registered before a
        // scene that uses it is loaded.
        engine::TypeRegistry::Register<Waker>();
        Waker::awake = Waker::enabled = 0;
        // Gameplay and Result each hold one Waker and Main holds none, so Waker::awake tells how
        // many times the first two were instantiated.
        Write("Scenes/Gameplay.json", R"({"objects": [{"name": "Host", "components": [{"type": "Waker"}]}]})");
        Write("Scenes/Main.json", R"({"objects": [{"name": "MainUi"}]})");
        Write("Scenes/Result.json", R"({"objects": [{"name": "ResultUi", "components": [{"type": "Waker"}]}]})");
        SceneManager::AddSceneLoadedListener([this](engine::Scene& scene, LoadSceneMode) {
            // The counter is read at the moment of the notification: \"Gameplay awake=1\" shows
            // that Awake had already run, while a notice sent too early would record awake=0.
            loaded.push_back(scene.GetName() + " awake=" + std::to_string(Waker::awake));
        });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (engine::Scene* s : SceneManager::GetLoadedScenes()) out.push_back(s->GetName());
        return out;
    }

    std::vector<std::string> loaded;
};

TEST_F(SceneManagerTest, LoadCompletesOnALaterFrameThenNotifiesAfterTheObjectsWoke) {
    engine::SceneOperation op = SceneManager::LoadScene("Gameplay");
    EXPECT_FALSE(op.IsDone());
    EXPECT_TRUE(Names().empty()) << "never inside the call";
    world.Frame(kFrame);
    EXPECT_TRUE(op.Succeeded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gameplay"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Gameplay awake=1"}));
    EXPECT_EQ(Waker::enabled, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Gameplay");
}

TEST_F(SceneManagerTest, AdditiveLoadsStackAndUnloadByNameTakesEveryCopy) {
    SceneManager::LoadScene("Gameplay");
    world.Frame(kFrame);
    SceneManager::LoadScene("Result", LoadSceneMode::Additive);
    // Both requests are queued before one frame and both must complete in it. The same name loaded
    // twice gives two separate scenes.
    SceneManager::LoadScene("Result", LoadSceneMode::Additive);
    world.Frame(kFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gameplay", "Result", "Result"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Gameplay") << "additive loads keep the active scene";
    engine::SceneOperation op = SceneManager::UnloadScene("Result");
    // Unloading is deferred like loading: all three scenes are still listed until the next frame,
    // which then removes both copies for the one request.
    EXPECT_EQ(Names().size(), 3u);
    world.Frame(kFrame);
    EXPECT_TRUE(op.Succeeded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gameplay"}));
    EXPECT_TRUE(SceneManager::UnloadScene("Shop").IsDone()) << "nothing loaded by that name: nothing to do";
}

TEST_F(SceneManagerTest, SingleLoadReplacesEveryLoadedSceneAndKeepsMarkedObjects) {
    SceneManager::LoadScene("Gameplay");
    world.Frame(kFrame);
    SceneManager::LoadScene("Main", LoadSceneMode::Additive);
    world.Frame(kFrame);
    GameObject* kept = GameObject::Create("Manager (Singleton)");
    world.KeepAcrossLoads(kept);
    engine::Handle<GameObject> keptHandle(kept);
    // Scene 0 is Gameplay, so this tracks its Host. A handle tests false once its object is
    // destroyed, which makes it usable after the load where a raw pointer would not be.
    engine::Handle<GameObject> host(world.GetSceneAt(0)->GetRoot(0));
    GameObject* stray = GameObject::Create("Stray");  // in the active scene, not kept
    engine::Handle<GameObject> strayHandle(stray);

    SceneManager::LoadScene("Gameplay");
    world.Frame(kFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gameplay"}));
    EXPECT_FALSE(host) << "the old gameplay scene's objects are gone";
    EXPECT_FALSE(strayHandle);
    EXPECT_TRUE(keptHandle);
    // One wake for each Gameplay load; Main has no Waker, and the replaced Host is not woken
    // again.
    EXPECT_EQ(Waker::awake, 2);
}

TEST_F(SceneManagerTest, MissingOrInvalidSceneIsReportedAndChangesNothing) {
    Write("Scenes/Broken.json", R"({"objects": [{"name": "X", "layer": 32}]})");
    SceneManager::LoadScene("Gameplay");
    world.Frame(kFrame);
    // Capturing starts after the good load, so the messages found below come from the failing
    // requests.
    engine::LogCapture log;
    engine::SceneOperation missing = SceneManager::LoadScene("Nowhere");
    // A scene that cannot be found fails inside the call, with no frame needed. This was a single
    // load, yet Gameplay stays loaded.
    EXPECT_TRUE(missing.IsDone());
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nowhere"));
    EXPECT_FALSE(SceneManager::LoadScene("../Scenes/Gameplay").Succeeded());
    engine::SceneOperation broken = SceneManager::LoadScene("Broken", LoadSceneMode::Additive);
    world.Frame(kFrame);
    EXPECT_TRUE(broken.IsDone());
    EXPECT_FALSE(broken.Succeeded());
    // The error names the file and the path of the bad value: the layer of the first object, where
    // 32 is rejected.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Broken.json: /objects/0/layer"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gameplay"}));
}

TEST_F(SceneManagerTest, LoadsQueuedDuringTheSceneFrameCompleteOnTheNextOne) {
    // Like a level host that opens its main screen from Awake.
    struct Opener : engine::Component {
        // Runs while the frame is completing Host, so this request is queued in the middle of that
        // work and must wait for the next frame. It is additive because a single load would
        // replace Host.
        void Awake() override { SceneManager::LoadScene("Main", LoadSceneMode::Additive); }
        static void Reflect(engine::TypeInfo<Opener>&) {}
    };
    engine::TypeRegistry::Register<Opener>();
    Write("Scenes/Host.json", R"({"objects": [{"name": "Host", "components": [{"type": "Opener"}]}]})");
    SceneManager::LoadScene("Host");
    world.Frame(kFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Host"}));
    world.Frame(kFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Host", "Main"}));
}

}  // namespace
