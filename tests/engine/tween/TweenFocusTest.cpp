#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Quaternion;
using engine::RotateMode;
using engine::Transform;
using engine::Tween;
using engine::Tweens;
using engine::TweenSequence;
using engine::Vector3;
using engine::World;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kFar{0, 0, 1000};

struct TweenFocusTest : ::testing::Test {
    World world;

    Transform* Place(const char* name, Vector3 at) {
        Transform* t = GameObject::Create(name)->GetTransform();
        t->SetPosition(at);
        return t;
    }
    /// A gem's spin: one turn in a sequence looped forever, as the level's props make it.
    static TweenSequence Spin(Transform* t, Ease ease = Ease::InOutSine) {
        TweenSequence s = Tweens::Sequence();
        s.Append(Tweens::RotateLocal(t, {0, 360, 0}, 1.3f, RotateMode::FastBeyond360).SetEase(ease))
            .SetLoops(-1, LoopType::Restart)
            .SetEase(ease)
            .SetTarget(t);
        return s;
    }
    engine::TweenManager& Manager() { return *engine::TweenManager::Current(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    static void ExpectSame(const Quaternion& a, const Quaternion& b) {
        // Bit for bit: a run's transform hash reads these.
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
        EXPECT_EQ(a.w, b.w);
    }
};

// A far spin holds still while it rests, and lands exactly where a spin played every frame stands,
// whether it wakes by coming into the focus or by Settle, across many loops.
TEST_F(TweenFocusTest, RestingSpinWakesOnTheValueOfOnePlayedEveryFrame) {
    Transform* near = Place("near", {0, 0, 0});
    Transform* far = Place("far", kFar);
    Spin(near);
    Spin(far);
    Manager().SetFocus({0, 0, 0}, 50);
    Frames(3);  // the spins begin (a tween that has not begun never rests)
    ASSERT_EQ(Manager().RestingCount(), 1u);
    const Quaternion held = far->GetLocalRotation();
    Frames(200);
    ExpectSame(far->GetLocalRotation(), held);
    EXPECT_NE(near->GetLocalRotation().y, held.y);

    Manager().Settle();
    ExpectSame(far->GetLocalRotation(), near->GetLocalRotation());

    Frames(317);  // rests again, then the focus reaches it and the near one rests instead
    Manager().SetFocus(kFar, 50);
    Frames(1);
    EXPECT_EQ(Manager().RestingCount(), 1u);
    Manager().ClearFocus();
    ExpectSame(far->GetLocalRotation(), near->GetLocalRotation());
    Frames(1);
    EXPECT_EQ(Manager().RestingCount(), 0u);
}

// Whatever could be seen skipping a step keeps playing, far or not.
TEST_F(TweenFocusTest, TweensWithCallbacksOrAnEndNeverRest) {
    struct Case {
        const char* what;
        std::function<void(Transform*, int& calls)> make;
    };
    const Case cases[] = {
        {"a finite loop count (its finish must come on time)",
         [](Transform* t, int&) { Spin(t).SetLoops(40, LoopType::Restart); }},
        {"an OnUpdate on the sequence",
         [](Transform* t, int& calls) { Spin(t).OnUpdate([&calls] { ++calls; }); }},
        {"a callback on the timeline",
         [](Transform* t, int& calls) {
             TweenSequence s = Tweens::Sequence();
             s.Append(Tweens::RotateLocal(t, {0, 360, 0}, 1, RotateMode::FastBeyond360))
                 .AppendCallback([&calls] { ++calls; })
                 .SetLoops(-1)
                 .SetTarget(t);
         }},
        {"a nested tween's OnComplete (it runs every cycle)",
         [](Transform* t, int& calls) {
             TweenSequence s = Tweens::Sequence();
             s.Append(Tweens::RotateLocal(t, {0, 360, 0}, 0.25f, RotateMode::FastBeyond360).OnComplete([&calls] {
                  ++calls;
              }))
                 .SetLoops(-1)
                 .SetTarget(t);
         }},
        {"a caller's setter",
         [](Transform* t, int& calls) {
             Tweens::To([] { return 0.0f; }, [&calls](float) { ++calls; }, 1.0f, 0.5f)
                 .SetLoops(-1)
                 .SetTarget(t);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tweens::KillAll();
        Transform* t = Place("far", kFar);
        int calls = 0;
        c.make(t, calls);
        Manager().SetFocus({0, 0, 0}, 50);
        const Quaternion before = t->GetLocalRotation();
        Frames(40);
        EXPECT_EQ(Manager().RestingCount(), 0u);
        const bool moved = !(t->GetLocalRotation() == before);
        EXPECT_TRUE(moved || calls > 0);
    }
}

// A resting tween is not looked at again while nothing can have brought it within reach; whatever
// does (the focus coming nearer, its object carried in, a wider reach, a change made through its
// handle), it plays again on the very update a look at every tween would have made it play.
TEST_F(TweenFocusTest, ARestingSpinPlaysAgainOnTheUpdateItComesWithinReachHoweverItComes) {
    constexpr float kRadius = 50;
    struct Case {
        const char* what;
        // Before update `frame`: sets the focus and moves what it moves; says whether the spin may rest.
        std::function<bool(int frame, Transform& holder, Tween& spin, float& radius, Vector3& centre)> before;
    };
    const Case cases[] = {
        {"the focus creeping towards it",
         [](int frame, Transform&, Tween&, float&, Vector3& centre) {
             centre = {0, 0, 7.0f * frame};
             return true;
         }},
        {"carried in by its parent, the focus still",
         [](int frame, Transform& holder, Tween&, float&, Vector3&) {
             holder.SetPosition({0, 0, -7.0f * frame});
             return true;
         }},
        {"the reach widening", [](int frame, Transform&, Tween&, float& radius, Vector3&) {
             radius = kRadius + 7.0f * frame;
             return true;
         }},
        {"given an end through its handle while far",
         [](int frame, Transform&, Tween& spin, float&, Vector3&) {
             if (frame == 30) spin.SetLoops(400, LoopType::Restart);
             return frame < 30;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tweens::KillAll();
        Transform* holder = Place("holder", {});
        Transform* far = Place("far", kFar);
        far->SetParent(holder);
        Tween spin = Spin(far);
        Vector3 centre;
        float radius = kRadius;
        Manager().SetFocus(centre, radius);
        Frames(3);  // begun, and resting
        ASSERT_EQ(Manager().RestingCount(), 1u);
        bool woke = false;
        for (int frame = 1; frame <= 160; ++frame) {
            const bool mayRest = c.before(frame, *holder, spin, radius, centre);
            Manager().SetFocus(centre, radius);
            const bool outside = (far->GetPosition() - centre).SqrMagnitude() > radius * radius;
            Frames(1);
            ASSERT_EQ(Manager().RestingCount(), mayRest && outside ? 1u : 0u) << "update " << frame;
            woke = woke || !(mayRest && outside);
        }
        EXPECT_TRUE(woke) << "the case brings the spin within reach";
        world.Destroy(holder->GetGameObject());
        world.FlushDestroyed();
    }
}

// Completing an endless tween ends the cycle in progress; resting must not leave it a cycle behind.
TEST_F(TweenFocusTest, CompletingARestingSpinEndsTheCycleItIsIn) {
    Transform* near = Place("near", {0, 0, 0});
    Transform* far = Place("far", kFar);
    Tween a = Spin(near, Ease::Linear);
    Tween b = Spin(far, Ease::Linear);
    Manager().SetFocus({0, 0, 0}, 50);
    Frames(250);
    ASSERT_EQ(Manager().RestingCount(), 1u);
    a.Complete();
    b.Complete();
    ExpectSame(far->GetLocalRotation(), near->GetLocalRotation());
    EXPECT_FALSE(b.IsActive());
}

}  // namespace
