/*
 * Drives the desktop runtime's imitation of Java through JavaClass and JavaObject handles and
 * checks what comes back as JavaValue. Calls on those handles end in tables and a queue that
 * belong to JavaBridge and are shared by the tests of one process: added plug-in classes,
 * construction counts, warnings already given and runnables waiting to run. Reset clears the
 * warnings but leaves added classes in place. A runnable given to the activity's runOnUiThread
 * waits in the queue until the world's JavaUiThread subsystem runs it at the end of a frame, so
 * those tests post first, then step the world and compare the recorded order.
 */
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/JavaClass.h"
#include "engine/platform/JavaObject.h"
#include "engine/platform/JavaUiThread.h"

using engine::JavaBridge;
using engine::JavaClass;
using engine::JavaObject;
using engine::JavaRunnable;
using engine::JavaValue;
using engine::JavaValueAs;
using engine::LogCapture;
using engine::LogLevel;

namespace {

const std::string kPlayer(JavaBridge::PLAYER_CLASS);
const std::string kActivityField(JavaBridge::CURRENT_ACTIVITY_FIELD);
// A plug-in as a game names it; the engine itself knows none.
const std::string kPlugin = "org.example.NativePlugin";
const std::string kToast = "android.widget.Toast";

// Reads the static field through a new class handle on every call, so comparing two results shows
// that the bridge hands out one activity and not a copy per read.
JavaObject Activity() { return JavaValueAs<JavaObject>(JavaClass(kPlayer).GetStatic(kActivityField)); }

struct JavaBridgeTest : ::testing::Test {
    // From the second test in a process on, this adds a name that is already in the table, which
    // is accepted.
    void SetUp() override { JavaBridge::AddPluginClass(kPlugin); }
    void Frame() { world.Frame(1.0 / 60.0); }

    engine::World world;
    // One list for the subsystem, the component and the runnables, so a single comparison checks
    // both what happened and in which order.
    std::vector<std::string> trace;
};

/// Records where in the frame things happen, next to the runnables' own records.
struct PhaseRecorder final : engine::WorldSubsystem {
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    explicit PhaseRecorder(std::vector<std::string>& t) : trace(t) {}
    void Render() override { trace.push_back("render"); }
    // A reference, so the list given must outlive the recorder.
    std::vector<std::string>& trace;
};

/// Posts one runnable from its first Update, the way a button handler would mid-frame.
struct PostsInUpdate final : engine::Component {
    void Update() override {
        // Update runs every frame. Without this guard a test that steps two frames would post
        // twice and record "ran" twice.
        if (posted) return;
        posted = true;
        // The lambda copies the list pointer and not `this`, because it runs after Update has
        // returned and should depend on the list alone.
        Activity().Call("runOnUiThread", JavaRunnable([t = trace] { t->push_back("ran"); }));
    }
    // Must be set before the first frame, since the posted runnable dereferences it without a
    // check.
    std::vector<std::string>* trace = nullptr;
    bool posted = false;
};

TEST_F(JavaBridgeTest, APluginClassExistsOnlyOnceTheGameAddsItAndOutlivesReset) {
    // The class table is the process's: each run of this test names a class of its own, so a repeat
    // in the same process starts without it too.
    static int run = 0;
    // The first run asks for "org.example.OtherPlugin1", a repeat in the same process for
    // "org.example.OtherPlugin2".
    const std::string other = "org.example.OtherPlugin" + std::to_string(++run);
    EXPECT_FALSE(JavaBridge::HasClass(other));
    EXPECT_FALSE(JavaObject::New(other));

    JavaBridge::AddPluginClass(other);
    JavaBridge::AddPluginClass(other);
    // Neither the second add nor the reset takes the class away again.
    JavaBridge::Reset();
    ASSERT_TRUE(JavaBridge::HasClass(other));
    JavaObject plugin = JavaObject::New(other);
    ASSERT_TRUE(plugin);
    // A Java method that returns nothing gives the empty alternative, the same value a failed call
    // gives; the field read on the next line is what proves that the call arrived.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(plugin.Call("SetActivity", Activity())));
    EXPECT_EQ(JavaValueAs<JavaObject>(plugin.Get("activity")), Activity());
    EXPECT_EQ(JavaBridge::ConstructedCount(other), 1);
}

TEST_F(JavaBridgeTest, TheActivityIsOneObjectOfThePlayerClassAndThePluginKeepsWhatItIsGiven) {
    JavaObject activity = Activity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity.GetClassName(), kPlayer);
    EXPECT_EQ(Activity(), activity);

