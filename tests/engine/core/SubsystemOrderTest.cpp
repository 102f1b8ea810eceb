/*
 * Checks that a World calls its modules by their SubsystemOrder, whatever order they were added
 * in. The engine's own modules are made through GetOrAddSubsystem in several orders, and the
 * resulting lists are compared by type name. Probes stand in for modules in the other tests: they
 * write their phase calls into one shared trace, so a single comparison shows the order across
 * modules and across phases. A probe's onPoll hook adds or removes modules while the world is
 * still walking its input phase.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdOverlay.h"
#include "engine/platform/JavaUiThread.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiEvents.h"

using engine::SubsystemOrder;
using engine::World;
using engine::WorldSubsystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

using Trace = std::vector<std::string>;

/// Records its input and render phases as "<label>.<phase>"; onPoll runs inside its input phase.
struct Probe final : WorldSubsystem {
    // Inside the parentheses the names mean the parameters, outside them the members, so the two
    // can share names.
    Probe(SubsystemOrder order, std::string label, Trace& trace) : order(order), label(std::move(label)), trace(trace) {}
    SubsystemOrder Order() const override { return order; }
    void PollInput() override {
        trace.push_back(label + ".input");
        // The hook is taken out before it is called, so it runs in one frame only and a later
        // Frame polls without it.
        if (onPoll) std::exchange(onPoll, nullptr)();
    }
    void Render() override { trace.push_back(label + ".render"); }

    SubsystemOrder order;
    std::string label;
    // Held by reference, so the trace must outlive the probe. The tests declare trace, probes and
    // world in that order; the world goes first, while the probes it has pointers to still exist.
    Trace& trace;
    std::function<void()> onPoll;
};

/// The kinds of the world's modules, in the order its phases call them.
std::vector<std::string> KindsInOrder(const World& world) {
    std::vector<std::string> kinds;
    // The dereference matters: typeid of the object gives its real class, while typeid of the
    // pointer would give the same name for each module.
    for (const WorldSubsystem* s : world.GetSubsystems()) kinds.push_back(typeid(*s).name());
    return kinds;
}

using Maker = void (*)(World&);
// Gives each module type a function of one signature, so an order of creation is just a list of
// pointers.
template <class T>
void Make(World& world) {
    world.GetOrAddSubsystem<T>();
}

TEST(SubsystemOrderTest, TheEngineModulesRunInOneOrderWhicheverWasMadeFirst) {
    // As a game makes them: the application's input and renderer first, the rest on first use.
    const std::vector<Maker> asTheGameDoes = {&Make<engine::InputSystem>, &Make<engine::UiEvents>,
                                              &Make<engine::Renderer>,    &Make<engine::TweenManager>,
                                              &Make<engine::PhysicsWorld>, &Make<engine::AnimationSystem>,
                                              &Make<engine::JavaUiThread>, &Make<engine::AdOverlay>};
    const std::vector<Maker> reversed(asTheGameDoes.rbegin(), asTheGameDoes.rend());
    // The faults this guards: the UI polling before the pointer it reads, the ads' overlay before the UI.
    const std::vector<Maker> uiFirst = {&Make<engine::AdOverlay>,    &Make<engine::UiEvents>,
                                        &Make<engine::AnimationSystem>, &Make<engine::InputSystem>,
                                        &Make<engine::JavaUiThread>, &Make<engine::Renderer>,
                                        &Make<engine::PhysicsWorld>, &Make<engine::TweenManager>};

    std::vector<std::string> expected;
    {
        World world;
        for (Maker make : asTheGameDoes) make(world);
        expected = KindsInOrder(world);
        // Eight makers must give eight modules. It stops the test here because the indexed reads
        // below need the entries to exist.
        ASSERT_EQ(expected.size(), asTheGameDoes.size());
        // Four places are pinned by name: the first three and the last. The four modules between
        // them are only held to the same order in each run.
        EXPECT_EQ(expected.front(), typeid(engine::InputSystem).name());
        EXPECT_EQ(expected[1], typeid(engine::UiEvents).name());
        EXPECT_EQ(expected[2], typeid(engine::AdOverlay).name());
        EXPECT_EQ(expected.back(), typeid(engine::JavaUiThread).name());
    }
    for (const std::vector<Maker>* makers : {&reversed, &uiFirst}) {
        World world;
        for (Maker make : *makers) make(world);
        EXPECT_EQ(KindsInOrder(world), expected);
    }
}

TEST(SubsystemOrderTest, EachPhaseCallsModulesByTheirOrderAndOneKindInTheOrderAdded) {
    Trace trace;
    Probe testA(SubsystemOrder::Test, "testA", trace), input(SubsystemOrder::Input, "input", trace),
        testB(SubsystemOrder::Test, "testB", trace), render(SubsystemOrder::Renderer, "render", trace);
    World world;
    for (Probe* probe : {&testA, &input, &testB, &render}) world.AddSubsystem(probe);
    world.AddSubsystem(&input);  // a second add changes nothing

    world.Frame(kFrame);
    // Four probes in two phases give eight entries; had the second add of input counted, there
    // would be ten. testA stays before testB because equal orders keep the order of adding.
    EXPECT_EQ(trace, (Trace{"input.input", "render.input", "testA.input", "testB.input", "input.render",
                            "render.render", "testA.render", "testB.render"}));
}

TEST(SubsystemOrderTest, AModuleAddedMidPhaseRunsNoneTwiceAndJoinsWhereItsPlaceIsStillAhead) {
    Trace trace;
    Probe ui(SubsystemOrder::UiEvents, "ui", trace), earlier(SubsystemOrder::Input, "earlier", trace),
        later(SubsystemOrder::Test, "later", trace);
    World world;
    world.AddSubsystem(&ui);
    // A click handler in the UI's input phase makes two modules: one whose place came already, one ahead.
    ui.onPoll = [&] {
        world.AddSubsystem(&earlier);
        world.AddSubsystem(&later);
    };

    world.Frame(kFrame);
    // Input comes before UiEvents, which is already running, so "earlier" misses this input phase
    // and starts at render. Test comes after it, so "later" is still polled in the same phase.
    EXPECT_EQ(trace, (Trace{"ui.input", "later.input", "earlier.render", "ui.render", "later.render"}));
    trace.clear();
    world.Frame(kFrame);
    EXPECT_EQ(trace, (Trace{"earlier.input", "ui.input", "later.input", "earlier.render", "ui.render",
                            "later.render"}));
}

TEST(SubsystemOrderTest, AModuleRemovedMidPhaseIsNotCalledAgainAndTheRestStillRun) {
    Trace trace;
    Probe first(SubsystemOrder::Input, "first", trace), second(SubsystemOrder::UiEvents, "second", trace),
        third(SubsystemOrder::Test, "third", trace);
    World world;
    for (Probe* probe : {&first, &second, &third}) world.AddSubsystem(probe);
    // The probe removes itself during its own call, after its input is recorded. "third" must
    // still be polled, so the removal may not make the walk skip its neighbour.
    second.onPoll = [&] { world.RemoveSubsystem(&second); };

    world.Frame(kFrame);
    EXPECT_EQ(trace, (Trace{"first.input", "second.input", "third.input", "first.render", "third.render"}));
}

}  // namespace
