// The transforms hash of the run report: what makes two runs comparable to the last bit of every
// object's place, so it must see every object, in order, and every bit of where it is.

#include "app/RunReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/WorldHash.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace {

using app::RunReport;
using engine::Vector3;

/// A small scene: a parent with two children (one inactive) and a second root.
void Build(engine::World& world) {
    engine::GameObject* car = world.CreateGameObject("Car");
    car->GetTransform()->SetPosition({1.5f, 0, 20});
    car->GetTransform()->SetLocalEulerAngles({0, 30, 0});
    engine::GameObject* wheel = world.CreateGameObject("Wheel");
    // Parented before it is placed, so the local position below counts from the car and not from
    // the world's origin.
    wheel->SetParent(car);
    wheel->GetTransform()->SetLocalPosition({0.5f, 0.25f, 0});
    engine::GameObject* spare = world.CreateGameObject("Spare");
    spare->SetParent(car);
    // Spare stays in the world while switched off, so the tests can show that inactive objects are
    // counted and hashed too.
    spare->SetActive(false);
    world.CreateGameObject("Road")->GetTransform()->SetLocalScale({4, 1, 100});
}

// Hashes a freshly built scene after `change` has run on it. An empty function is skipped, so
// HashOf({}) gives the hash of the untouched scene, and no call sees another's changes.
uint64_t HashOf(const std::function<void(engine::World&)>& change) {
    engine::World world;
    Build(world);
    if (change) change(world);
    return engine::TransformsHash(world);
}

// The name must exist in `world`. The walk takes in inactive objects, or Spare would not be found,
// and does not stop at a match: of two equal names the last one visited is returned.
engine::GameObject& Find(engine::World& world, const char* name) {
    engine::GameObject* found = nullptr;
    world.ForEachObject([&](engine::GameObject& object) { if (object.GetName() == name) found = &object; }, true);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

TEST(RunReportTest, TheSameWorldHashesTheSameAndCountsInactiveObjects) {
    // Two separately built worlds, so a value that differs per instance, such as an address, must
    // not get into the hash.
    EXPECT_EQ(HashOf({}), HashOf({}));
    engine::World world;
    Build(world);
    // Car, Wheel, Spare and Road: 3 would mean the inactive Spare was left out.
    EXPECT_EQ(RunReport::ObjectCount(world), 4u);
}

TEST(RunReportTest, AnyChangeToAnObjectsPlaceNameOrOrderChangesTheHash) {
    const uint64_t base = HashOf({});
    const struct {
        const char* what;
        std::function<void(engine::World&)> change;
    } cases[] = {
        {"one float step along x",
         [](engine::World& w) {
             engine::Transform& t = *Find(w, "Car").GetTransform();
             Vector3 p = t.GetPosition();
             // The next float above 1.5, about 1.50000012: only the last bit of x differs.
             p.x = std::nextafter(p.x, 10.0f);
             t.SetPosition(p);
         }},
        {"a child's rotation", [](engine::World& w) { Find(w, "Wheel").GetTransform()->SetLocalEulerAngles({90, 0, 0}); }},
        {"the parent's scale, seen in the children's lossy scale",
         [](engine::World& w) { Find(w, "Car").GetTransform()->SetLocalScale({1, 1, 1.0001f}); }},
        {"an inactive object moved", [](engine::World& w) { Find(w, "Spare").GetTransform()->SetLocalPosition({0, 1, 0}); }},
        {"a rename", [](engine::World& w) { Find(w, "Road").SetName("Roa"); }},
        {"a name's letter moved to the next name",
         [](engine::World& w) {
             // Joined, the two names read "WheelSpare" before and after, so the hash must also
             // depend on where each name ends.
             Find(w, "Wheel").SetName("Whee");
             Find(w, "Spare").SetName("lSpare");
         }},
        {"an object added", [](engine::World& w) { w.CreateGameObject("Gem"); }},
    };
    for (const auto& c : cases) EXPECT_NE(HashOf(c.change), base) << c.what;
}

TEST(RunReportTest, TheSameObjectsInAnotherOrderHashDifferently) {
    // Only the creation order differs between the two worlds; the names and the untouched
    // transforms are the same.
    auto hashOf = [](std::initializer_list<const char*> names) {
        engine::World world;
        for (const char* name : names) world.CreateGameObject(name);
        return engine::TransformsHash(world);
    };
    EXPECT_NE(hashOf({"Gate", "Gem"}), hashOf({"Gem", "Gate"}));
}

}  // namespace