    JavaObject plugin = JavaObject::New(kPlugin);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(JavaBridge::ConstructedCount(kPlugin), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(plugin.Call("SetActivity", activity)));
    EXPECT_EQ(JavaValueAs<JavaObject>(plugin.Get("activity")), activity);
    // Equality follows the instance and not the class: another plug-in object differs from the
    // first and raises the count to 2.
    EXPECT_NE(JavaObject::New(kPlugin), plugin);
    EXPECT_EQ(JavaBridge::ConstructedCount(kPlugin), 2);
}

TEST_F(JavaBridgeTest, AToastMadeAndShownReachesTheDesktopToastWithItsText) {
    JavaClass toastClass(kToast);
    EXPECT_EQ(JavaValueAs<int>(toastClass.GetStatic("LENGTH_SHORT")), 0);
    EXPECT_EQ(JavaValueAs<int>(toastClass.GetStatic("LENGTH_LONG")), 1);
    // The last argument is the duration, here the value of LENGTH_SHORT.
    JavaObject toast = JavaValueAs<JavaObject>(toastClass.CallStatic("makeText", Activity(), "Saved!", 0));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast.GetClassName(), kToast);
    EXPECT_EQ(JavaValueAs<std::string>(toast.Get("text")), "Saved!");
    EXPECT_EQ(engine::DesktopToast::Count(), 0u);  // made, not yet shown

    LogCapture log;
    toast.Call("show");
    EXPECT_EQ(log.Count(LogLevel::Info, "toast: Saved!"), 1u);
    // Fatal on null, because the next line dereferences the result.
    ASSERT_NE(engine::DesktopToast::Visible(0), nullptr);
    EXPECT_EQ(*engine::DesktopToast::Visible(0), "Saved!");
    EXPECT_EQ(JavaBridge::ConstructedCount(kToast), 0);  // the factory made it, not a constructor call
}

// Every way of naming something the desktop runtime does not have: an empty result, one warning
// the first time, silence the second time, and no crash.
TEST_F(JavaBridgeTest, UnknownNamesAndWrongArgumentsGiveEmptyResultsAndWarnOnceEach) {
    struct Case {
        const char* what;
        std::function<bool()> isEmpty;  // performs the call; true when the result is empty
    };
    // Field reads and method calls signal failure with the empty alternative, while class and
    // object handles convert to false; the table uses whichever fits the case.
    auto none = [](const JavaValue& v) { return std::holds_alternative<std::monostate>(v); };
    const std::vector<Case> cases = {
        {"unknown class", [] { return !JavaClass("com.example.Missing"); }},
        {"unknown class to build", [] { return !JavaObject::New("com.example.Missing"); }},
        {"constructor arguments", [] { return !JavaObject::New(kPlugin, 7); }},
        {"the activity is not built from outside", [] { return !JavaObject::New(kPlayer); }},
        {"unknown static field", [&] { return none(JavaClass(kPlayer).GetStatic("currentActivty")); }},
        {"unknown class method", [&] { return none(JavaClass(kToast).CallStatic("makeTxt", 1)); }},
        {"unknown method", [&] { return none(Activity().Call("runOnMainThread", JavaRunnable([] {}))); }},
        {"unset field", [&] { return none(JavaObject::New(kPlugin).Get("activity")); }},
        {"wrong argument kinds", [&] { return none(JavaClass(kToast).CallStatic("makeText", Activity(), "a", "b")); }},
        {"empty context", [&] { return none(JavaClass(kToast).CallStatic("makeText", JavaObject(), "a", 0)); }},
        {"empty runnable", [&] { return none(Activity().Call("runOnUiThread", JavaRunnable())); }},
        {"call on an empty object", [&] { return none(JavaObject().Call("show")); }},
        {"field of an empty object", [&] { return none(JavaObject().Get("text")); }},
        {"static field of an empty class", [&] { return none(JavaClass().GetStatic("LENGTH_SHORT")); }},
        {"class method of an empty class", [&] { return none(JavaClass().CallStatic("makeText")); }},
    };
    for (const Case& c : cases) {
        // Warnings are remembered across calls, and the first two cases name the same missing
        // class, so every case starts with that memory cleared. The plug-in class from SetUp
        // survives this, which the cases that build one rely on.
        JavaBridge::Reset();
        LogCapture log;
        EXPECT_TRUE(c.isEmpty()) << c.what;
        EXPECT_TRUE(c.isEmpty()) << c.what;
        // Counted over both calls above: the first warns, the second is silent, so the total is 1
        // and not 2.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << c.what;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << c.what;
    }
    // A runnable that was refused, being empty or given to an unknown method, is not left waiting
    // in the queue.
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 0u);
}

