/*
 * Checks the event bus by what its receivers record: probes subscribe to event types, a test
 * posts, and the labels they wrote show who was called and in what order. All probes made by the
 * fixture write to one shared list, which the Post helper clears first, while a direct
 * PostNotification appends to what is there. The walk tests change the listener list from inside a
 * running callback. The scene tests load a real scene to see how entries without callbacks go
 * away, and what is left once the bus itself is destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "frame/EventManager.h"
#include "support/TempFolder.h"

using engine::GameObject;
using engine::World;

namespace {

using Calls = std::vector<std::string>;

/// A receiver that records each call as its label and then runs its reaction, if any.
class Probe : public engine::Component {
public:
    std::string label;
    Calls* calls = nullptr;
    // Runs after the label is recorded, so labels from a nested posting land behind this probe's
    // own.
    std::function<void()> reaction;
    // Starts at a type that no test here posts, so a match with a posted type proves that a call
    // arrived.
    GameEvent lastType = GameEvent::OnLevelChange;
    engine::Component* lastSender = nullptr;
    // Starts as text instead of an empty parameter, so a check for "no parameter" cannot pass on a
    // probe that was not called.
    EventParam lastParam = std::string("never called");

    void OnNotified(GameEvent type, engine::Component* sender, const EventParam& param) {
        lastType = type;
        lastSender = sender;
        lastParam = param;
        // The list is null for probes made without MakeProbe, such as the derived one in the
        // equality test.
        if (calls) calls->push_back(label);
        if (reaction) reaction();
    }
    // Has the signature of OnNotified, so callbacks built from the two differ in the method alone.
    void Other(GameEvent, engine::Component*, const EventParam&) {}
    // Builds a new callback value on each call. Removal with a fresh Callback() therefore works
    // only because the bus compares receiver and method, not the identity of the object that was
    // added.
    OnEvent Callback() { return OnEvent::Of(this, &Probe::OnNotified); }
};

// Adds nothing; it gives a receiver whose own type differs from the class that declares the
// method.
class DerivedProbe : public Probe {};

class EventManagerTest : public ::testing::Test {
public:
    // Public, like Post, because the walk cases are free lambdas that reach the fixture from
    // outside.
    Probe* MakeProbe(const std::string& label) {
        Probe* probe = GameObject::Create(label)->AddComponent<Probe>();
        probe->label = label;
        probe->calls = &calls;
        return probe;
    }
    /// Posts `type` and returns the labels called, in order.
    Calls Post(GameEvent type) {
        calls.clear();
        // Sends a null sender and no parameter, so tests that look at those must call
        // PostNotification themselves.
        bus->PostNotification(type, nullptr);
        return calls;
    }

protected:
    // Must stay above the bus: members are initialised in declaration order, and Instance() has to
    // run while this test's world exists.
    World world;
    EventManager* bus = EventManager::Instance();
    Calls calls;
};

TEST_F(EventManagerTest, CallbacksAreEqualByReceiverAndMethodHoweverBuilt) {
    DerivedProbe* a = GameObject::Create("A")->AddComponent<DerivedProbe>();
    Probe* b = MakeProbe("B");
    EXPECT_EQ(a->Callback(), a->Callback()) << "built anew from the same receiver and method";
    // One object seen through two static pointer types must still give equal callbacks; otherwise
    // a listener added by a base class could not be removed by a derived one.
    EXPECT_EQ(OnEvent::Of(a, &Probe::OnNotified), OnEvent::Of(static_cast<Probe*>(a), &Probe::OnNotified));
    EXPECT_FALSE(a->Callback() == b->Callback()) << "other receiver";
    EXPECT_FALSE(a->Callback() == OnEvent::Of(a, &Probe::Other)) << "other method";
    EXPECT_FALSE(a->Callback() == OnEvent{});
}

TEST_F(EventManagerTest, PostingCallsTheTypesCallbacksInOrderWithTypeSenderAndParameter) {
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    Probe* other = MakeProbe("Other");
    bus->AddListener(GameEvent::OnPreviewCoin, a->Callback());
    bus->AddListener(GameEvent::OnPreviewCoin, b->Callback());
    // Listens to another type; its missing label below shows that the lists are kept apart by
    // type.
    bus->AddListener(GameEvent::OnLevelEnd, other->Callback());

    bus->PostNotification(GameEvent::OnPreviewCoin, a, 250);
    EXPECT_EQ(calls, (Calls{"A", "B"}));
    EXPECT_EQ(b->lastType, GameEvent::OnPreviewCoin);
    EXPECT_EQ(b->lastSender, a);
    EXPECT_EQ(b->lastParam, EventParam(250));

    // B still holds 250 from the first posting, so the next check also shows that an omitted
    // parameter overwrites the old one.
    bus->PostNotification(GameEvent::OnPreviewCoin, nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b->lastParam)) << "no parameter stays distinct from 0 or \"\"";
    EXPECT_EQ(Post(GameEvent::OnLevelStart), Calls{}) << "a type with no entry";
}

TEST_F(EventManagerTest, ACallbackAddedTwiceIsCalledTwiceAndOneRemovalLeavesOne) {
    Probe* a = MakeProbe("A");
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"A", "A"}));
    // Takes one of the two equal entries, so the count goes 2, 1, 0 over the removals, and the
    // third finds nothing to take.
    bus->RemoveEvent(GameEvent::OnCoinChange, a->Callback());
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"A"}));
    bus->RemoveEvent(GameEvent::OnCoinChange, a->Callback());
    bus->RemoveEvent(GameEvent::OnCoinChange, a->Callback());  // not registered any more: nothing
    bus->RemoveEvent(GameEvent::OnLevelStart, a->Callback());  // no entry: nothing
    EXPECT_EQ(Post(GameEvent::OnCoinChange), Calls{});
    EXPECT_TRUE(bus->HasEntry(GameEvent::OnCoinChange)) << "an emptied list keeps its entry";
}

TEST_F(EventManagerTest, RemovingACallbackListedTwiceTakesOutTheFirstAndKeepsTheOrderOfTheRest) {
    // Only the order of the rest tells which of two equal callbacks went.
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    bus->AddListener(GameEvent::OnCoinChange, b->Callback());
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    // The list is A, B, A. Taking out the first A leaves B, A; taking the last would leave A, B.
    bus->RemoveEvent(GameEvent::OnCoinChange, a->Callback());
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"B", "A"}));
    bus->RemoveEvent(GameEvent::OnCoinChange, a->Callback());
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"B"}));
}

// What A, first of A, B, C on OnLevelEnd, does when called, and what two postings call.
struct WalkCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Gets the fixture, the bus and the three probes as arguments because the case table is built
    // outside any test and has nothing to capture.
    std::function<void(EventManagerTest&, EventManager&, Probe& a, Probe& b, Probe& c)> reaction;
    // Labels from the posting in which the reaction runs; `second` comes from a posting without
    // it, and so shows the list that the reaction left behind.
    Calls first;
    Calls second;
};

class EventManagerWalkTest : public EventManagerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(EventManagerWalkTest, ChangesMadeDuringAPostingFollowTheLiveList) {
    const WalkCase& walk = GetParam();
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    Probe* c = MakeProbe("C");
    // Captures locals by reference, which holds because the postings that run it happen within
    // this test body.
    a->reaction = [&] { walk.reaction(*this, *bus, *a, *b, *c); };
    for (Probe* p : {a, b, c}) bus->AddListener(GameEvent::OnLevelEnd, p->Callback());
    EXPECT_EQ(Post(GameEvent::OnLevelEnd), walk.first);
    // Without this the second posting would change the list again, for example by adding another
    // D.
    a->reaction = nullptr;
    EXPECT_EQ(Post(GameEvent::OnLevelEnd), walk.second);
}

INSTANTIATE_TEST_SUITE_P(
    EventManager, EventManagerWalkTest,
    ::testing::Values(
        // Removal at the current position shifts B into it, so B is skipped this time only.
        WalkCase{"RemovesItself",
                 [](EventManagerTest&, EventManager& bus, Probe& a, Probe&, Probe&) {
                     // A leaves index 0, B moves there, and the walk goes on to index 1, which is
                     // now C.
                     bus.RemoveEvent(GameEvent::OnLevelEnd, a.Callback());
                 },
                 {"A", "C"},
                 {"B", "C"}},
        WalkCase{"RemovesALaterOne",
                 [](EventManagerTest&, EventManager& bus, Probe&, Probe&, Probe& c) {
                     // C goes before the walk reaches it, so the end of the list has to be read
                     // anew at each step, not fixed at the start.
                     bus.RemoveEvent(GameEvent::OnLevelEnd, c.Callback());
                 },
                 {"A", "B"},
                 {"A", "B"}},
        WalkCase{"AddsANewOne",
                 [](EventManagerTest& test, EventManager& bus, Probe&, Probe&, Probe&) {
                     // D lands behind C while the walk is still at A, so the same posting reaches
                     // it. A listener that adds another on every call would keep such a walk
                     // going.
                     bus.AddListener(GameEvent::OnLevelEnd, test.MakeProbe("D")->Callback());
                 },
                 {"A", "B", "C", "D"},
                 {"A", "B", "C", "D"}},
        WalkCase{"RemovesTheWholeEntry",
                 [](EventManagerTest&, EventManager& bus, Probe&, Probe&, Probe&) {
                     // B and C are still called, so the list being walked has to outlive its
                     // entry. The next posting finds no entry and calls nobody.
                     bus.RemoveEvent(GameEvent::OnLevelEnd);
                 },
                 {"A", "B", "C"},
                 {}},
        // The walk stays on the list it started with; the new entry's list is only seen next time.
        WalkCase{"RemovesTheEntryThenSubscribesAgain",
                 [](EventManagerTest& test, EventManager& bus, Probe&, Probe&, Probe&) {
                     bus.RemoveEvent(GameEvent::OnLevelEnd);
                     bus.AddListener(GameEvent::OnLevelEnd, test.MakeProbe("D")->Callback());
                 },
                 {"A", "B", "C"},
                 {"D"}},
        WalkCase{"PostsAnotherTypeNested",
                 [](EventManagerTest& test, EventManager& bus, Probe& a, Probe&, Probe&) {
                     Probe* x = test.MakeProbe("X");
                     bus.AddListener(GameEvent::OnLevelStart, x->Callback());
                     bus.AddListener(GameEvent::OnLevelStart, x->Callback());
                     // The nested posting runs to its end before A returns, which puts both X
                     // labels between A and B. The outer walk must keep its own position and list
                     // meanwhile.
                     bus.PostNotification(GameEvent::OnLevelStart, &a);
                     bus.RemoveEvent(GameEvent::OnLevelStart);
                 },
                 {"A", "X", "X", "B", "C"},
                 {"A", "B", "C"}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST_F(EventManagerTest, AfterRemovingATypeOnlyCallbacksAddedLaterAreCalled) {
    Probe* a = MakeProbe("A");
    Probe* x = MakeProbe("X");
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    bus->AddListener(GameEvent::OnCoinChange, a->Callback());
    // Without a callback argument the whole type goes, including both copies of A; the later
    // subscription starts a new list with X alone.
    bus->RemoveEvent(GameEvent::OnCoinChange);
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnCoinChange));
    bus->RemoveEvent(GameEvent::OnCoinChange);  // no entry: nothing
    bus->AddListener(GameEvent::OnCoinChange, x->Callback());
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"X"}));
}

TEST_F(EventManagerTest, DestroyedReceiversAreSkippedAndDropped) {
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    Probe* c = MakeProbe("C");
    // B is listed twice in a row on purpose: when the first dead entry is dropped, the second
    // moves into its index, and a walk that stepped on regardless would miss it.
    for (Probe* p : {a, b, b, c}) bus->AddListener(GameEvent::OnCoinChange, p->Callback());
    bus->AddListener(GameEvent::OnLevelEnd, b->Callback());
    engine::Destroy(b->GetGameObject());  // and B never removed its callbacks
    // Destruction is completed here; the postings below must see B as gone, not merely marked.
    world.FlushDestroyed();

    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"A", "C"})) << "the walk goes on past each dropped one";
    EXPECT_EQ(bus->ListenerCount(GameEvent::OnCoinChange), 2u);
    // Dead callbacks are dropped by the walk of their own type, so this list still counts B until
    // it is posted or cleaned up.
    EXPECT_EQ(bus->ListenerCount(GameEvent::OnLevelEnd), 1u) << "not posted yet";
    // Drops dead callbacks first and then the lists left empty. OnCoinChange keeps its entry
    // because A and C are alive.
    bus->RemoveRedundancies();
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnLevelEnd)) << "a list of dead callbacks is an empty one";
    EXPECT_TRUE(bus->HasEntry(GameEvent::OnCoinChange));

    // Opened only now, so the single warning counted below belongs to the refused callback.
    engine::LogCapture log;
    bus->AddListener(GameEvent::OnLevelEnd, OnEvent{});
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnLevelEnd)) << "an empty callback is refused";
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1u);
}

// Floats print in short form (0.1, not the nearest binary value's digits) and booleans
// capitalised. The literal must be stored as text: a char pointer also converts to bool, which
// would print "True".
TEST(EventParamTextTest, GivesEachKindOfParameterItsDisplayText) {
    const std::vector<std::pair<EventParam, std::string>> cases = {
        {EventParam{}, ""}, {250, "250"}, {-3, "-3"},  {1.5f, "1.5"},
        {0.1f, "0.1"},      {true, "True"}, {"12 gems", "12 gems"},
    };
    for (const auto& [param, text] : cases) EXPECT_EQ(EventParamText(param), text);
}

// The bus against real scene loads: a content folder with one empty scene.
class EventManagerSceneTest : public EventManagerTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "Scenes");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any load reads it.
        std::ofstream(root / "Scenes" / "Empty.json") << R"({"objects": []})";
        engine::Resources::SetRoot(root.Path());
    }
    void LoadScene() {
        engine::SceneManager::LoadScene("Empty", engine::LoadSceneMode::Additive);
        // A load is only requested by the call above and completes in a later frame, so the helper
        // runs one before returning.
        world.Frame(1.0 / 60.0);
    }
    testsupport::TempFolder root{"formula-runner-bus"};
};

TEST_F(EventManagerSceneTest, EmptiedTypesVanishAtTheNextSceneLoadAndComeBackOnSubscribe) {
    Probe* bar = MakeProbe("Bar");
    Probe* counter = MakeProbe("Counter");
    bus->AddListener(GameEvent::OnLevelEnd, bar->Callback());
    bus->AddListener(GameEvent::OnCoinChange, counter->Callback());
    // Leaves an entry with an empty list, which removal alone does not drop; the scene load is
    // what clears it.
    bus->RemoveEvent(GameEvent::OnLevelEnd, bar->Callback());
    EXPECT_TRUE(bus->HasEntry(GameEvent::OnLevelEnd));
    LoadScene();
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnLevelEnd));
    EXPECT_EQ(Post(GameEvent::OnCoinChange), (Calls{"Counter"})) << "lists with callbacks are kept";
    bus->AddListener(GameEvent::OnLevelEnd, bar->Callback());
    EXPECT_EQ(Post(GameEvent::OnLevelEnd), (Calls{"Bar"}));
}

TEST_F(EventManagerSceneTest, ADestroyedBusStopsListeningAndStaysShutDown) {
    engine::Destroy(bus->GetGameObject());
    // From here the fixture's `bus` pointer dangles, so neither it nor Post may be used in the
    // rest of this test.
    world.FlushDestroyed();
    LoadScene();  // must not reach the freed bus
    // Opened after the load, so the one warning expected comes from the Instance() call, which
    // returns null instead of making a second bus.
    engine::LogCapture log;
    EXPECT_EQ(EventManager::Instance(), nullptr) << "the singleton's own OnDestroy ran too";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "[Singleton] Instance 'EventManager' already destroyed. Returning null."),
              1u);
}

}  // namespace
