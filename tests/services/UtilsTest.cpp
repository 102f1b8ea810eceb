/*
 * Checks the static helpers of Utils: layers over an object tree, random signs and triangle
 * points, the drop from three dimensions to two, and toasts. Random tests either seed the
 * generator or save its state, so that a draw can be repeated or shown not to have happened. Toast
 * tests follow a message from the call, through the queue of UI-thread runnables, to DesktopToast,
 * and step frames by hand because nothing is shown until the queue has run. The plug-in, activity
 * and ready flag are static members of Utils, so several toasts share them.
 */
#include "services/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/JavaBridge.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using engine::DesktopToast;
using engine::GameObject;
using engine::JavaBridge;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using zentri::Utils;

namespace {

/// A world that has not reached the bridge yet.
struct UtilsTest : ::testing::Test {
    void Frame() { world.Frame(1.0 / 60.0); }
    // Turns the null of "no toast" into an empty string, so tests can compare text directly. The
    // toast test counts its two seconds from its first call here.
    static std::string Shown() {
        const std::string* shown = DesktopToast::Visible(engine::Time::UnscaledTime());
        return shown ? *shown : "";
    }

    engine::World world;
};

TEST_F(UtilsTest, SetLayerRecursivelyReachesEveryDescendantAndIgnoresNull) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    GameObject* grandchild = GameObject::Create("Grandchild");
    GameObject* second = GameObject::Create("Second");
    GameObject* outside = GameObject::Create("Outside");
    child->SetParent(root);
    grandchild->SetParent(child);
    second->SetParent(root);
    second->SetActive(false);  // inactive objects are moved too
    // A layer other than 5, so a walk that left the tree under root would show.
    outside->SetLayer(3);

    Utils::SetLayerRecursively(root, 5);
    for (GameObject* go : {root, child, grandchild, second}) EXPECT_EQ(go->GetLayer(), 5) << go->GetName();
    EXPECT_EQ(outside->GetLayer(), 3);
    EXPECT_EQ(root->GetParent(), nullptr);

    Utils::SetLayerRecursively(nullptr, 5);  // nothing to do, and no crash
}

TEST_F(UtilsTest, RandomSignIsOnlyMinusOneOrPlusOneAndBothComeUp) {
    engine::Random::InitState(42);
    int minus = 0, plus = 0;
    for (int i = 0; i < 10000; ++i) {
        const int sign = Utils::RandomSign();
        ASSERT_TRUE(sign == -1 || sign == 1) << sign;
        (sign < 0 ? minus : plus)++;
    }
    // With even odds each sign is expected 5000 times with a standard deviation of 50, so 4700
    // lies six deviations below.
    EXPECT_GT(minus, 4700);
    EXPECT_GT(plus, 4700);
}

TEST_F(UtilsTest, TheTrianglesCornersComeFromTheEndsOfTheDraws) {
    const std::vector<Vector2> triangle = {{1, 2}, {5, 2}, {3, 7}, {100, 100}};  // the fourth is unused
    struct Case {
        float r1, r2;
        Vector2 expected;
    };
    // The expected points fit (1-r1)*A + r1*(1-r2)*B + r1*r2*C. With r1 = 0 the second draw has no
    // effect, hence two cases for the first corner. With r1 = 1 and r2 = 0.5 the result is halfway
    // between (5,2) and (3,7), which is (4,4.5).
    for (const Case& c : {Case{0, 0.3f, {1, 2}}, Case{0, 1, {1, 2}}, Case{1, 0, {5, 2}}, Case{1, 1, {3, 7}},
                          Case{1, 0.5f, {4, 4.5f}}}) {
        const Vector2 p = Utils::TrianglePoint(triangle, c.r1, c.r2);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.r1 << "," << c.r2;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.r1 << "," << c.r2;
    }
}

