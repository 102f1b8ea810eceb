/*
 * Steps a whole `World` one sixtieth of a second at a time and checks what tweens show at known
 * frames: their values, loops, ends and kills, and how they react to destroyed targets, paused
 * time and waiting coroutines. Tests mostly make their tweens between frames, run a number of
 * frames, then read the variables the setters and callbacks wrote. A few make them in a
 * component's `Update` or in a callback, where the moment of creation is the point. The fixture
 * builds a new world for each test. Frame numbers count from 0, so work done in the thirtieth
 * frame is recorded as 29.
 */
#include <gtest/gtest.h>

#include "engine/core/Coroutine.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Quaternion;
using engine::Transform;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Seconds a tween has advanced after n headless frames: the world hands it float deltas.
double After(int frames) { return frames * static_cast<double>(static_cast<float>(kFrame)); }

// Takes progress from 0 to 1; halfway gives 1 - 0.5 * 0.5 = 0.75. The tests pass seconds straight
// in, which works because the tweens they check with it last exactly one second.
float OutQuad(double t) { return static_cast<float>(1 - (1 - t) * (1 - t)); }

struct TweenTest : ::testing::Test {
    World world;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    Transform* MakeTransform(const char* name = "mover") { return GameObject::Create(name)->GetTransform(); }
};

TEST_F(TweenTest, FloatProgressFollowsOutQuadAndEndsExactlyInTheSameUpdate) {
    float value = -1;
    int steps = 0, completions = 0;
    // No ease is set, so the expected curve below is also a check of the default one.
    Tween tween = Tweens::Value(2.0f, 10.0f, 1.0f, [&](float v) {
        value = v;
        ++steps;
    }).OnComplete([&] { ++completions; });

    for (int frame : {1, 15, 30, 59}) {
        // The setter runs once per frame, so `steps` equals the frames played so far and the
        // difference is what remains: 1, 14, 15, then 29. At frame 30 the value is 2 + 8 * 0.75 =
        // 8.
        Frames(frame - steps);
        EXPECT_NEAR(value, 2 + 8 * OutQuad(After(frame)), 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.IsActive());

    Frames(1);  // 60 frames reach 1 s
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // Further frames must neither call the setter again nor repeat the completion, so `steps`
    // stays at the 60 frames the tween lasted.
    Frames(10);
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(completions, 1);
}

// Makes a tween in its first Update, as game code does.
struct Spawner : engine::Component {
    bool made = false;
    float value = -1;
    int steps = 0;
    void Update() override {
        // Without this guard every frame would start another tween, and `steps` would count the
        // setters of several at once.
        if (made) return;
        made = true;
        Tweens::Value(0.0f, 1.0f, 1.0f, [this](float v) {
            value = v;
            ++steps;
        });
    }
};

TEST_F(TweenTest, TweenMadeDuringAFrameFirstAdvancesInTheNextOne) {
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    Frames(1);  // made in Update; this frame's tween update leaves it alone
    EXPECT_EQ(spawner->steps, 0);
    Frames(1);
    EXPECT_EQ(spawner->steps, 1);
    // The value matches a single frame's delta, so the frame in which the tween was made is not
    // added to its first step.
    EXPECT_NEAR(spawner->value, OutQuad(After(1)), 1e-6f);
}

struct LoopCase {
    LoopType type;
    float delay;
    float at075, at175, final;  // values at 0.75 s, 1.75 s and after the end
};

TEST_F(TweenTest, LoopsAndDelay) {
    // Each tween runs linearly from 0 to 1 twice. At 1.75 s the second cycle is at 0.75: Restart
    // shows 0.75, Yoyo runs back to 0.25, and Incremental adds the first cycle's 1 to give 1.75.
    // The delayed one is 0.5 s behind, at 0.25, which also shows that the delay is not repeated
    // before the second cycle.
    const LoopCase cases[] = {
        {LoopType::Restart, 0, 0.75f, 0.75f, 1},
        {LoopType::Yoyo, 0, 0.75f, 0.25f, 0},
        {LoopType::Incremental, 0, 0.75f, 1.75f, 2},
        {LoopType::Restart, 0.5f, 0.25f, 0.25f, 1},
    };
    float values[4] = {};
    int completions[4] = {};
    for (int i = 0; i < 4; ++i)
        Tweens::Value(0.0f, 1.0f, 1.0f, [&values, i](float v) { values[i] = v; })
            .SetEase(Ease::Linear)
            .SetLoops(2, cases[i].type)
            .SetDelay(cases[i].delay)
            .OnComplete([&completions, i] { ++completions[i]; });

    // 45 frames are 0.75 s, 60 more make 1.75 s, and the last 120 go well past the longest case,
    // which ends at 2.5 s with its delay.
    Frames(45);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(values[i], cases[i].at075, 1e-4f) << "case " << i;
    Frames(60);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(values[i], cases[i].at175, 1e-4f) << "case " << i;
    Frames(120);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(values[i], cases[i].final) << "case " << i;
        EXPECT_EQ(completions[i], 1) << "case " << i;
    }
}

