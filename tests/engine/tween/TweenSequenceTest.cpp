#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/tween/Tweens.h"

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct TweenSequenceTest : ::testing::Test {
    World world;
    int frame = 0;
    /// Runs frames until `seconds` of play (a whole number of 1/60 s frames) have passed.
    void RunTo(double seconds) {
        for (int target = static_cast<int>(seconds * 60 + 0.5); frame < target; ++frame) world.Frame(kFrame);
    }
};

// The patrol of a moving obstacle: wait, go, wait, come back, forever.
TEST_F(TweenSequenceTest, PatrolCyclesEveryFourAndAHalfSeconds) {
    engine::Transform* t = GameObject::Create("patrol")->GetTransform();
    const Vector3 start{0, 0, 0}, end{5, 0, 0};
    auto seq = Tweens::Sequence();
    seq.AppendInterval(1)
        .Append(Tweens::MoveLocal(t, end, 1.25f).SetEase(Ease::Linear))
        .AppendInterval(1)
        .Append(Tweens::MoveLocal(t, start, 1.25f).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Restart);
    EXPECT_EQ(Tweens::ActiveCount(), 1u);  // the moves play only through the sequence

    struct Sample {
        double at;
        float x;
    };
    const Sample samples[] = {
        {0.9, 0},                        // still waiting at the start
        {1.6, 5 * 0.6f / 1.25f},         // on the way out
        {2.25, 5}, {2.8, 5}, {3.25, 5},  // waiting at the end
        {3.9, 5 * (1 - 0.65f / 1.25f)},  // on the way back
        {4.5, 0},                        // back at the start: the next cycle begins
        {5.4, 0},
        {6.1, 5 * 0.6f / 1.25f},         // out again, as in the first cycle
        {9.0, 0},
    };
    for (const Sample& s : samples) {
        RunTo(s.at);
        EXPECT_NEAR(t->GetLocalPosition().x, s.x, 1e-4f) << "at " << s.at << " s";
    }
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(TweenSequenceTest, PlacementAppendJoinInsertPrependAndCallbacks) {
    float a = 0, b = 0, c = 0;
    std::vector<std::string> events;
    auto linear = [](float* out, float duration) {
        return Tweens::Value(0.0f, 1.0f, duration, [out](float v) { *out = v; }).SetEase(Ease::Linear);
    };
    auto seq = Tweens::Sequence();
    seq.Append(linear(&a, 1))                                 // 0 → 1
        .Join(linear(&b, 0.5f))                               // 0 → 0.5
        .AppendInterval(0.5f)                                 // timeline ends at 1.5
        .AppendCallback([&] { events.push_back("callback"); })
        .Insert(0.25f, linear(&c, 0.25f))                     // 0.25 → 0.5
        .PrependInterval(1)                                   // everything one second later
        .OnComplete([&] { events.push_back("complete"); });

    RunTo(1.2);
    EXPECT_NEAR(a, 0.2f, 1e-4f);
    EXPECT_NEAR(b, 0.4f, 1e-4f);
    EXPECT_EQ(c, 0.0f);
    RunTo(1.4);
    EXPECT_NEAR(c, 0.6f, 1e-4f);
    RunTo(2.4);
    EXPECT_EQ(a, 1.0f);
    EXPECT_TRUE(events.empty());
    RunTo(2.5);
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "complete"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, EaseWarpsTheWholeTimelineAndYoyoPlaysItBack) {
    float v = 0;
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear))
        .SetEase(Ease::InQuad)
        .SetLoops(2, LoopType::Yoyo);
    RunTo(0.5);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
    RunTo(1.25);  // backwards: a quarter of the way back is 0.75 of the timeline, eased
    EXPECT_NEAR(v, 0.5625f, 1e-4f);
    RunTo(2);
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, NestedTweensBelongToTheSequence) {
    engine::LogCapture log;
    float v = 0;
    Tween inner = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; });
    auto seq = Tweens::Sequence();
    seq.Append(inner);
    inner.Kill();  // refused: only the sequence ends it
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "kill the sequence instead"));
    EXPECT_TRUE(inner.IsActive());

    RunTo(0.5);
    seq.Append(Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {}));  // refused: already playing
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "already started playing"));
    EXPECT_EQ(Tweens::ActiveCount(), 2u);  // the refused tween plays on its own

    seq.Kill(true);
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(inner.IsActive());
}

}  // namespace
