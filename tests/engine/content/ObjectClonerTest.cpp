/*
 * Checks that Instantiate copies a live object with its children, component fields and enabled
 * state. References to objects inside the copied tree must lead to their copies, while those to
 * objects outside keep their target. Component types have to be registered before cloning, which
 * SetUp does for the shared test types; a component of another type is dropped with an error and
 * the rest is still copied.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/ObjectCloner.h"
#include "engine/log/Log.h"

using contenttest::AwakeProbe;
using contenttest::Everything;
using contenttest::Marker;
using engine::GameObject;

namespace {

// Declared in this file's unnamed namespace, so RegisterTestTypes can't name it and it stays
// unknown to the registry.
struct Unregistered : engine::Component {};

struct ObjectClonerTest : testing::Test {
    void SetUp() override { contenttest::RegisterTestTypes(); }
    engine::World world;
};

TEST_F(ObjectClonerTest, CloneOfALiveObjectRemapsInnerReferencesAndKeepsOuterOnes) {
    // root ── inner (Marker); `outside` is another root.
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Root");
    GameObject* inner = root->AddChild(GameObject::CreateDetached("Inner"));
    inner->GetTransform()->SetLocalPosition({0, 3, 0});
    auto* marker = inner->AddComponent<Marker>();
    marker->id = 6;
    auto* e = root->AddComponent<Everything>();
    e->count = 11;
    e->steps = {1, 2};
    e->panel = inner;
    e->marker = marker;
    e->target = outside->GetTransform();
    // One inner and one outer target in the same list: in the copy, element 0 must become the copy
    // itself and element 1 must stay `outside`, so each element has to be remapped on its own.
    e->items = {root, outside};
    e->onClick = {marker, "Ping"};
    e->SetEnabled(false);
    // The value is assigned only after AddComponent has returned. The copy can therefore record 8
    // in its Awake only if fields are copied before the hook runs.
    root->AddComponent<AwakeProbe>()->value = 8;

    GameObject* copy = engine::Instantiate(root);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, root);
    GameObject* copyInner = copy->Find("Inner");
    ASSERT_TRUE(copyInner);
    EXPECT_EQ(copyInner->GetTransform()->GetLocalPosition(), engine::Vector3(0, 3, 0));
    auto* copyMarker = copyInner->GetComponent<Marker>();
    EXPECT_EQ(copyMarker->id, 6);
    auto* c = copy->GetComponent<Everything>();
    EXPECT_FALSE(c->IsEnabled());
    EXPECT_EQ(c->count, 11);
    EXPECT_EQ(c->steps, e->steps);
    EXPECT_EQ(c->panel.Get(), copyInner);
    EXPECT_EQ(c->marker.Get(), copyMarker);
    EXPECT_EQ(c->onClick.target.Get(), copyMarker);
    EXPECT_EQ(c->target.Get(), outside->GetTransform()) << "a reference outside the clone stays";
    ASSERT_EQ(c->items.size(), 2u);
    EXPECT_EQ(c->items[0].Get(), copy);
    EXPECT_EQ(c->items[1].Get(), outside);
    EXPECT_EQ(e->panel.Get(), inner) << "the original is unchanged";
    EXPECT_EQ(copy->GetComponent<AwakeProbe>()->valueAtAwake, 8) << "Awake of the copy sees its copied fields";
}

TEST_F(ObjectClonerTest, UnregisteredComponentsAreLeftOutWithAnError) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Unregistered>();
    root->AddComponent<Marker>();
    // Capturing starts after the setup, so the single error counted below comes from cloning.
    engine::LogCapture capture;
    GameObject* copy = engine::Instantiate(root);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_NE(copy->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(capture.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "unregistered type Unregistered"));
}

}  // namespace