TEST_F(UtilsTest, RandomWithinTriangleTakesTheRootOfTheFirstDrawAndStaysInside) {
    const std::vector<Vector2> triangle = {{0, 0}, {4, 0}, {0, 4}};
    engine::Random::InitState(7);
    const engine::Random::State start = engine::Random::GetState();
    const float first = engine::Random::Value(), second = engine::Random::Value();
    // Rewinds the generator so the call below consumes the same two values, in the same order, as
    // first and second.
    engine::Random::SetState(start);
    const Vector2 drawn = Utils::RandomWithinTriangle(triangle);
    const Vector2 expected = Utils::TrianglePoint(triangle, std::sqrt(first), second);
    EXPECT_EQ(drawn.x, expected.x);
    EXPECT_EQ(drawn.y, expected.y);

    for (int i = 0; i < 2000; ++i) {
        const Vector2 p = Utils::RandomWithinTriangle(triangle);
        ASSERT_GE(p.x, 0);
        ASSERT_GE(p.y, 0);
        // The long side is the line x + y = 4; the small excess allows for float rounding.
        ASSERT_LE(p.x + p.y, 4.0001f);
    }
}

TEST_F(UtilsTest, RandomWithinTriangleWithFewerThanThreePointsLogsAndDrawsNothing) {
    const std::vector<Vector2> two = {{1, 1}, {2, 2}};
    const engine::Random::State before = engine::Random::GetState();
    LogCapture log;
    const Vector2 p = Utils::RandomWithinTriangle(two);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    // An unchanged state proves that the early return comes before any draw.
    EXPECT_EQ(engine::Random::GetState(), before);
    // An empty list takes the same path. It comes after the error count because it is a second
    // short input.
    EXPECT_EQ(Utils::RandomWithinTriangle({}).x, 0);
}

TEST_F(UtilsTest, Vector3XZDropsTheHeight) {
    const Vector2 v = Utils::Vector3XZ({1, 2, 3});
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 3);
    static_assert(Utils::MobilePlatform);
}

TEST_F(UtilsTest, ToastShowsOnlyAfterTheUiThreadRunsThenForTwoSeconds) {
    LogCapture log;
    Utils::Toast("Thank for rating!");
    EXPECT_TRUE(Utils::PluginReady);
    EXPECT_EQ(DesktopToast::Count(), 0u);  // Toast returned before anything was shown
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 1u);

    Frame();  // installs the UI-thread queue in this world
    Frame();  // ... which runs at this frame's end
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Info, "toast: Thank for rating!"), 1u);
    EXPECT_EQ(Shown(), "Thank for rating!");
    // Two seconds of frames from that first look (the exact edge is DesktopToast's own test).
    for (int i = 0; i < 114; ++i) Frame();
    // 114 frames of 1/60 s are 1.9 s, just inside the two seconds; the 12 that follow make 2.1 s,
    // just past them.
    EXPECT_EQ(Shown(), "Thank for rating!");
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(UtilsTest, ASecondToastReusesThePluginAndTheActivity) {
    Utils::Toast("one");
    // Both handles are copied before the second toast, so the comparisons below would notice if it
    // replaced either one.
    const engine::JavaObject plugin = Utils::plugin;
    const engine::JavaObject activity = Utils::activity;
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(activity);
    EXPECT_EQ(Utils::playerClass->GetName(), JavaBridge::PLAYER_CLASS);
    EXPECT_EQ(engine::JavaValueAs<engine::JavaObject>(plugin.Get("activity")), activity);

    Utils::Toast("two");
    EXPECT_EQ(JavaBridge::ConstructedCount(Utils::PLUGIN_CLASS), 1);
    EXPECT_EQ(*Utils::plugin, plugin);
    EXPECT_EQ(*Utils::activity, activity);

    Frame();
    Frame();
    EXPECT_EQ(DesktopToast::Count(), 2u);  // both shown, one after the other
    // Both runnables have run by now, yet the second message waits until the first has had its
    // time.
    EXPECT_EQ(Shown(), "one");
}

TEST_F(UtilsTest, WithoutAnActivityToastDoesNothing) {
    Utils::PluginReady = true;  // as if the plug-in were set up but no activity was found
    LogCapture log;
    Utils::Toast("lost");
    Frame();
    Frame();
    EXPECT_EQ(JavaBridge::PendingUiRunnables(), 0u);
    EXPECT_EQ(DesktopToast::Count(), 0u);
    // No plug-in was constructed because the flag set above makes Toast skip its setup.
    EXPECT_EQ(JavaBridge::ConstructedCount(Utils::PLUGIN_CLASS), 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

}  // namespace
