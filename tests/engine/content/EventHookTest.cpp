/*
 * Raises EventHooks and checks which listeners run, in what order and with which arguments, for
 * listeners written in content and for those added in code. The fixture parses a template whose
 * root holds the hook and whose children carry the listeners; tests instantiate it, invoke the
 * hook and compare the shared `calls` list with the expected lines. That list only grows, so a
 * test that invokes twice clears it in between. Other tests cover copied hooks, hooks changed
 * while they run, and the errors for malformed content.
 */
#include "engine/content/EventHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/ObjectCloner.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

using engine::EventHook;
using engine::GameObject;

namespace {

// Shared by the listener components and the lambdas of the tests; SetUp empties it so nothing
// carries over from an earlier test.
std::vector<std::string> calls;

/// A content listener: logs "<its object>@<the instance root>".
struct HookListener : engine::Component {
    // Needs an object with a parent, as the parent's name is read without a check. On child B of
    // an instance named "First" it logs "B@First".
    void Ping() { calls.push_back(GetName() + "@" + GetGameObject()->GetParent()->GetName()); }
    void Star(int index) { calls.push_back("Star " + std::to_string(index)); }
    void Scale(float factor) { calls.push_back("Scale " + std::to_string(factor)); }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    static void Reflect(engine::TypeInfo<HookListener>& t) {
        t.Method("Ping", &HookListener::Ping)
            .Method("Star", &HookListener::Star)
            .Method("Scale", &HookListener::Scale)
            .Method("Say", &HookListener::Say);
    }
};

struct HookRaiser : engine::Component {
    EventHook startRunEvent;
    static void Reflect(engine::TypeInfo<HookRaiser>& t) { t.Field("startRunEvent", &HookRaiser::startRunEvent); }
};

// B comes before A and appears twice, so sorting the listeners, following the order of the
// children or dropping duplicates would all show in the calls. Only the second entry names the
// component type; the others give just the object and the method.
constexpr const char* kPlayer = R"({
  "name": "Player",
  "components": [{"type": "HookRaiser", "fields": {"startRunEvent": [
    {"ref": "B", "method": "Ping"}, {"ref": "A", "type": "HookListener", "method": "Ping"}, {"ref": "B", "method": "Ping"}]}}],
  "children": [{"name": "A", "components": [{"type": "HookListener"}]}, {"name": "B", "components": [{"type": "HookListener"}]}]
})";

class EventHookTest : public testing::Test {
protected:
    void SetUp() override {
        engine::TypeRegistry::Register<HookListener>();
        engine::TypeRegistry::Register<HookRaiser>();
        calls.clear();
        player = engine::Template::Parse("Player", kPlayer, "Player.json");
        ASSERT_TRUE(player);
    }
    /// A new instance of the template, named `name`, and its hook.
    EventHook& Spawn(const std::string& name) {
        GameObject* go = player->Instantiate();
        // Ping logs the parent's name, so a distinct root name shows which instance a call
        // reached.
        go->SetName(name);
        return go->GetComponent<HookRaiser>()->startRunEvent;
    }

    engine::World world;
    std::shared_ptr<engine::Template> player;
};

TEST_F(EventHookTest, ContentListenersThenCodeListenersEachInTheirOrderOnTheirOwnInstance) {
    EventHook& first = Spawn("First");
    EventHook& second = Spawn("Second");
    first.AddListener([] { calls.push_back("code 1"); });
    first.AddListener([] { calls.push_back("code 2"); });

    first.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"B@First", "A@First", "B@First", "code 1", "code 2"}));
    calls.clear();
    // The second instance has only its content listeners: the two added in code belong to the
    // first one's hook.
    second.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"B@Second", "A@Second", "B@Second"}));
}

TEST_F(EventHookTest, AListenerWhoseTargetWasDestroyedIsSkipped) {
    EventHook& hook = Spawn("First");
    GameObject* root = world.FindObjectOfType<HookRaiser>()->GetGameObject();
    engine::Destroy(root->Find("B"));
    // Lets a frame pass after Destroy, so B is gone by the time the hook is invoked. Both of B's
    // listeners then drop out, and A's, which sits between them, still runs.
    world.Frame(1.0 / 60.0);
    hook.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"A@First"}));
}

TEST_F(EventHookTest, ACloneTakesTheContentListenersPointedAtItselfButNotTheCodeOnes) {
    EventHook& original = Spawn("First");
    original.AddListener([] { calls.push_back("code"); });
    GameObject* copy = engine::Instantiate(world.FindObjectOfType<HookRaiser>()->GetGameObject());
    // Renamed so the calls show where the copied listeners point: had they kept the original's
    // children as targets, the lines would end in "@First".
    copy->SetName("Copy");
    EventHook& cloned = copy->GetComponent<HookRaiser>()->startRunEvent;
    EXPECT_EQ(cloned.GetCodeListenerCount(), 0u);
    EXPECT_EQ(EventHook(original).GetCodeListenerCount(), 0u) << "a copy made by hand is the same";
    cloned.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"B@Copy", "A@Copy", "B@Copy"}));
}

