/*
 * Builds animation clips in memory and checks what they give when sampled. A clip gets its curves
 * as plain rows of numbers, Prepare checks them and drops the faulty ones, and Evaluate then
 * samples the rest by index over a time of 0..1. Most tests go through the two helpers below, one
 * that makes a prepared clip and one that reads a single value from it.
 */
#include "engine/animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::CurveInterpolation;

namespace {

// Each key row is a time followed by its values. Prepare has to run before sampling, and the name
// given to it is the one its log lines carry, which the test of faulty curves looks for.
AnimationClip ClipOf(std::vector<AnimationCurve> curves) {
    AnimationClip clip;
    clip.curves = std::move(curves);
    clip.Prepare("Animations/Test");
    return clip;
}

// The buffer has room for three floats because a vector curve writes all its axes. A single-axis
// curve writes to slot 0 whatever its axis, so this reads localScale.z as well.
float At(const AnimationClip& clip, float t, size_t curve = 0) {
    float value[3] = {};
    clip.Evaluate(curve, t, value);
    return value[0];
}

struct SampleCase {
    CurveInterpolation interpolation;
    float t;
    float expected;
};

TEST(AnimationClipTest, SamplesAtKeysAndBetweenThemLinearOrSmooth) {
    // Not closed (it ends at 40), so the smooth curve is flat at both ends and has the Catmull-Rom
    // slope (40 - 0) / (1 - 0) at its middle key.
    const std::vector<std::vector<float>> keys = {{0, 0}, {0.5f, 10}, {1, 40}};
    // Times outside the keys hold the nearest end value: -0.5 gives 0 and 1.5 gives 40. For the
    // smooth curve, 0.25 gives (0 + 10) / 2 + 0.5 × (0 − 40) / 8 = 2.5, and 0.75 gives 25 + 2.5 =
    // 27.5.
    const SampleCase cases[] = {
        {CurveInterpolation::Linear, 0, 0},         {CurveInterpolation::Linear, 0.25f, 5},
        {CurveInterpolation::Linear, 0.5f, 10},     {CurveInterpolation::Linear, 0.75f, 25},
        {CurveInterpolation::Linear, 1, 40},        {CurveInterpolation::Linear, -0.5f, 0},
        {CurveInterpolation::Linear, 1.5f, 40},     {CurveInterpolation::Smooth, 0, 0},
        {CurveInterpolation::Smooth, 0.5f, 10},     {CurveInterpolation::Smooth, 1, 40},
        // Hermite at s = 0.5 over a span of 0.5: (a + b) / 2 + span × (ma − mb) / 8.
        {CurveInterpolation::Smooth, 0.25f, 2.5f},  {CurveInterpolation::Smooth, 0.75f, 27.5f},
    };
    for (const SampleCase& c : cases) {
        const AnimationClip clip = ClipOf({{"Leg", "localRotation.x", c.interpolation, keys}});
        EXPECT_NEAR(At(clip, c.t), c.expected, 1e-4f)
            << (c.interpolation == CurveInterpolation::Linear ? "linear" : "smooth") << " at t = " << c.t;
    }
}

TEST(AnimationClipTest, AClosedSmoothCurveKeepsItsSlopeAcrossTheWrap) {
    const AnimationClip clip =
        ClipOf({{"Leg", "localRotation.x", CurveInterpolation::Smooth,
                 {{0, 0}, {0.25f, 10}, {0.5f, 0}, {0.75f, -10}, {1, 0}}}});
    // Slope (10 − (−10)) / 0.5 = 40 at both ends: leaving 0 and arriving at 1 at the same rate.
    const float start = At(clip, 0.001f) - At(clip, 0);
    // A step of 0.001 at slope 40 changes the value by 0.04; ends held flat, as on a curve that is
    // not closed, would give almost nothing.
    const float end = At(clip, 1) - At(clip, 0.999f);
    EXPECT_NEAR(start, 0.04f, 0.001f);
    EXPECT_NEAR(start, end, 1e-5f);
}

TEST(AnimationClipTest, AVectorCurveWritesAllThreeAxesAndAnAxisCurveOne) {
    const AnimationClip clip =
        ClipOf({{"Arm", "localPosition", CurveInterpolation::Linear, {{0, 0, 1, 2}, {1, 4, 3, 2}}},
                {"Arm", "localScale.z", CurveInterpolation::Linear, {{0, 1}, {1, 3}}}});
    ASSERT_EQ(clip.GetCurveCount(), 2u);
    float v[3] = {};
    clip.Evaluate(0, 0.5f, v);
    EXPECT_FLOAT_EQ(v[0], 2);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 2);
    EXPECT_EQ(clip.GetProperty(0), AnimatedProperty::LocalPosition);
    EXPECT_EQ(clip.GetWidth(0), 3);
    EXPECT_EQ(clip.GetProperty(1), AnimatedProperty::LocalScale);
    // The axis index counts from x = 0, so z is 2.
    EXPECT_EQ(clip.GetFirstAxis(1), 2);
    EXPECT_EQ(clip.GetWidth(1), 1);
    EXPECT_FLOAT_EQ(At(clip, 0.5f, 1), 2);
}

TEST(AnimationClipTest, FaultyCurvesAreLeftOutWithALineThatSaysWhy) {
    struct Fault {
        AnimationCurve curve;
        const char* why;
    };
    const Fault faults[] = {
        {{"Leg", "rotation", CurveInterpolation::Linear, {{0, 1}}}, "unknown property"},
        {{"Leg", "localRotation.w", CurveInterpolation::Linear, {{0, 1}}}, "unknown axis 'w'"},
        {{"Leg", "localRotation.x", CurveInterpolation::Linear, {}}, "no keys"},
        {{"Leg", "localRotation", CurveInterpolation::Linear, {{0, 1}}}, "expected 4 ([time, x, y, z])"},
        {{"Leg", "localRotation.x", CurveInterpolation::Linear, {{0.5f, 1}, {0.5f, 2}}}, "times must increase"},
        {{"Leg", "localRotation.x", CurveInterpolation::Linear, {{0, 1}, {2, 2}}}, "outside 0..1"},
    };
    for (const Fault& fault : faults) {
        engine::LogCapture log;
        // The faulty curve goes first, so the log must name curve 0, while the good one moves up
        // from index 1 to 0 once the other is dropped. The log capture stands before this call
        // because Prepare does the logging.
        const AnimationClip clip =
            ClipOf({fault.curve, {"Arm", "localScale.y", CurveInterpolation::Linear, {{0, 2}}}});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AnimationClip 'Animations/Test', curve 0")) << fault.why;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, fault.why)) << fault.why;
        ASSERT_EQ(clip.GetCurveCount(), 1u) << "the good curve stays: " << fault.why;
        EXPECT_EQ(clip.GetPath(0), "Arm");
    }
}

}  // namespace
