/*
 * Pins down when and in which order the world calls component hooks. Recorders write "name.Hook"
 * entries into a shared trace while the tests create, switch, destroy and run frames; the trace is
 * then compared with the expected sequence. Start comes before Update, LateUpdate after it, and
 * queued destruction after both. Only narrows the trace to the hooks a test is about, which leaves
 * out others such as FixedUpdate.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "support/Trace.h"

using engine::GameObject;
using engine::HookList;
using engine::World;
using test::AddRecorder;
using test::Only;
using test::Trace;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct LifecycleTest : ::testing::Test {
    Trace trace;  // outlives the world, whose shutdown still records
    World world;
};

TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndOnEnableBeforeReturning) {
    GameObject* go = GameObject::Create("A");
    AddRecorder(go, trace, "a");
    // No frame has run yet, so both entries were written during the call that added the component.
    EXPECT_EQ(trace, (Trace{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, FirstFramesRunStartOnceBeforeUpdateAndLateUpdateAfterIt) {
    AddRecorder(GameObject::Create("A"), trace, "a");
    trace.clear();
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(Only(trace, {"Start", "Update", "LateUpdate"}),
              (Trace{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivateAndReactivateTogglesEnableHooksOnlyOnce) {
    GameObject* go = GameObject::Create("A");
    AddRecorder(go, trace, "a");
    world.Frame(kFrame);
    trace.clear();
    // The second call finds the object already inactive and must add no further OnDisable; the
    // same holds for the repeated activation below.
    go->SetActive(false);
    go->SetActive(false);
    world.Frame(kFrame);
    go->SetActive(true);
    go->SetActive(true);
    world.Frame(kFrame);
    // Awake and Start never again; no frame hooks while inactive.
    EXPECT_EQ(Only(trace, {"Awake", "OnEnable", "OnDisable", "Start", "Update"}),
              (Trace{"a.OnDisable", "a.OnEnable", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilFirstActivationEvenForDisabledComponent) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = AddRecorder(go, trace, "a");
    r->SetEnabled(false);
    world.Frame(kFrame);
    EXPECT_TRUE(trace.empty());
    go->SetActive(true);
    EXPECT_EQ(trace, (Trace{"a.Awake"}));  // awake, but disabled: no OnEnable, no Start
    world.Frame(kFrame);
    // A whole frame passes and Start is still held back, because it waits for the component to be
    // enabled and not just awake.
    EXPECT_EQ(trace, (Trace{"a.Awake"}));
    r->SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(Only(trace, {"Awake", "OnEnable", "Start", "Update"}),
              (Trace{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsOnlyWhenEnabledAgain) {
    auto* r = AddRecorder(GameObject::Create("A"), trace, "a");
    r->SetEnabled(false);
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_TRUE(Only(trace, {"Start", "Update"}).empty());
    r->SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(Only(trace, {"Start", "Update"}), (Trace{"a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, ActivationVisitsParentsBeforeChildrenBothWays) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto child = GameObject::CreateDetached("C");
    auto grandchild = GameObject::CreateDetached("G");
    GameObject* c = child.get();
    c->AddChild(std::move(grandchild));
    // The subtree is complete before it goes under the inactive parent, so no hook can run until
    // the parent is switched on.
    parent->AddChild(std::move(child));
    AddRecorder(parent, trace, "p");
    AddRecorder(c, trace, "c");
    // The pointer to the grandchild was moved into c, so it is fetched again through its parent.
    AddRecorder(c->GetChild(0), trace, "g");
    parent->SetActive(true);
    parent->SetActive(false);
    // Each object finishes Awake and OnEnable before its child begins. Switching off also goes
    // from the top down and not in reverse.
    EXPECT_EQ(trace, (Trace{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "g.Awake", "g.OnEnable",
                            "p.OnDisable", "c.OnDisable", "g.OnDisable"}));
}

TEST_F(LifecycleTest, InsideOnDisableTheObjectAlreadyReadsInactive) {
    struct Probe : engine::Component {
        // Starts as true so that the test also fails if OnDisable is not called at all.
        bool sawActive = true;
        void OnDisable() override { sawActive = GetGameObject()->IsActiveInHierarchy(); }
    };
    GameObject* go = GameObject::Create("A");
    auto* probe = go->AddComponent<Probe>();
    go->SetActive(false);
    EXPECT_FALSE(probe->sawActive);
}

// A component that adds another during its Update: the new one starts next frame, never this one.
struct Spawner : test::Recorder {
    bool spawned = false;
    void Update() override {
        // Records its own Update first, so the entry stands in the trace before any that the new
        // component adds.
        Recorder::Update();
        if (!spawned) {
            spawned = true;
            AddRecorder(GameObject::Create("New"), *trace, "new");
        }
    }
};

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    AddRecorder<Spawner>(GameObject::Create("S"), trace, "s");
    world.Frame(kFrame);
    EXPECT_EQ(Only(trace, {"Start", "Update", "LateUpdate"}),
              (Trace{"s.Start", "s.Update", "s.LateUpdate"}))
        << "LateUpdate of the new component must wait for its Start too";
    trace.clear();
    world.Frame(kFrame);
    // Start runs for waiting components before the frame's first Update, so new.Start comes even
    // before s.Update.
    EXPECT_EQ(Only(trace, {"Start", "Update"}), (Trace{"new.Start", "s.Update", "new.Update"}));
}

// Disables its target during Update; the target, later in the list, must not get this frame's Update.
struct Disabler : test::Recorder {
    engine::Component* target = nullptr;
    void Update() override {
        Recorder::Update();
        if (target) target->SetEnabled(false);
    }
};

TEST_F(LifecycleTest, ComponentDisabledEarlierInTheFrameIsNotCalledAndReenabledIsNotCalledTwice) {
    auto* d = AddRecorder<Disabler>(GameObject::Create("D"), trace, "d");
    auto* t = AddRecorder(GameObject::Create("T"), trace, "t");
    world.Frame(kFrame);
    trace.clear();
    // Set only after a full frame, so both components have started and the sole reason for a
    // missing t.Update is the disabling.
    d->target = t;
    world.Frame(kFrame);
    // The target was enabled when the frame began, so the state must be checked again right before
    // each call.
    EXPECT_EQ(Only(trace, {"Update"}), (Trace{"d.Update"}));
    d->target = nullptr;
    t->SetEnabled(true);
    trace.clear();
    world.Frame(kFrame);
    // Being switched off and on again must leave the target in the update list once; a second
    // entry would show as another t.Update.
    EXPECT_EQ(Only(trace, {"Update"}), (Trace{"d.Update", "t.Update"}));
}

TEST_F(LifecycleTest, DestroyIsQueuedUntilTheDestroyPhaseThenDisablesAndDestroysOnce) {
    GameObject* go = GameObject::Create("A");
    AddRecorder(go, trace, "a");
    world.Frame(kFrame);
    trace.clear();
    engine::Destroy(go);
    // Queuing the same object twice must still give one OnDisable and one OnDestroy.
    engine::Destroy(go);
    EXPECT_TRUE(trace.empty()) << "nothing happens before the destroy phase";
    world.Frame(kFrame);
    // A queued object still takes part in the frame: Update and LateUpdate run before the destroy
    // phase.
    EXPECT_EQ(Only(trace, {"Update", "LateUpdate", "OnDisable", "OnDestroy"}),
              (Trace{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyOfNeverActiveObjectRunsNoHooks) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    // Added while the object is inactive, so Awake never ran. Without it, destruction calls
    // neither OnDisable nor OnDestroy.
    AddRecorder(go, trace, "a");
    engine::Destroy(go);
    world.Frame(kFrame);
    EXPECT_TRUE(trace.empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = GameObject::Create("A");
    auto* r = AddRecorder(go, trace, "a");
    engine::Handle<GameObject> object(go);
    engine::Destroy(r);
    // Carries out the queued destruction without running a frame.
    world.FlushDestroyed();
    EXPECT_EQ(Only(trace, {"OnDisable", "OnDestroy"}), (Trace{"a.OnDisable", "a.OnDestroy"}));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetComponent<test::Recorder>(), nullptr);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
    AddRecorder(GameObject::Create("A"), trace, "a");
    // 1/60 s frames against 0.02 s steps: five steps every six frames, exactly.
    for (int i = 0; i < 6; ++i) world.Frame(kFrame);
    EXPECT_EQ(Only(trace, {"FixedUpdate"}).size(), 5u);
    for (int i = 0; i < 54; ++i) world.Frame(kFrame);
    // The trace was not cleared, so this counts all 60 frames: one second holds 50 steps of 0.02
    // s.
    EXPECT_EQ(Only(trace, {"FixedUpdate"}).size(), 50u);
    // A stall is capped: at most a third of a second of game time.
    trace.clear();
    world.Frame(5.0);
    // A third of a second holds 16.67 steps. Time left over from earlier frames can complete one
    // more, hence the limit of 17.
    EXPECT_LE(Only(trace, {"FixedUpdate"}).size(), 17u);
}

TEST_F(LifecycleTest, OnlyComponentsWithAHookAreEnrolledInItsList) {
    struct Plain : engine::Component {};
    // The override has an empty body and still counts: enrolment depends on the hook being
    // overridden, not on what it does.
    struct Late : engine::Component {
        void LateUpdate() override {}
    };
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Plain>();
    go->AddComponent<Late>();
    EXPECT_EQ(world.GetHookListSize(HookList::Update), 0u);
    EXPECT_EQ(world.GetHookListSize(HookList::LateUpdate), 1u);
    go->SetActive(false);
    // Deactivating the object takes its components out of the lists, so inactive ones cost nothing
    // per frame.
    EXPECT_EQ(world.GetHookListSize(HookList::LateUpdate), 0u);
}

TEST_F(LifecycleTest, PauseAndQuitReachEnabledComponentsQuitOnlyOnce) {
    AddRecorder(GameObject::Create("A"), trace, "a");
    auto* off = AddRecorder(GameObject::Create("B"), trace, "b");
    // Disabled before the trace is cleared, so any later entry from b would mean that pause or
    // quit reached a disabled component.
    off->SetEnabled(false);
    trace.clear();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    world.Quit();
    world.Quit();
    EXPECT_EQ(trace, (Trace{"a.Pause(true)", "a.Pause(false)", "a.Quit"}));
}

TEST_F(LifecycleTest, WorldShutdownDestroysEverythingWithHooks) {
    // Declared outside the block because the inner world writes its last entries while it is being
    // destroyed. A belongs to that world although the fixture's world is alive too.
    Trace local;
    {
        World inner;
        AddRecorder(GameObject::Create("A"), local, "a");
    }
    EXPECT_EQ(Only(local, {"OnDisable", "OnDestroy"}), (Trace{"a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