TEST_F(TweenTest, KillSkipsCompletionWhileKillCompleteJumpsToTheEnd) {
    float a = 0, b = 0;
    int completeA = 0, completeB = 0, killedA = 0, killedB = 0;
    Tween ta = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { a = v; })
                   .OnComplete([&] { ++completeA; })
                   .OnKill([&] { ++killedA; });
    Tween tb = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { b = v; })
                   .OnComplete([&] { ++completeB; })
                   .OnKill([&] { ++killedB; });
    Frames(10);

    // Both kills take effect inside the call, so the checks need no frame in between. The plain
    // one leaves the value where it stood, while the completing one sets the end value and runs
    // `OnComplete` as well as `OnKill`.
    ta.Kill();
    tb.Kill(true);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(completeA, 0);
    EXPECT_EQ(killedA, 1);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(completeB, 1);
    EXPECT_EQ(killedB, 1);

    const float frozen = a;
    ta.Kill(true);  // an ended tween stays ended
    Frames(100);
    EXPECT_EQ(a, frozen);
    // The three are `killedA`, `completeB` and `killedB`. A fourth would mean that the second kill
    // of `ta`, or the frames after it, had run a callback again.
    EXPECT_EQ(completeA + completeB + killedA + killedB, 3);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetReachesShortcutsAndTheSequencesHoldingThem) {
    Transform* t = MakeTransform();
    Transform* other = MakeTransform("other");
    Tweens::Move(t, {1, 0, 0}, 1.0f);
    // After five frames this sequence is still in its opening interval, so the scale inside it has
    // not begun to play. Its target must be found all the same.
    Tweens::Sequence().AppendInterval(0.5f).Append(Tweens::Scale(t, 2.0f, 1.0f));
    Tween untouched = Tweens::Move(other, {1, 0, 0}, 1.0f);
    Frames(5);

    EXPECT_TRUE(Tweens::IsTweening(t));
    // The two are the move and the sequence; the scale is counted through the sequence that holds
    // it, not once more by itself.
    EXPECT_EQ(Tweens::Kill(t), 2);
    EXPECT_FALSE(Tweens::IsTweening(t));
    EXPECT_TRUE(untouched.IsActive());

    Tweens::Kill(other, /*complete=*/true);
    EXPECT_EQ(other->GetPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    int laterSteps = 0, madeSteps = 0, madeInFrame = -1;
    // Declared before the first tween because that tween's callback captures it by reference, but
    // filled in afterwards, so that `later` comes second in the update.
    Tween later;
    Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] {
        later.Kill();
        madeInFrame = static_cast<int>(engine::Time::FrameCount());
        Tweens::Value(0.0f, 1.0f, 1.0f, [&](float) { ++madeSteps; });
    });
    // Updated after the first tween in the same pass, so it must notice the kill before stepping.
    later = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float) { ++laterSteps; });

    // The 0.5 s tween ends in the thirtieth frame, whose number is 29. `later` stepped in the 29
    // frames before and is killed ahead of its thirtieth step, while the tween made in the
    // callback waits for the next frame.
    Frames(30);
    EXPECT_EQ(madeInFrame, 29);
    EXPECT_EQ(laterSteps, 29);
    EXPECT_EQ(madeSteps, 0);
    Frames(1);
    EXPECT_EQ(laterSteps, 29);
    EXPECT_EQ(madeSteps, 1);
}