TEST_F(JavaBridgeTest, ResetForgetsWhichWarningsWereGiven) {
    {
        // This capture ends with its block, so the second one below counts just the warning given
        // after the reset.
        LogCapture log;
        (void)JavaClass("com.example.Missing");
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    }
    JavaBridge::Reset();
    LogCapture log;
    (void)JavaClass("com.example.Missing");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

TEST_F(JavaBridgeTest, RunnablesRunAtTheEndOfTheFrameAfterRenderingNeverInsideThePost) {
    // Installed up front so that the runnable runs in the frame that posts it; the next test shows
    // the extra frame needed without this.
    world.GetOrAddSubsystem<engine::JavaUiThread>();
    PhaseRecorder recorder(trace);
    world.AddSubsystem(&recorder);
    auto* poster = engine::GameObject::Create("Poster")->AddComponent<PostsInUpdate>();
    poster->trace = &trace;

    Frame();  // Start, then Update posts; rendering; then the runnable
    EXPECT_EQ(trace, (std::vector<std::string>{"render", "ran"}));
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 0u);
    // The world was given a pointer to a local variable, so it has to let go before the recorder
    // leaves scope.
    world.RemoveSubsystem(&recorder);
}

TEST_F(JavaBridgeTest, TheFirstPostInAWorldInstallsTheQueueAtTheNextFrameStart) {
    ASSERT_EQ(world.FindSubsystem<engine::JavaUiThread>(), nullptr);
    auto* poster = engine::GameObject::Create("Poster")->AddComponent<PostsInUpdate>();
    poster->trace = &trace;

    Frame();  // posted mid-frame: the world's module list is not touched now
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(world.FindSubsystem<engine::JavaUiThread>(), nullptr);
    // The post is kept although nothing in this world can run it yet; the next frame installs the
    // subsystem and runs it.
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 1u);
    Frame();
    EXPECT_NE(world.FindSubsystem<engine::JavaUiThread>(), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"ran"}));
}

TEST_F(JavaBridgeTest, WhatARunnablePostsRunsInTheNextFrameInOrder) {
    world.GetOrAddSubsystem<engine::JavaUiThread>();
    JavaObject activity = Activity();
    // Both lambdas capture by reference, which holds because `activity` and `trace` outlive the
    // two frames below.
    activity.Call("runOnUiThread", JavaRunnable([&] {
                      trace.push_back("first");
                      activity.Call("runOnUiThread", JavaRunnable([&] { trace.push_back("nested"); }));
                  }));
    activity.Call("runOnUiThread", JavaRunnable([&] { trace.push_back("second"); }));
    EXPECT_TRUE(trace.empty());

    Frame();
    // A frame runs what was queued when it began emptying the queue. "nested" is posted while
    // "first" runs, so it waits for the next frame, and a runnable that keeps posting itself
    // cannot hold up a frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "nested"}));
}

// Uses no fixture, because the fixture's world would be the current one and the post would be
// queued.
TEST(JavaBridgeWithoutWorldTest, APostWithNoWorldIsDroppedWithAWarning) {
    // Clears warnings given by earlier tests, which could otherwise silence the one counted below.
    JavaBridge::Reset();
    ASSERT_EQ(engine::World::Current(), nullptr);
    bool ran = false;
    LogCapture log;
    Activity().Call("runOnUiThread", JavaRunnable([&] { ran = true; }));
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 0u);
    // The runnable was dropped and not deferred, so running the queue by hand finds nothing
    // either.
    EXPECT_EQ(JavaBridge::RunUiThreadQueue(), 0u);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    JavaBridge::Reset();
}

}  // namespace