TEST_F(EventHookTest, ListenersAddedOrRemovedDuringAnInvokeTakeEffectFromTheNext) {
    EventHook hook;
    // Adds to the hook while it is being invoked. The new listener doesn't run in this pass, but
    // the one already waiting behind it does.
    hook.AddListener([&] {
        calls.push_back("adds");
        hook.AddListener([] { calls.push_back("added"); });
    });
    hook.AddListener([] { calls.push_back("second"); });
    hook.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"adds", "second"}));

    calls.clear();
    EventHook clears;
    // Removal acts within the running Invoke: the second listener has not had its turn yet and is
    // not called.
    clears.AddListener([&] { clears.RemoveAllListeners(); });
    clears.AddListener([] { calls.push_back("removed"); });
    clears.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventHookTest, ListenersCallWithTheArgumentContentGaveThem) {
    auto stars = engine::Template::Parse("Stars", R"({"components": [{"type": "HookRaiser", "fields": {"startRunEvent": [
        {"ref": "A", "method": "Star", "argument": 2}, {"ref": "A", "method": "Scale", "argument": 3},
        {"ref": "A", "method": "Say", "argument": "hi"}, {"ref": "A", "method": "Star"}]}}],
      "children": [{"name": "A", "components": [{"type": "HookListener"}]}]})",
                                         "Stars.json");
    ASSERT_TRUE(stars);
    GameObject* go = stars->Instantiate();
    engine::LogCapture log;
    go->GetComponent<HookRaiser>()->startRunEvent.Invoke();
    // Three calls from four listeners. The whole number 3 is accepted for a float parameter. The
    // last entry parses without an argument, and only invoking it logs an error, with no call
    // made.
    EXPECT_EQ(calls, (std::vector<std::string>{"Star 2", "Scale 3.000000", "Say hi"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Star")) << "the last one has no argument to call with";

    // An argument given by the caller goes before the listener's own.
    calls.clear();
    // Content gave this listener 2, but the caller's 7 is what Star receives. The result is true
    // because the call was made.
    EXPECT_TRUE(go->GetComponent<HookRaiser>()->startRunEvent.listeners[0].Invoke(7));
    EXPECT_EQ(calls, (std::vector<std::string>{"Star 7"}));
}

TEST_F(EventHookTest, ContentThatIsNotAListOfListenersFailsWithItsPath) {
    // Each error starts with the path to the faulty value, counting list entries from 0, so a bad
    // second listener is reported at /1. A fractional 1.5 for an int is refused rather than cut to
    // 1.
    const struct {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"({"startRunEvent": {"ref": "A", "method": "Ping"}})",
         "/components/0/fields/startRunEvent: expected a list of listeners"},
        {R"({"startRunEvent": [{"ref": "A", "method": "Ping"}, {"ref": "A", "method": "Pong"}]})",
         "/components/0/fields/startRunEvent/1: no component on 'A' has a method 'Pong'"},
        {R"({"startRunEvent": [{"ref": "Nope", "method": "Ping"}]})",
         "/components/0/fields/startRunEvent/0/ref: no object at 'Nope'"},
        {R"({"startRunEvent": [{"ref": "A", "method": "Star", "argument": "two"}]})",
         "/components/0/fields/startRunEvent/0/argument: 'Star' takes an int"},
        {R"({"startRunEvent": [{"ref": "A", "method": "Star", "argument": 1.5}]})",
         "/components/0/fields/startRunEvent/0/argument: 'Star' takes an int"},
        {R"({"startRunEvent": [{"ref": "A", "method": "Ping", "argument": 2}]})",
         "/components/0/fields/startRunEvent/0/argument: 'Ping' takes no argument"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        // The case's text becomes the whole "fields" object of a HookRaiser. Child A has a
        // HookListener, so in the cases that refer to A the object itself is found and the fault
        // lies elsewhere.
        std::string text = std::string(R"({"components": [{"type": "HookRaiser", "fields": )") + c.fields +
                           R"(}], "children": [{"name": "A", "components": [{"type": "HookListener"}]}]})";
        // One bad listener is enough to make the whole template fail to parse.
        EXPECT_FALSE(engine::Template::Parse("Bad", text, "Bad.json")) << c.fields;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.fields;
    }
    // null is an empty hook.
    auto empty = engine::Template::Parse("Empty", R"({"components": [{"type": "HookRaiser", "fields": {"startRunEvent": null}}]})",
                                         "Empty.json");
    ASSERT_TRUE(empty);
    // Reads the hook from the template's own root, with no instance made.
    EXPECT_TRUE(empty->GetRoot().GetComponent<HookRaiser>()->startRunEvent.listeners.empty());
}

}  // namespace