TEST_F(TweenTest, FreedTargetEndsItsTweensWithoutCallbacks) {
    GameObject* mover = GameObject::Create("mover");
    auto* group = GameObject::Create("panel")->AddComponent<engine::CanvasGroup>();
    int callbacks = 0;
    auto count = [&] { ++callbacks; };
    Tween move = Tweens::Move(mover->GetTransform(), {5, 0, 0}, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    Tween fade = Tweens::Fade(group, 0.0f, 1.0f).OnComplete(count).OnKill(count);
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::MoveLocal(mover->GetTransform(), {0, 5, 0}, 1.0f)).OnComplete(count);
    // A value tween aimed at a component through SetTarget is guarded the same way.
    Tween value = Tweens::Value(0.0f, 1.0f, 1.0f, [group](float v) { group->alpha = v; }).SetTarget(group);
    Frames(10);
    // All ten come from the move's `OnUpdate`, one per frame. The fade and the sequence only count
    // at their end, so nothing has ended so far.
    ASSERT_EQ(callbacks, 10);

    engine::Destroy(mover);
    engine::Destroy(group);  // the component alone; its object stays
    Frames(1);               // the tweens still step in this frame's update; the flush frees after it
    // The eleventh is one more `OnUpdate`, from the frame that still steps the tweens. A
    // completion or kill callback from any of them would push the count higher.
    EXPECT_EQ(callbacks, 11);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(value.IsActive());
    // Long enough for a surviving tween of 1 s to finish, so an `OnComplete` that was merely late
    // would show up here.
    Frames(100);
    EXPECT_EQ(callbacks, 11);
}

// A destroyed object ends exactly the tweens aimed at it, however they came to be aimed there: made
// on it, retargeted onto or away from it, nested in a sequence, or made in a record freed earlier.
TEST_F(TweenTest, DestroyingATargetEndsItsOwnTweensAndNoOthers) {
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    Transform* c = MakeTransform("c");
    auto* group = c->GetGameObject()->AddComponent<engine::CanvasGroup>();
    auto nothing = [](float) {};

    Tween onA = Tweens::Move(a, {1, 0, 0}, 1.0f);
    // The later `SetTarget` must replace the earlier one. If the tie to `a` stayed behind,
    // destroying `a` would end this tween and `movedOffA` too.
    Tween movedToB = Tweens::Value(0.0f, 1.0f, 1.0f, nothing).SetTarget(a).SetTarget(b);
    Tween movedOffA = Tweens::Value(0.0f, 1.0f, 1.0f, nothing).SetTarget(a).SetTarget(nullptr);
    auto seqOnA = Tweens::Sequence();
    // One child is aimed at `c`, which lives on, and one at `a`. Losing either target is enough to
    // end the whole sequence.
    seqOnA.Append(Tweens::Move(c, {0, 1, 0}, 1.0f)).Append(Tweens::Scale(a, 2.0f, 1.0f));
    // Freed, so the next tween is made in its record.
    Tweens::Move(b, {0, 0, 1}, 1.0f).Kill();
    Tween reusedOnB = Tweens::Move(b, {0, 0, 2}, 1.0f);
    Tween onC = Tweens::Move(c, {2, 0, 0}, 1.0f);
    Tween fadeC = Tweens::Fade(group, 0.0f, 1.0f);
    Frames(2);

    engine::Destroy(a->GetGameObject());
    Frames(1);
    EXPECT_FALSE(onA.IsActive());
    EXPECT_FALSE(seqOnA.IsActive()) << "a sequence ends with any tween inside it";
    for (Tween* alive : {&movedToB, &movedOffA, &reusedOnB, &onC, &fadeC}) EXPECT_TRUE(alive->IsActive());

    engine::Destroy(group);  // the component alone: the object's own tweens go on
    Frames(1);
    EXPECT_FALSE(fadeC.IsActive());
    EXPECT_TRUE(onC.IsActive());

    engine::Destroy(b->GetGameObject());
    Frames(1);
    EXPECT_FALSE(movedToB.IsActive());
    EXPECT_FALSE(reusedOnB.IsActive());
    EXPECT_TRUE(movedOffA.IsActive());
    EXPECT_TRUE(onC.IsActive());
    // The two left are `movedOffA`, which has no target, and `onC`. Five frames have run in all,
    // so none of the one-second tweens can have ended by playing out.
    EXPECT_EQ(Tweens::ActiveCount(), 2u);
}

