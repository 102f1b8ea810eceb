/*
 * Checks that a handle gives its object only while that object lives. Handles are taken to a game
 * object, a component and a transform, the object is destroyed, and the handles must then read
 * empty, even when a new object takes over the slot.
 */
#include <gtest/gtest.h>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using engine::GameObject;
using engine::Handle;

namespace {

struct Marker : engine::Component {};

TEST(HandleTest, ResolvesUntilTheDestroyPhaseThenReadsEmpty) {
    engine::World world;
    GameObject* go = GameObject::Create("A");
    Handle<GameObject> object(go);
    Handle<Marker> marker(go->AddComponent<Marker>());
    Handle<engine::Transform> transform(go->GetTransform());
    engine::Destroy(go);
    EXPECT_EQ(object.Get(), go) << "still there until the flush";
    EXPECT_TRUE(go->IsDestroyQueued());
    // Destroy only queues the object; the destroy phase inside this frame removes it, and the
    // handles turn empty without being touched.
    world.Frame(1.0 / 60.0);
    EXPECT_FALSE(object);
    EXPECT_FALSE(marker) << "components die with their object";
    EXPECT_FALSE(transform);
    EXPECT_EQ(object, nullptr);
}

TEST(HandleTest, ReusedSlotDoesNotResolveAnOldHandle) {
    engine::World world;
    GameObject* first = GameObject::Create("First");
    Handle<GameObject> stale(first);
    engine::ObjectId oldId = first->GetInstanceId();
    engine::Destroy(first);
    world.FlushDestroyed();
    // Create until the freed slot is taken again.
    GameObject* reused = nullptr;
    // The freed slot need not be the next one handed out, so up to eight objects are tried.
    for (int i = 0; i < 8 && !reused; ++i) {
        GameObject* go = GameObject::Create("Next");
        if (go->GetInstanceId().index == oldId.index) reused = go;
    }
    ASSERT_NE(reused, nullptr);
    // The index is equal but the whole id is not, and that difference keeps the old handle from
    // resolving to the new object.
    EXPECT_NE(reused->GetInstanceId(), oldId);
    EXPECT_FALSE(stale);
    EXPECT_EQ(Handle<GameObject>(reused).Get(), reused);
}

TEST(HandleTest, ConvertsToABaseTypeAndDefaultsToEmpty) {
    engine::World world;
    Handle<Marker> none;
    EXPECT_FALSE(none);
    Marker* m = GameObject::Create("A")->AddComponent<Marker>();
    Handle<engine::Component> base = Handle<Marker>(m);
    EXPECT_EQ(base.Get(), m);
}

}  // namespace
