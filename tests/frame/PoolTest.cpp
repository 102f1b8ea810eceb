/*
 * Checks two ways of reusing objects. SimplePool finds its pool by the template's address, hands
 * out the most recently returned copy first, and gives its copies a member that leads back to the
 * pool. CoolPool keeps one list of copies per tag: spawning activates the first inactive copy,
 * despawning deactivates it in place, and a list with no inactive copy left grows. Both groups of
 * tests share a fixture that supplies the world and the parsed templates, and destroyed objects
 * count as gone only after a flush or a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "frame/CoolPool.h"
#include "frame/SimplePool.h"
#include "support/GameWorld.h"

using engine::GameObject;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using engine::World;

namespace {

/// A pooled effect that counts its hooks.
struct Spark : engine::Component {
    // Three sources can be told apart by this value: 1 is the class default, 3 comes from the
    // template, and the tests set 7 or 9 on live objects.
    int power = 1;
    // Shows whether reuse wakes a component again; it should stay at 1 however often the copy is
    // spawned.
    int awakes = 0;
    void Awake() override { ++awakes; }
    static void Reflect(engine::TypeInfo<Spark>& t) { t.Field("power", &Spark::power); }
};

constexpr double kFrame = 1.0 / 60.0;

// Uses EXPECT, since ASSERT needs a function that returns void. A failed parse is reported with
// its JSON and null is returned.
std::shared_ptr<const engine::Template> MakeTemplate(const std::string& name, const std::string& json) {
    auto parsed = engine::Template::Parse(name, json, name + ".json");
    EXPECT_NE(parsed, nullptr) << json;
    return parsed;
}

struct PoolTest : ::testing::Test {
    PoolTest() {
        // Comes before the templates because the second one names the Spark type in its JSON.
        engine::TypeRegistry::Register<Spark>();
        coin = MakeTemplate("Props/Coin", R"({"name": "Coin"})");
        spark = MakeTemplate("Fx/Spark", R"({"name": "Spark", "components": [{"type": "Spark", "fields": {"power": 3}}]})");
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Frame(kFrame);
    }

    // Declared before the templates, so it is built first and torn down after them.
    test::GameWorld world;
    // SimplePool takes the shared pointer when spawning, but its pool is looked up by the raw
    // address. Parsing the same JSON again would give another address and so another pool.
    std::shared_ptr<const engine::Template> coin;
    std::shared_ptr<const engine::Template> spark;
};

// --- SimplePool -----------------------------------------------------------------------------------

using SimplePoolTest = PoolTest;

TEST_F(SimplePoolTest, NewCopiesAreNumberedAndDespawnedOnesAreReusedMostRecentFirst) {
    GameObject* first = SimplePool::Spawn(coin, Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Coin (1)");
    EXPECT_TRUE(first->IsActiveInHierarchy());
    EXPECT_EQ(first->GetTransform()->GetPosition(), Vector3(1, 2, 3));
    ASSERT_NE(first->GetComponent<SimplePool::PoolMember>(), nullptr);
    SimplePool::Pool* pool = SimplePool::GetPool(coin.get());
    ASSERT_NE(pool, nullptr);
    // The member holds only a weak link, so a copy does not keep its pool alive; the reset test
    // depends on that.
    EXPECT_EQ(first->GetComponent<SimplePool::PoolMember>()->myPool.lock().get(), pool);
    // At least, not exactly: a vector may reserve more than was asked for.
    EXPECT_GE(pool->inactive.capacity(), static_cast<size_t>(SimplePool::DEFAULT_POOL_SIZE));

    GameObject* second = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    EXPECT_EQ(second->GetName(), "Coin (2)");

    SimplePool::Despawn(first);
    // The waiting list is now first, second. It is taken from the back, so the next spawns give
    // second, then first, and only then a new Coin (3).
    SimplePool::Despawn(second);
    EXPECT_FALSE(first->IsActiveSelf());
    EXPECT_FALSE(second->IsActiveSelf());
    EXPECT_EQ(pool->inactive.size(), 2u);

    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(0, 0, 9), Quaternion::Identity()), second);
    EXPECT_TRUE(second->IsActiveInHierarchy());
    EXPECT_EQ(second->GetTransform()->GetPosition(), Vector3(0, 0, 9)) << "a reused copy is placed anew";
    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity()), first);
    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity())->GetName(), "Coin (3)");
    // Ids start at 1 and three copies were made; the two reuses used up no number.
    EXPECT_EQ(pool->nextId, 4);
}

TEST_F(SimplePoolTest, ASecondDespawnIsIgnoredWithAWarningSoTheCopyIsHandedOutOnce) {
    GameObject* copy = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    SimplePool::Despawn(copy);
    LogCapture log;
    // If this put the copy in the list again, the two spawns below would both return it. The list
    // must stay at one entry.
    SimplePool::Despawn(copy);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Coin (1)' is already back in its pool"));
    EXPECT_EQ(SimplePool::GetPool(coin.get())->inactive.size(), 1u);

    GameObject* first = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    GameObject* second = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    EXPECT_EQ(first, copy);
    EXPECT_NE(second, copy) << "two spawners would hold the same object";
    EXPECT_EQ(second->GetName(), "Coin (2)");

    // A reused copy goes back like a new one.
    SimplePool::Despawn(first);
    SimplePool::Despawn(second);
    // Still the one warning from the double despawn: a spawn clears the "already back" state, so
    // these returns are accepted.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_EQ(SimplePool::GetPool(coin.get())->inactive.size(), 2u);
}

TEST_F(SimplePoolTest, ACopyDestroyedWhileWaitingIsSkipped) {
    // Held by handle because one of the two is destroyed below, and a raw pointer to it would
    // dangle.
    Handle<GameObject> older = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    Handle<GameObject> newer = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    SimplePool::Despawn(older.Get());
    SimplePool::Despawn(newer.Get());
    // The newer copy is at the back of the waiting list, so the next spawn meets the dead entry
    // first and has to go past it to the older one.
    engine::Destroy(newer.Get());
    world.FlushDestroyed();

    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity()), older.Get());
    // The list is empty by now and a new copy is made. It is number 3, as the number of the
    // destroyed copy is not given out again.
    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity())->GetName(), "Coin (3)");
}

TEST_F(SimplePoolTest, DespawnOfAnObjectFromNoPoolLogsAndDestroysIt) {
    Handle<GameObject> stray = GameObject::Create("Stray");
    LogCapture log;
    SimplePool::Despawn(stray.Get());
    EXPECT_EQ(log.Count(LogLevel::Info, "Object 'Stray' wasn't spawned from a pool. Destroying it instead."), 1u);
    // Destruction is deferred, so the handle empties at the flush, not in Despawn.
    world.FlushDestroyed();
    EXPECT_FALSE(stray);

    SimplePool::Despawn(nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u) << "a null object is an error line, not a crash";
}

TEST_F(SimplePoolTest, PreloadLeavesInactiveCopiesInSpawnOrder) {
    // Five different names show that all copies are made before any goes back. Returning each one
    // before the next spawn would reuse Coin (1) and leave a single entry.
    SimplePool::Preload(coin, 5);
    SimplePool::Pool* pool = SimplePool::GetPool(coin.get());
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->inactive.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pool->inactive[i]->GetName(), "Coin (" + std::to_string(i + 1) + ")");
        EXPECT_FALSE(pool->inactive[i]->IsActiveSelf());
    }
    // The last one preloaded is at the back of the list and so comes out first.
    EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity())->GetName(), "Coin (5)");
}

TEST_F(SimplePoolTest, ResetOrANewWorldForgetsThePoolsWithoutDanglingMembers) {
    Handle<GameObject> out = SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    // The spawned copy outlives its pool, and its weak link is now expired. Despawning it has
    // nowhere to put it, so it is logged and destroyed.
    SimplePool::Reset();
    EXPECT_EQ(SimplePool::GetPool(coin.get()), nullptr);
    LogCapture log;
    SimplePool::Despawn(out.Get());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Object 'Coin (1)' came from a pool that was reset"));
    world.FlushDestroyed();
    EXPECT_FALSE(out);

    // Gives the outer world a pool again, so the null result inside the block comes from the new
    // world and not from the reset above.
    SimplePool::Spawn(coin, Vector3(), Quaternion::Identity());
    {
        World next;
        EXPECT_EQ(SimplePool::GetPool(coin.get()), nullptr);
        EXPECT_EQ(SimplePool::Spawn(coin, Vector3(), Quaternion::Identity())->GetName(), "Coin (1)");
    }
}

// --- CoolPool -------------------------------------------------------------------------------------

struct CoolPoolTest : PoolTest {
    // Initialised after the base constructor has finished, so the world and the templates are
    // already there.
    CoolPool* pool = CoolPool::Instance();
    // Refers to the pool's own list, not a copy, so it shows later changes. An unknown tag throws
    // here, where operator[] would quietly add an empty list and spoil the tests on absent tags.
    std::vector<Handle<GameObject>>& List(const std::string& tag) { return pool->pooledDict.at(tag); }
};

TEST_F(CoolPoolTest, InitMakesInactiveChildrenAndAgainOnlyTopsUp) {
    pool->Init("fx", spark.get(), 2);
    ASSERT_EQ(List("fx").size(), 2u);
    for (const auto& copy : List("fx")) {
        EXPECT_EQ(copy->GetParent(), pool->GetGameObject());
        EXPECT_FALSE(copy->IsActiveSelf());
        EXPECT_EQ(copy->GetComponent<Spark>()->awakes, 1) << "a copy wakes as it is made, then waits inactive";
    }
    // A copy of the handles, kept to compare with after Init has changed the list itself.
    const std::vector<Handle<GameObject>> before = List("fx");
    // Makes one copy active, so that the check for Init deactivating it has something to show.
    pool->Spawn("fx");

    pool->Init("fx", spark.get(), 4);
    ASSERT_EQ(List("fx").size(), 4u);
    EXPECT_EQ(List("fx")[0], before[0]);
    EXPECT_EQ(List("fx")[1], before[1]);
    for (const auto& copy : List("fx")) EXPECT_FALSE(copy->IsActiveSelf()) << "Init deactivates what is there";

    pool->Spawn("fx");
    pool->Init("fx", spark.get(), 1);
    EXPECT_EQ(List("fx").size(), 4u) << "a smaller size removes nothing";
    for (const auto& copy : List("fx")) EXPECT_FALSE(copy->IsActiveSelf());

    // With the first of four gone, Init moves the other three up and adds one at the end, so the
    // old second copy is now at index 0.
    engine::Destroy(List("fx")[0].Get());
    world.FlushDestroyed();
    pool->Init("fx", spark.get(), 4);
    EXPECT_EQ(List("fx").size(), 4u) << "a destroyed copy drops out and is replaced";
    EXPECT_EQ(List("fx")[0], before[1]);
}

TEST_F(CoolPoolTest, SpawnTakesInactiveCopiesInOrderThenGrowsByACopyOfTheFirst) {
    pool->Init("fx", spark.get(), 2);
    Spark* first = pool->Spawn<Spark>("fx");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject(), List("fx")[0].Get());
    EXPECT_TRUE(first->GetGameObject()->IsActiveInHierarchy());
    EXPECT_EQ(first->awakes, 1);
    EXPECT_EQ(pool->Spawn("fx"), List("fx")[1].Get());

    first->power = 7;  // the growth copies the live first object, as it is now
    // Both copies are active, so the list has to grow. The new copy gets power 7 from the first
    // object in the list, not the template's 3.
    GameObject* grown = pool->Spawn("fx");
    ASSERT_EQ(List("fx").size(), 3u);
    EXPECT_EQ(grown, List("fx")[2].Get());
    EXPECT_TRUE(grown->IsActiveInHierarchy());
    EXPECT_EQ(grown->GetParent(), pool->GetGameObject());
    EXPECT_EQ(grown->GetComponent<Spark>()->power, 7);
}

TEST_F(CoolPoolTest, SpawnAsksForATypeTheObjectLacksGivesNothingButTakesIt) {
    pool->Init("coin", coin.get(), 1);
    // The copy is activated before its component is looked up. The caller gets null, yet the copy
    // is in use and no longer available to the next spawn.
    EXPECT_EQ(pool->Spawn<Spark>("coin"), nullptr);
    EXPECT_TRUE(List("coin")[0]->IsActiveSelf());
}

TEST_F(CoolPoolTest, DespawnDeactivatesAtOnceOrAfterTheDelayInGameTime) {
    pool->Init("fx", spark.get(), 4);
    GameObject* now = pool->Spawn("fx");
    GameObject* negative = pool->Spawn("fx");
    GameObject* later = pool->Spawn("fx");
    Handle<GameObject> doomed = pool->Spawn("fx");

    pool->Despawn("fx", now, 0);
    // A delay below zero counts as none.
    pool->Despawn("fx", negative, -1);
    pool->Despawn("fx", later, 0.5f);
    pool->Despawn("fx", doomed.Get(), 0.5f);
    // `later` still waits for its delayed despawn, so a tag mix-up here would show as an early
    // deactivation.
    pool->Despawn("other", later, 0);  // a tag without a list: nothing happens
    EXPECT_FALSE(now->IsActiveSelf());
    EXPECT_FALSE(negative->IsActiveSelf());
    EXPECT_TRUE(later->IsActiveSelf());

    // Its delayed despawn is still pending, so the timer comes due for an object that no longer
    // exists and must do nothing.
    engine::Destroy(doomed.Get());
    // 29 frames of 1/60 s are about 0.483 s; the two after them bring it to about 0.517 s, past
    // the delay of 0.5 s.
    Frames(29);
    EXPECT_TRUE(later->IsActiveSelf()) << "29 frames are less than half a second";
    Frames(2);
    EXPECT_FALSE(later->IsActiveSelf());
    EXPECT_EQ(List("fx").size(), 4u) << "despawned objects stay in their list";
}

TEST_F(CoolPoolTest, UnknownTagsEmptyListsAndMissingTemplatesAreHandled) {
    LogCapture log;
    EXPECT_EQ(pool->Spawn("nothing"), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "an unknown tag is not an error";

    // Size 0 creates the tag with an empty list. Spawn then has no first object to copy and logs
    // an error, unlike for an unknown tag.
    pool->Init("empty", spark.get(), 0);
    EXPECT_EQ(pool->Spawn("empty"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'empty'"));

    // The cast picks the template overload; a bare nullptr would fit the one for live objects as
    // well.
    pool->Init("missing", static_cast<const engine::Template*>(nullptr), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'missing'"));
    GameObject* dying = GameObject::Create("Dying");
    // Not flushed, so the pointer is still valid but the object is marked for destruction; Init
    // has to refuse that state too.
    engine::Destroy(dying);
    pool->Init("dying", dying, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'dying'"));
    // A refused Init must leave no entry, or later spawns would find an empty list under the tag.
    EXPECT_FALSE(pool->pooledDict.contains("missing"));
    EXPECT_FALSE(pool->pooledDict.contains("dying"));
}

TEST_F(CoolPoolTest, ALiveObjectCanBePooledAndClearDeactivatesWithoutDestroying) {
    GameObject* original = GameObject::Create("Original");
    original->AddComponent<Spark>()->power = 9;
    pool->Init("live", original, 2);
    pool->Init("fx", spark.get(), 1);
    ASSERT_EQ(List("live").size(), 2u);
    EXPECT_EQ(List("live")[0]->GetName(), "Original");
    EXPECT_EQ(List("live")[0]->GetComponent<Spark>()->power, 9);

    // Keeps its own handles, because Clear empties the dictionary and the lists go with it.
    std::vector<Handle<GameObject>> all = {List("live")[0], List("live")[1], List("fx")[0]};
    for (int i = 0; i < 3; ++i) pool->Spawn(i < 2 ? "live" : "fx");
    pool->Clear();
    EXPECT_TRUE(pool->pooledDict.empty());
    for (const auto& copy : all) {
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->IsActiveSelf());
    }
    // Destruction would only show after a flush, so checking the handles before it would prove
    // nothing.
    world.FlushDestroyed();
    for (const auto& copy : all) EXPECT_TRUE(copy) << "Clear destroys nothing";
}

}  // namespace
