/*
 * Exercises the tree of game objects inside a World: component searches up, down and across
 * scenes, conversion between local and world placement, and what reparenting does to placement and
 * active state. Objects come either straight from GameObject::Create or detached, in which case
 * ownership is handed over when they are attached. Transforms cache their world values, so several
 * tests change an ancestor and then read a descendant to see that the change gets through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using engine::World;

namespace {

struct Tagged : engine::Component {};

// Compares with a tolerance, since rotations and their inverses leave small float errors.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

GameObject* Child(GameObject* parent, const char* name) {
    return parent->AddChild(GameObject::CreateDetached(name));
}

struct HierarchyTest : ::testing::Test {
    World world;
};

TEST_F(HierarchyTest, ComponentSearchIsDepthFirstSelfFirstAndSkipsInactiveUnlessAsked) {
    // root ─┬─ a ── a1
    //       └─ b
    GameObject* root = GameObject::Create("root");
    GameObject* a = Child(root, "a");
    GameObject* a1 = Child(a, "a1");
    GameObject* b = Child(root, "b");
    // Added before the one on a1, yet expected after it: the order of results follows the tree,
    // not the order of adding.
    Tagged* tb = b->AddComponent<Tagged>();
    Tagged* ta1 = a1->AddComponent<Tagged>();
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), ta1) << "depth first: a's subtree before b";
    EXPECT_EQ(root->GetComponentsInChildren<Tagged>(), (std::vector<Tagged*>{ta1, tb}));
    Tagged* self = root->AddComponent<Tagged>();
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), self) << "the object itself first";

    // Also hides a1, which is itself still switched on but sits below an inactive object.
    a->SetActive(false);
    root->GetComponent<Tagged>();
    engine::Destroy(self);
    // Destroy only queues the component. Flushing removes it now, without running a frame.
    world.FlushDestroyed();
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), tb);
    // The flag brings inactive objects back into the search, and a1 is again reached before b.
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(true), ta1);
    EXPECT_EQ(root->GetComponentsInChildren<Tagged>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Tagged>(true).size(), 2u);
}

TEST_F(HierarchyTest, ParentSearchFindsTheNearestAncestor) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = Child(root, "mid");
    GameObject* leaf = Child(mid, "leaf");
    Tagged* top = root->AddComponent<Tagged>();
    EXPECT_EQ(leaf->GetComponentInParent<Tagged>(), top);
    Tagged* near = mid->AddComponent<Tagged>();
    EXPECT_EQ(leaf->GetComponentInParent<Tagged>(), near);
    // The path is relative to root and leaves out root's own name. A missing step gives null.
    EXPECT_EQ(root->Find("mid/leaf"), leaf);
    EXPECT_EQ(root->Find("mid/none"), nullptr);
}

TEST_F(HierarchyTest, FindObjectsOfTypeSearchesEveryLoadedSceneAndTheKeptScene) {
    engine::Scene* second = world.CreateScene("Second");
    GameObject* inFirst = GameObject::Create("first");
    Tagged* t1 = inFirst->AddComponent<Tagged>();
    auto detached = GameObject::CreateDetached("second");
    // Taken before the object is moved into the world. The pointer stays good because the move
    // hands over ownership and leaves the object where it is.
    Tagged* t2 = detached->AddComponent<Tagged>();
    // With a null parent the object becomes a top-level one of the given scene.
    world.Attach(std::move(detached), nullptr, second);
    GameObject* kept = GameObject::Create("kept");
    Tagged* t3 = kept->AddComponent<Tagged>();
    world.KeepAcrossLoads(kept);
    GameObject* off = GameObject::Create("off");
    Tagged* t4 = off->AddComponent<Tagged>();
    off->SetActive(false);

    // Results come scene by scene with the kept scene last, and the inactive object is left out.
    EXPECT_EQ(world.FindObjectsOfType<Tagged>(), (std::vector<Tagged*>{t1, t2, t3}));
    EXPECT_EQ(world.FindObjectsOfType<Tagged>(true).size(), 4u);
    EXPECT_EQ(world.FindObjectOfType<Tagged>(), t1);
    (void)t4;
}

TEST_F(HierarchyTest, WorldPlacementThroughARotatedScaledParent) {
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    GameObject* child = Child(parent, "child");
    engine::Transform* t = child->GetTransform();
    t->SetLocalPosition({0, 0, 1});
    // Local +z of a parent turned 90° about y points along world +x; scale 2 doubles the offset.
    ExpectNear(t->GetPosition(), {12, 0, 0});
    // A direction is only rotated, so it keeps length 1, while the point on the next line is also
    // scaled by 2 and moved by the parent's 10.
    ExpectNear(parent->GetTransform()->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->GetTransform()->TransformPoint({0, 0, 1}), {12, 0, 0});

    t->SetPosition({10, 4, 0});
    // Relative to the parent the offset is (0, 4, 0). Turning about y leaves it alone, and
    // dividing by scale 2 gives (0, 2, 0).
    ExpectNear(t->GetLocalPosition(), {0, 2, 0});
    // Sets the world rotation, so the local one has to cancel the parent's 90 degrees for Forward
    // to be world +z.
    t->SetRotation(Quaternion::Identity());
    ExpectNear(t->Forward(), {0, 0, 1});

    // Moving the parent moves the child (cached world values are refreshed).
    parent->GetTransform()->SetPosition({0, 0, 0});
    // The local (0, 2, 0) was not touched. Doubled by the parent's scale and added to the origin
    // it gives (0, 4, 0).
    ExpectNear(t->GetPosition(), {0, 4, 0});
}

TEST_F(HierarchyTest, ReparentingKeepsWorldPlacementOrLocalValues) {
    GameObject* a = GameObject::Create("a");
    a->GetTransform()->SetPosition({5, 0, 0});
    GameObject* b = GameObject::Create("b");
    b->GetTransform()->SetPosition({1, 1, 1});
    uint64_t before = b->GetTransform()->GetWorldVersion();
    // Keeps the world placement by default, so the local x becomes 1 - 5 = -4.
    b->SetParent(a);
    ExpectNear(b->GetTransform()->GetPosition(), {1, 1, 1});
    ExpectNear(b->GetTransform()->GetLocalPosition(), {-4, 1, 1});
    // The version grows on reparenting even though the world position came out the same.
    EXPECT_GT(b->GetTransform()->GetWorldVersion(), before);
    // With false the local values stay, so (-4, 1, 1) now counts as the world position.
    b->SetParent(nullptr, false);
    ExpectNear(b->GetTransform()->GetPosition(), {-4, 1, 1});
    EXPECT_EQ(a->GetChildCount(), 0u);
}

TEST_F(HierarchyTest, TheWorldVersionGrowsWithAnyChangeAlongTheChainAfterItWasAsked) {
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle");
    GameObject* leaf = GameObject::Create("leaf");
    middle->SetParent(root);
    leaf->SetParent(middle);
    engine::Transform* t = leaf->GetTransform();
    t->GetPosition();  // clean: the version asked next is kept until something changes
    uint64_t last = t->GetWorldVersion();
    EXPECT_EQ(t->GetWorldVersion(), last);
    // Covers the root, the middle, the leaf itself and the link between them. Cutting the link has
    // to come last, because changes to root no longer reach the leaf after it.
    const std::function<void()> changes[] = {
        [&] { root->GetTransform()->SetPosition({1, 0, 0}); },
        [&] { middle->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(0, 30, 0)); },
        [&] { root->GetTransform()->SetLocalScale({2, 2, 2}); },
        [&] { t->SetLocalPosition({0, 1, 0}); },
        [&] { middle->SetParent(nullptr); },
    };
    for (const auto& change : changes) {
        // Reading the position refreshes the cached values, so each change starts from a clean
        // transform and not from one still marked by the change before.
        t->GetPosition();
        t->GetWorldVersion();
        change();
        // Asked both before the world values are read again and after.
        const uint64_t dirty = t->GetWorldVersion();
        EXPECT_GT(dirty, last);
        t->GetPosition();
        // Refreshing the cache must not raise the version again, or a caller that remembered it
        // would see a change that never happened.
        EXPECT_EQ(t->GetWorldVersion(), dirty);
        last = dirty;
    }
}

TEST_F(HierarchyTest, MovingUnderAnInactiveParentDisablesAndBack) {
    struct Counter : engine::Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* go = GameObject::Create("go");
    auto* c = go->AddComponent<Counter>();
    go->SetParent(hidden);
    EXPECT_FALSE(go->IsActiveInHierarchy());
    // Only the parent was inactive. The object's own switch stayed on, so leaving the parent is
    // enough to make it active.
    go->SetParent(nullptr);
    EXPECT_TRUE(go->IsActiveInHierarchy());
    // Enabled once when added to an active object and once on coming back, with one disable
    // between.
    EXPECT_EQ(c->enables, 2);
    EXPECT_EQ(c->disables, 1);
}

TEST_F(HierarchyTest, ParentingUnderOwnDescendantIsRefused) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = Child(a, "b");
    // Would close a loop of a under b under a, so the call leaves both parents as they were.
    a->SetParent(b);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
}

}  // namespace
