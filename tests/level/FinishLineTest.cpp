#include <gtest/gtest.h>


#include "engine/content/TypeRegistry.h"
#include "engine/core/Coroutine.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "level/FinishLine.h"
#include "level/LevelTypes.h"
#include "player/Player.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Never finishes by itself, so a sequence that is no longer running can only have been stopped.
// The counter goes up after each wait, which makes it the number of frames the sequence was
// resumed in.
engine::Coroutine Forever(int* resumes) {
    for (;;) {
        co_await engine::NextFrame();
        ++*resumes;
    }
}

class FinishLineTest : public ::testing::Test {
protected:

    /// A finish line that has had its first frame.
    FinishLine* StartedFinishLine() {
        // The frame is run here so that the line's own clearing of Finished is already over when a
        // test sets the flag.
        FinishLine* line = GameObject::Create("Finish")->AddComponent<FinishLine>();
        world.Frame(kFrame);
        return line;
    }
    /// A rush as the finish sequence makes it: a long tween stored in rushTween.
    void StartRush(FinishLine* line, bool* completed) {
        // At 60 fps the 3.5 s last 210 frames, so the few frames a test runs before its stop can't
        // end the tween. The callback writes to the caller's bool, which must outlive the tween.
        line->rushTween = engine::Tweens::Value(0.0f, 1.0f, 3.5f, [](float) {})
                              .SetTarget(line)
                              .OnComplete([completed] { *completed = true; });
    }

    engine::World world;
};

TEST_F(FinishLineTest, IsRegisteredForContent) {
    // The lookup below is by name, so the level types have to be registered first.
    RegisterLevelTypes();
    const engine::Type* type = engine::TypeRegistry::Find("FinishLine");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsComponent());
}

// The body does not know the finish line; registering the level's types is what connects its death.
TEST_F(FinishLineTest, ABodysDeathStopsTheFinishAndIsNoLossOnceTheLineIsCrossed) {
    RegisterLevelTypes();
    ASSERT_TRUE(Player::OnDeath);
    StartedFinishLine();
    for (const bool crossed : {false, true}) {
        FinishLine::Finished = crossed;
        LogCapture log;  // the "Stop" trace line
        EXPECT_EQ(Player::OnDeath(), crossed) << "crossed " << crossed;
        EXPECT_TRUE(FinishLine::IsStopRequested());
        EXPECT_EQ(log.Count(LogLevel::Error, "Stop"), 1u);
        world.Frame(kFrame);
        EXPECT_FALSE(FinishLine::IsStopRequested()) << "the line consumes the stop in its frame";
    }
}

TEST_F(FinishLineTest, FirstFrameOfEachFinishLineClearsFinished) {
    FinishLine::Finished = true;  // the previous level was won
    world.Frame(kFrame);
    EXPECT_TRUE(FinishLine::Finished) << "a level without a finish line keeps the previous value";

    GameObject::Create("Finish")->AddComponent<FinishLine>();
    EXPECT_TRUE(FinishLine::Finished) << "cleared at the first frame, not at creation";
    world.Frame(kFrame);
    EXPECT_FALSE(FinishLine::Finished);

    FinishLine::Finished = true;  // the finish contact
    world.Frame(kFrame);
    EXPECT_TRUE(FinishLine::Finished) << "only the first frame clears it";
}

TEST_F(FinishLineTest, StopLogsATraceLineOnEveryCallAndMakesOneRequest) {
    FinishLine* line = StartedFinishLine();
    LogCapture log;
    FinishLine::Stop();
    FinishLine::Stop();
    EXPECT_EQ(log.Count(LogLevel::Error, "Stop"), 2u);
    // Two entries in all, both counted above, so Stop logs nothing besides its trace lines.
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(FinishLine::IsStopRequested());

    world.Frame(kFrame);
    EXPECT_FALSE(FinishLine::IsStopRequested());

    // The two calls were one request: a rush started after it was consumed plays on.
    bool completed = false;
    // If the second Stop had been queued as a request of its own, the next frame would kill this
    // tween.
    StartRush(line, &completed);
    world.Frame(kFrame);
    EXPECT_TRUE(line->rushTween.IsActive());
}

TEST_F(FinishLineTest, ConsumedStopKillsTheRushAndStopsTheSequence) {
    FinishLine* line = StartedFinishLine();
    FinishLine::Finished = true;  // reached the finish; the body dies during the rush
    bool rushCompleted = false;
    StartRush(line, &rushCompleted);
    int resumes = 0;
    line->finishSequence = line->StartSequence(Forever(&resumes));
    bool otherCompleted = false;  // e.g. the camera's turn, which a stop leaves alone
    // It has the same target as the rush, so a stop that killed tweens by target would end this
    // one too. Its 0.1 s is 6 frames, so it is still active after the two frames run before the
    // check.
    const engine::Tween other = engine::Tweens::Value(0.0f, 1.0f, 0.1f, [](float) {})
                                    .SetTarget(line)
                                    .OnComplete([&otherCompleted] { otherCompleted = true; });
    world.Frame(kFrame);
    ASSERT_EQ(resumes, 1);

    FinishLine::Stop();
    world.Frame(kFrame);
    EXPECT_FALSE(FinishLine::IsStopRequested());
    EXPECT_FALSE(line->rushTween.IsActive());
    EXPECT_FALSE(world.GetCoroutines().IsRunning(line->finishSequence));
    EXPECT_EQ(resumes, 1) << "stopped in the frame update, before sequences resume";
    EXPECT_TRUE(FinishLine::Finished) << "a death after the finish still counts as a won run";
    EXPECT_TRUE(other.IsActive());

    // 300 frames are 5 s, well past the 3.5 s rush, so a rush that was only paused or detached
    // would have completed by now.
    for (int i = 0; i < 300; ++i) world.Frame(kFrame);
    EXPECT_FALSE(rushCompleted) << "killed without completing";
    EXPECT_TRUE(otherCompleted);
    EXPECT_EQ(resumes, 1);
}

TEST_F(FinishLineTest, StopBeforeTheFinishOnlyClearsTheRequest) {
    FinishLine* line = StartedFinishLine();
    LogCapture log;
    FinishLine::Stop();
    world.Frame(kFrame);
    EXPECT_FALSE(FinishLine::IsStopRequested());
    EXPECT_FALSE(FinishLine::Finished);
    EXPECT_FALSE(line->rushTween.IsActive());
    EXPECT_FALSE(line->finishSequence);
    EXPECT_EQ(log.Entries().size(), 1u) << "nothing but the trace line";

    // A finish reached afterwards is not stopped by that old request.
    bool completed = false;
    StartRush(line, &completed);
    // The rush needs 210 frames; ten more leave room for rounding in the summed frame times.
    for (int i = 0; i < 220; ++i) world.Frame(kFrame);
    EXPECT_TRUE(completed);
}

}  // namespace
