/*
 * Checks that engine state reached through static functions and WorldLocal variables belongs to
 * one World at a time. Look takes a snapshot of that state and ChangeEverything moves it, so
 * worlds that follow or enclose each other can be compared by their snapshots. Other tests cover
 * values set while no world exists, which the next world takes over, and values read by hooks
 * during a world's teardown.
 */
#include "engine/state/WorldLocal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "support/TestWorld.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A world starts with 5 here unless a value was set before it was made.
engine::WorldLocal<int> counter{5};

/// The engine state a run leaves behind it, as read through the game's front doors.
struct Seen {
    float timeScale;
    // ChangeEverything does not set this one; the tests run a frame after it so that the count can
    // move too.
    uint64_t frames;
    int width;
    float dpi;
    std::filesystem::path root;
    std::string stored;
    bool fog;
    bool headless;
    int counter;
    // Compares each field, so a new one takes part without more code. Floats must match exactly.
    bool operator==(const Seen&) const = default;
};

// The braces fill Seen by position, so these reads must keep the order of its fields.
Seen Look() {
    return {engine::Time::TimeScale(),
            engine::Time::FrameCount(),
            engine::Screen::Width(),
            engine::Screen::Dpi(),
            engine::Resources::GetRoot(),
            engine::Prefs::GetString("key", "<none>"),
            engine::RenderSettings::fog,
            engine::Application::IsHeadless(),
            counter};
}

/// Changes every piece of Seen away from its start value.
void ChangeEverything() {
    engine::Time::SetTimeScale(0);
    engine::Screen::SetSize(300, 200);
    engine::Screen::SetDpi(96);
    engine::Resources::SetRoot("/elsewhere/content");
    engine::Prefs::SetString("key", "left behind");
    engine::RenderSettings::fog = true;
    engine::Application::SetHeadless(true);
    counter += 10;
}

TEST(WorldLocalTest, WorldsOneAfterAnotherOrOneInsideAnotherShareNoState) {
    Seen fresh;
    {
        World first;
        fresh = Look();
        ChangeEverything();
        first.Frame(kFrame);
        // Shows that the changes can be seen at all; otherwise the equal snapshots below would
        // prove nothing.
        EXPECT_NE(Look(), fresh);
    }
    {
        World second;
        EXPECT_EQ(Look(), fresh) << "a world made after another";
        EXPECT_EQ(fresh.counter, 5);
        EXPECT_EQ(fresh.stored, "<none>");
    }

    World outer;
    ChangeEverything();
    outer.Frame(kFrame);
    // The counter reads 5 + 10 = 15 here. The inner world sets its own to 99 and runs two frames
    // to the outer's one, so a shared value would show in the last comparison.
    const Seen outerSeen = Look();
    {
        World inner;
        EXPECT_EQ(Look(), fresh) << "a world made inside another";
        engine::Prefs::SetString("key", "the inner run's");
        counter = 99;
        inner.Frame(kFrame);
        inner.Frame(kFrame);
    }
    EXPECT_EQ(Look(), outerSeen) << "the outer world, once the inner one is gone";
}

TEST(WorldLocalTest, WhatIsSetBeforeAWorldExistsIsThatWorldsSetUpAndNoLaterOnes) {
    // No world exists yet, so these calls set the outside state that the next world takes over.
    engine::Resources::SetRoot("/launch/content");
    engine::Prefs::SetString("key", "from the command line");
    engine::Random::InitState(1234);
    engine::Screen::SetSize(540, 960);
    counter = 7;
    {
        World run;
        EXPECT_EQ(engine::Resources::GetRoot(), "/launch/content");
        EXPECT_EQ(engine::Prefs::GetString("key"), "from the command line");
        EXPECT_EQ(engine::Random::GetSeed(), 1234u);
        EXPECT_EQ(engine::Screen::Width(), 540);
        EXPECT_EQ(counter, 7);
    }
    // The outside gave its set-up away: it, and the next world, start from the defaults.
    for (const char* where : {"outside", "the next world"}) {
        SCOPED_TRACE(where);
        std::optional<World> next;
        // The first pass leaves the optional empty and reads the outside state; the second reads a
        // new world's.
        if (std::string(where) != "outside") next.emplace();
        EXPECT_EQ(engine::Resources::GetRoot(), "content");
        EXPECT_FALSE(engine::Prefs::HasKey("key"));
        EXPECT_EQ(engine::Random::GetSeed(), engine::Random::DEFAULT_SEED);
        EXPECT_EQ(engine::Screen::Width(), engine::Screen::DEFAULT_WIDTH);
        EXPECT_EQ(counter, 5);
    }
}

/// Reads a world-local value as its object is destroyed.
class ReadsOnDestroy : public engine::Component {
public:
    // Must be set before the object is destroyed, as calling an empty std::function throws.
    std::function<void()> onDestroy;
    void OnDestroy() override { onDestroy(); }
};

TEST(WorldLocalTest, AWorldsValuesOutliveItsObjectsTeardownHooks) {
    // Declared outside the world's scope because the hook writes here during teardown. An empty
    // optional would mean that the hook did not run.
    std::optional<int> seen;
    std::optional<float> scale;
    {
        World world;
        counter = 42;
        engine::Time::SetTimeScale(0.5f);
        auto* reader = engine::GameObject::Create("Reader")->AddComponent<ReadsOnDestroy>();
        reader->onDestroy = [&] {
            seen = counter;
            scale = engine::Time::TimeScale();
        };
    }
    // 42 and not the starting 5: the hook still saw the dying world's value.
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(scale, 0.5f);
}

TEST(WorldLocalTest, TheTestWorldReadsTheShippedContent) {
    test::TestWorld world;
    EXPECT_EQ(engine::Resources::GetRoot(), test::SHIPPED_CONTENT);
    EXPECT_TRUE(engine::Resources::Exists("Props/Gem"));
}

}  // namespace