TEST_F(TweenTest, JumpPeaksMidHopAndLandsExactly) {
    Transform* one = MakeTransform("one");
    Transform* two = MakeTransform("two");
    const Vector3 end{4, 1, 0};
    Tweens::Jump(one, end, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    Tweens::Jump(two, end, 2.0f, 2, 1.0f).SetEase(Ease::Linear);

    Frames(15);  // a quarter: the top of the first of two hops
    // Height is the straight line from start to end plus the hop. At a quarter the line is at (1,
    // 0.25) and the first of two hops, a half second long, is at its top of 2.
    EXPECT_VEC_NEAR(two->GetPosition(), Vector3(1, 0.25f + 2, 0), 1e-3f);
    Frames(15);  // the half: the top of the single hop, between hops for two
    EXPECT_VEC_NEAR(one->GetPosition(), Vector3(2, 0.5f + 2, 0), 1e-3f);
    EXPECT_VEC_NEAR(two->GetPosition(), Vector3(2, 0.5f, 0), 1e-3f);
    Frames(30);
    EXPECT_EQ(one->GetPosition(), end);
    EXPECT_EQ(two->GetPosition(), end);
}

TEST_F(TweenTest, RotateBeyond360TurnsFullyWhileFastTakesTheShortWay) {
    Transform* beyond = MakeTransform("beyond");
    Transform* fast = MakeTransform("fast");
    // A full turn ends on the rotation it began with, so the end alone cannot tell the modes
    // apart. The checks at 90 and 180 degrees on the way do, while the default mode has no way to
    // go and stays at identity.
    Tweens::Rotate(beyond, {0, 360, 0}, 1.0f, engine::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Tweens::Rotate(fast, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);

    Frames(15);
    EXPECT_SAME_ROTATION(beyond->GetRotation(), Quaternion::Euler(0, 90, 0), 0.1f);
    Frames(15);
    EXPECT_SAME_ROTATION(beyond->GetRotation(), Quaternion::Euler(0, 180, 0), 0.1f);
    EXPECT_SAME_ROTATION(fast->GetRotation(), Quaternion::Identity(), 0.1f);
    Frames(30);
    EXPECT_SAME_ROTATION(beyond->GetRotation(), Quaternion::Identity(), 0.01f);
}

TEST_F(TweenTest, UnscaledTweensPlayWhileTimeIsPaused) {
    float scaled = 0, unscaled = 2;
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
    // Through a getter and setter, as a UI fill amount would be: the start is read when it starts.
    Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetUpdate(true);
    // Changed after the tween was made but before its first frame. Started from 0, it reaches 0.75
    // after 30 frames; had the start been read at creation, it would go from 2 to 1.25 instead.
    unscaled = 0;
    engine::Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, OutQuad(After(30)), 1e-5f);
    Frames(30);
    EXPECT_EQ(unscaled, 1.0f);
    // The time scale is set through a static function, not on this fixture's world, so it is put
    // back for whatever runs next.
    engine::Time::SetTimeScale(1);
}

struct Waiter : engine::Component {
    int resumedFrame = -1;
    // The handle is taken by value, so the coroutine keeps its own copy while suspended and does
    // not depend on the caller's variable.
    engine::Coroutine Wait(Tween tween) {
        co_await tween.WaitForCompletion();
        resumedFrame = static_cast<int>(engine::Time::FrameCount());
    }
};

TEST_F(TweenTest, WaitForCompletionResumesOnceTheTweenIsDoneOrKilled) {
    auto* finishing = GameObject::Create("a")->AddComponent<Waiter>();
    auto* killed = GameObject::Create("b")->AddComponent<Waiter>();
    int completedFrame = -1;
    Tween done = Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] {
        completedFrame = static_cast<int>(engine::Time::FrameCount());
    });
    // Loops without end, so nothing but the kill below can wake its waiter.
    Tween endless = Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).SetLoops(-1);
    finishing->StartSequence(finishing->Wait(done));
    killed->StartSequence(killed->Wait(endless));

    Frames(29);
    EXPECT_EQ(finishing->resumedFrame, -1);
    Frames(1);
    EXPECT_EQ(completedFrame, 29);
    EXPECT_EQ(finishing->resumedFrame, 29);  // the timed-sequence phase of the same frame

    endless.Kill();
    // The kill does not resume the coroutine on the spot. The waiter runs in the next frame,
    // number 30.
    EXPECT_EQ(killed->resumedFrame, -1);
    Frames(1);
    EXPECT_EQ(killed->resumedFrame, 30);
}

}  // namespace
