/*
 * Drives coroutines by stepping a World by hand and compares the order and frame number of what
 * they did. StartSequence runs a body at once up to its first wait, and each later World::Frame
 * resumes the sequences whose wait is over. Most bodies log through Mark into one list, while
 * endless ones bump a counter owned by the test, which stays readable after the component is gone.
 * The remaining tests cover stopping, refusal to start, and the memory pool that holds coroutine
 * frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Coroutine.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using engine::Coroutine;
using engine::GameObject;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs sequences and records in which frame each step resumed.
struct Runner : engine::Component {
    std::vector<std::string> steps;

    // The count is still 0 both before the first World::Frame call and during it, so a step run by
    // StartSequence and one resumed in the first frame carry the same stamp, as in begin@0 and
    // next@0.
    void Mark(const std::string& what) { steps.push_back(what + "@" + std::to_string(engine::Time::FrameCount())); }

    Coroutine Frames() {
        Mark("begin");
        co_await engine::NextFrame();
        Mark("next");
        co_await engine::NextFrame();
        Mark("after");
    }
    Coroutine Seconds(float s) {
        co_await engine::WaitSeconds(s);
        Mark("seconds");
    }
    Coroutine Realtime(float s) {
        co_await engine::WaitRealSeconds(s);
        Mark("realtime");
    }
    Coroutine Until(const bool* flag) {
        // The lambda copies the pointer, not the bool, so it sees later changes. The flag must
        // outlive the sequence.
        co_await engine::WaitUntil([flag] { return *flag; });
        Mark("until");
    }
    Coroutine EndOfFrame() {
        co_await engine::WaitEndOfFrame();
        Mark("end");
    }
    Coroutine Child() {
        co_await engine::NextFrame();
        Mark("child");
    }
    Coroutine Parent() {
        Mark("parent");
        co_await Child();
        Mark("parent-after");
    }
    Coroutine Forever(int* counter) {
        for (;;) {
            // Counts once on start and once per resume, so n frames after the start the counter
            // stands at n + 1.
            ++*counter;
            co_await engine::NextFrame();
        }
    }
    // A frame too large for the kept pool's slots.
    Coroutine Large(int* counter) {
        // The array is used again after the wait, so it has to live in the coroutine frame, which
        // thereby exceeds one slot. Being volatile, its accesses can't be optimised away.
        volatile unsigned char big[Coroutine::promise_type::FRAME_SLOT_SIZE] = {};
        co_await engine::NextFrame();
        big[0] = 1;
        *counter += big[0];
    }
    Coroutine StopsItself() {
        Mark("self");
        // Called from inside the running body, which still goes on to the wait below. It must not
        // be resumed from there.
        StopAllSequences();
        co_await engine::NextFrame();
        Mark("never");
    }
};

// Counts how often it is rendered relative to end-of-frame resumes.
struct RenderProbe : engine::WorldSubsystem {
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    // Points at the runner's list so that renders and resumes appear in one order. Must be set
    // before the first frame, as Render doesn't check it.
    std::vector<std::string>* steps = nullptr;
    void Render() override { steps->push_back("render@" + std::to_string(engine::Time::FrameCount())); }
};

struct CoroutineTest : ::testing::Test {
    // Declared before runner because members are initialised in this order, and the runner's
    // object needs a world to be created in.
    World world;
    Runner* runner = GameObject::Create("runner")->AddComponent<Runner>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
};

TEST_F(CoroutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrame) {
    runner->StartSequence(runner->Frames());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@0"}));
    Frames(3);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@0", "next@0", "after@1"}));
    EXPECT_EQ(world.GetCoroutines().RunningCount(), 0u);
}

TEST_F(CoroutineTest, TimeWaitsFollowGameAndUnscaledTime) {
    engine::Time::SetTimeScale(0.5f);
    // 0.09 s falls between two frames on both clocks, 5/60 and 6/60 in real time, 10/120 and
    // 11/120 in game time, so rounding can't move the result by a frame.
    runner->StartSequence(runner->Seconds(0.09f));
    runner->StartSequence(runner->Realtime(0.09f));
    Frames(13);
    // The scale is static state, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1);
    // Frame k (0-based) is at (k + 1)/60 s of real time and half that of game time: 0.09 s is
    // reached in frame 5 in real time and in frame 10 in game time.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"realtime@5", "seconds@10"}));
}

TEST_F(CoroutineTest, ConditionWaitIsCheckedOncePerFrame) {
    bool flag = false;
    runner->StartSequence(runner->Until(&flag));
    Frames(3);
    EXPECT_TRUE(runner->steps.empty());
    flag = true;
    // The fourth frame, which has number 3.
    Frames(1);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"until@3"}));
}

TEST_F(CoroutineTest, EndOfFrameResumesAfterRendering) {
    RenderProbe probe;
    probe.steps = &runner->steps;
    world.AddSubsystem(&probe);
    runner->StartSequence(runner->EndOfFrame());
    Frames(2);
    // The probe is a local and the world outlives it, so it has to be taken out before the test
    // returns.
    world.RemoveSubsystem(&probe);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"render@0", "end@0", "render@1"}));
}

TEST_F(CoroutineTest, AwaitingASequenceResumesWhenItEnds) {
    runner->StartSequence(runner->Parent());
    Frames(3);
    // Child starts within the parent's first step, so its wait ends in frame 0. The parent goes on
    // one frame after the child has ended, not in the same one.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent@0", "child@0", "parent-after@1"}));
}

TEST_F(CoroutineTest, StopOneOrAll) {
    int a = 0, b = 0;
    engine::CoroutineHandle ha = runner->StartSequence(runner->Forever(&a));
    runner->StartSequence(runner->Forever(&b));
    Frames(2);
    runner->StopSequence(ha);
    Frames(2);
    // One count at the start plus two frames for a, and one plus four for b, which the stop of ha
    // leaves running.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(world.GetCoroutines().IsRunning(ha));
    runner->StopAllSequences();
    Frames(2);
    EXPECT_EQ(b, 5);
    runner->StartSequence(runner->StopsItself());
    Frames(2);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"self@6"}));
}

TEST_F(CoroutineTest, DeactivatingTheObjectStopsButDisablingTheComponentDoesNot) {
    int counter = 0;
    runner->StartSequence(runner->Forever(&counter));
    runner->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(counter, 3);
    runner->GetGameObject()->SetActive(false);
    // Activating again doesn't bring the stopped sequence back.
    runner->GetGameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(world.GetCoroutines().RunningCount(), 0u);
}

TEST_F(CoroutineTest, NeverResumesIntoADestroyedObject) {
    int counter = 0;
    runner->StartSequence(runner->Forever(&counter));
    engine::Destroy(runner->GetGameObject());
    Frames(3);  // the counter lives outside the freed object, so a stray resume would show here
    EXPECT_EQ(counter, 2) << "resumed once in the destroying frame, before the destroy phase, then never";
    EXPECT_EQ(world.GetCoroutines().RunningCount(), 0u);
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    engine::LogCapture log;
    runner->GetGameObject()->SetActive(false);
    int counter = 0;
    EXPECT_FALSE(runner->StartSequence(runner->Forever(&counter)));
    // The call to Forever creates the coroutine before StartSequence can refuse it, so a count of
    // 0 also shows that creating one runs none of its body.
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is inactive"));
}

TEST_F(CoroutineTest, SequencesPastTheKeptFramePoolAndLargerThanItsSlotsRunAsUsual) {
    using Pool = Coroutine::promise_type;
    // The pool is static and shared by all worlds, so the exact counts below hold only if it
    // starts empty.
    ASSERT_EQ(Pool::PooledFrames(), 0u) << "no sequence left over from an earlier world";
    int counter = 0;
    std::vector<engine::CoroutineHandle> handles;
    for (size_t i = 0; i < Pool::FRAME_SLOTS + 4; ++i) handles.push_back(runner->StartSequence(runner->Forever(&counter)));
    EXPECT_EQ(Pool::PooledFrames(), Pool::FRAME_SLOTS) << "the pool is full and the rest came from the heap";
    int large = 0;
    runner->StartSequence(runner->Large(&large));
    Frames(2);
    // Each sequence counted once at its start and once in each of the two frames. The large one
    // has its own counter.
    EXPECT_EQ(counter, static_cast<int>(3 * handles.size())) << "every sequence resumed each frame";
    EXPECT_EQ(large, 1);
    // The first six handles were started while slots were free, so stopping them gives back pooled
    // frames and not heap ones.
    for (size_t i = 0; i < 6; ++i) runner->StopSequence(handles[i]);
    EXPECT_EQ(Pool::PooledFrames(), Pool::FRAME_SLOTS - 6) << "stopped pooled frames return their slots";
    runner->StopAllSequences();
    EXPECT_EQ(Pool::PooledFrames(), 0u);
    runner->StartSequence(runner->Frames());  // a freed slot serves again
    Frames(2);
    // Two frames have passed before this start, giving begin@2, next@2 and after@3.
    EXPECT_EQ(runner->steps.back(), "after@3");
    EXPECT_EQ(Pool::PooledFrames(), 0u);
}

}  // namespace
