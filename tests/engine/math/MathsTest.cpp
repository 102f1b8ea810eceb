/*
 * Pins down the numeric behaviour of the static Maths helpers, mainly at the edges: the seam
 * between 0 and 360 degrees, ties in rounding, values outside the int range, and zero durations.
 * Tables hold the inputs with their expected results where many cases share one check. The damping
 * tests run a loop of simulated frames in which position and velocity carry over from one call to
 * the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/math/Maths.h"

using engine::Maths;

TEST(MathsTest, DeltaAngleIsTheShortestSignedTurnInMinus180To180) {
    struct Case {
        float current, target, expected;
    };
    // Expected values are the target minus the current angle, shifted by whole turns into range: 0
    // to 181 becomes 181 - 360 = -179, and 0 to 540 becomes 180.
    const Case cases[] = {
        {0, 90, 90},     {350, 10, 20},  {10, 350, -20}, {0, 180, 180},   {180, 0, 180},  {0, -180, 180},
        {720, 30, 30},   {-30, 30, 60},  {0, 540, 180},  {359.5f, 0.5f, 1}, {0, 181, -179}, {-725, 5, 10},
    };
    for (const Case& c : cases) {
        float d = Maths::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " → " << c.target;
        // Exactly -180 is excluded and exactly 180 allowed, so opposite directions have a single
        // answer whichever way round they are given.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathsTest, AngleHelpersCrossTheSeamTheShortWay) {
    EXPECT_NEAR(Maths::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    // The short way from 10 to 350 is -20, and a quarter of that leads to 5.
    EXPECT_NEAR(Maths::LerpAngle(10, 350, 0.25f), 5, 1e-4f);
    EXPECT_NEAR(Maths::LerpAngle(350, 10, 3), 370, 1e-4f);  // t is clamped
    EXPECT_NEAR(Maths::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // The turn from 5 to 355 is -10, so a step of 4 goes down to 1 rather than up to 9.
    EXPECT_NEAR(Maths::MoveTowardsAngle(5, 355, 4), 1, 1e-4f);
    // Once the step covers the whole turn, the target is returned as given, which is why this can
    // be compared exactly.
    EXPECT_EQ(Maths::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathsTest, SmoothDampAngleCrossesTheSeamWithoutTurningTheLongWay) {
    struct Case {
        float from, to, settle;
    };
    // Settles on the target's equivalent next to the start, moving monotonically towards it.
    const Case cases[] = {{350, 10, 370}, {10, 350, -10}, {179, -179, 181}};
    for (const Case& c : cases) {
        float angle = c.from, velocity = 0;
        float direction = c.settle > c.from ? 1.0f : -1.0f;
        for (int i = 0; i < 300; ++i) {
            // `velocity` is passed by reference and must survive between calls, since it holds the
            // motion built up so far. 300 frames of 1/60 s make 5 s, many times the smooth time of
            // 0.3.
            float next = Maths::SmoothDampAngle(angle, c.to, velocity, 0.3f, Maths::Infinity, 1.0f / 60);
            ASSERT_GE((next - angle) * direction, 0.0f) << "step " << i << " from " << c.from;
            angle = next;
        }
        EXPECT_NEAR(angle, c.settle, 1e-2f) << "from " << c.from;
        // `angle` ends outside the usual range, for example near 370, so it is compared with the
        // target by DeltaAngle and not by subtraction.
        EXPECT_NEAR(Maths::DeltaAngle(angle, c.to), 0, 1e-2f);
    }
}

TEST(MathsTest, SmoothDampConvergesAndNeverPassesTheTarget) {
    float x = 0, velocity = 0;
    for (int i = 0; i < 180; ++i) {
        x = Maths::SmoothDamp(x, 10, velocity, 0.5f, Maths::Infinity, 1.0f / 60);
        // Checked in each frame, because an overshoot that later swings back would not show in the
        // final value.
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 0.05f);

    // A long frame with a fast start would overshoot: it stops on the target instead.
    velocity = 50;
    // One second is twenty times the smooth time, and the starting speed of 50 points at the
    // target. The result must equal the target exactly.
    EXPECT_EQ(Maths::SmoothDamp(0, 1, velocity, 0.05f, Maths::Infinity, 1.0f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathsTest, SmoothDampLimitsSpeedAndSurvivesDegenerateTimes) {
    float x = 0, velocity = 0;
    for (int i = 0; i < 120; ++i) x = Maths::SmoothDamp(x, 1000, velocity, 0.2f, 10, 1.0f / 60);
    // The factor 1.001 leaves room for float rounding around the speed limit of 10.
    EXPECT_LE(velocity, 10.0f * 1.001f);
    EXPECT_GT(velocity, 9.0f);
    EXPECT_LE(x, 20.0f);

    // smoothTime 0 is raised to the minimum; a zero frame changes nothing.
    velocity = 0;
    // A smooth time of 0 would mean dividing by zero if it were used as given; the value still has
    // to arrive within a thousandth in a single frame.
    float y = Maths::SmoothDamp(0, 1, velocity, 0, Maths::Infinity, 1.0f / 60);
    EXPECT_TRUE(std::isfinite(y) && std::isfinite(velocity));
    EXPECT_NEAR(y, 1.0f, 1e-3f);
    velocity = 3;
    EXPECT_EQ(Maths::SmoothDamp(2, 1, velocity, 0.3f, Maths::Infinity, 0), 2.0f);
    EXPECT_TRUE(std::isfinite(velocity));
}

TEST(MathsTest, RoundHalfEvenSendsTiesToTheEvenNeighbour) {
    struct Case {
        double value;
        int expected;
    };
    // Ties go to the even integer on both sides of zero: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    // The values are stored as double and narrowed in the loop, so one table serves both
    // overloads.
    const Case cases[] = {
        {2.5, 2},        {3.5, 4},           {-2.5, -2},          {-3.5, -4},          {0.5, 0},
        {1.5, 2},        {-0.5, 0},          {2.4999998, 2},      {2.5000002, 3},      {-1.25, -1},
        {0.49999997, 0},  // floor(x + 0.5) gets this one wrong in float
        {8388609.0, 8388609}, {-8388609.0, -8388609}, {1e9, 1000000000}, {0, 0},
    };
    for (const Case& c : cases) {
        float f = static_cast<float>(c.value);
        EXPECT_EQ(Maths::RoundHalfEven(f), c.expected) << "float " << c.value;
        // RoundToInt has to agree with RoundHalfEven, ties included, unlike std::round, which
        // moves ties away from zero.
        EXPECT_EQ(Maths::RoundToInt(f), c.expected) << "float " << c.value;
        EXPECT_EQ(Maths::RoundHalfEven(c.value), c.expected) << "double " << c.value;
        EXPECT_EQ(Maths::RoundToInt(c.value), c.expected) << "double " << c.value;
    }
    EXPECT_EQ(Maths::RoundHalfEven(0.49999999999999994), 0);
    // The neighbours are 2147483646 and INT_MAX; the even one is the lower.
    EXPECT_EQ(Maths::RoundHalfEven(2147483646.5), 2147483646);
}

TEST(MathsTest, IntConversionsSaturateAndMapNaNToZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values too large for an int stop at INT_MAX or INT_MIN instead of wrapping, and infinities
    // do the same in FloorToInt and CeilToInt.
    EXPECT_EQ(Maths::RoundHalfEven(3e9f), INT_MAX);
    EXPECT_EQ(Maths::RoundHalfEven(-3e9f), INT_MIN);
    EXPECT_EQ(Maths::RoundHalfEven(5e9), INT_MAX);
    EXPECT_EQ(Maths::RoundHalfEven(nan), 0);
    EXPECT_EQ(Maths::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    // Floor goes down and not towards zero, so -0.5 becomes -1, where a plain cast would give 0.
    EXPECT_EQ(Maths::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Maths::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Maths::FloorToInt(2.0f), 2);
    EXPECT_EQ(Maths::CeilToInt(2.0f), 2);
    EXPECT_EQ(Maths::FloorToInt(Maths::Infinity), INT_MAX);
    EXPECT_EQ(Maths::CeilToInt(Maths::NegativeInfinity), INT_MIN);
    EXPECT_EQ(Maths::FloorToInt(nan), 0);
}

TEST(MathsTest, RepeatAndPingPongWrapNegativeAndExactMultiples) {
    // The result stays in the range from 0 up to the length for negative input too, where
    // std::fmod would return -1.
    EXPECT_FLOAT_EQ(Maths::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Maths::Repeat(7.5f, 2.5f), 0);
    EXPECT_FLOAT_EQ(Maths::Repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(Maths::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Maths::PingPong(5, 2), 1);
    // Mirrored around zero, so -1 gives the same as 1.
    EXPECT_FLOAT_EQ(Maths::PingPong(-1, 2), 1);
    EXPECT_FLOAT_EQ(Maths::PingPong(4, 2), 0);
}

TEST(MathsTest, ApproximatelyIsRelativeForLargeValuesAndAbsoluteNearZero) {
    // 1 + 1e-7 rounds to the next float above 1, so neighbouring floats must count as equal.
    EXPECT_TRUE(Maths::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Maths::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Maths::Approximately(0.0f, 5e-7f));
    EXPECT_FALSE(Maths::Approximately(0.0f, 2e-6f));
    // A fixed tolerance that rejects 2e-6 near zero would reject this difference of 0.5 too, so
    // the limit has to scale with the values.
    EXPECT_TRUE(Maths::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Maths::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Maths::Approximately(0.1f + 0.2f, 0.3f));
}

TEST(MathsTest, ScalarBasics) {
    EXPECT_EQ(Maths::Sign(0.0f), 1);
    EXPECT_EQ(Maths::Sign(-0.0f), 1);
    EXPECT_EQ(Maths::Sign(-1e-30f), -1);
    EXPECT_EQ(Maths::Clamp(5, 0, 3), 3);
    // Three ints must stay int; the checks on the result type happen at compile time.
    static_assert(std::is_same_v<decltype(Maths::Clamp(5, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Maths::Clamp(0.5f, 0, 1)), float>);  // mixed arguments clamp as float
    EXPECT_EQ(Maths::Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_EQ(Maths::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    // Lerp limits t to 1 and so stops at 4, while LerpUnclamped carries on to 5.
    EXPECT_EQ(Maths::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(Maths::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(Maths::InverseLerp(10, 20, 25), 1);
    EXPECT_EQ(Maths::InverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_EQ(Maths::InverseLerp(3, 3, 7), 0);
    // A step shorter than the distance is taken in full; a longer one, as in the next check, stops
    // at the target.
    EXPECT_EQ(Maths::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Maths::MoveTowards(0, 1, 5), 1);
    EXPECT_EQ(Maths::MoveTowards(0, 10, -3), -3);
    EXPECT_EQ(Maths::SmoothStep(2, 4, 0), 2);
    EXPECT_EQ(Maths::SmoothStep(2, 4, 0.5f), 3);
    EXPECT_EQ(Maths::SmoothStep(2, 4, 7), 4);
    // The eased value lies below the 0.25 of a straight line, because the curve starts flat: 3 *
    // 0.0625 - 2 * 0.015625.
    EXPECT_NEAR(Maths::SmoothStep(0, 1, 0.25f), 0.15625f, 1e-7f);
    EXPECT_NEAR(90 * Maths::Deg2Rad, Maths::PI / 2, 1e-7f);
    EXPECT_GT(Maths::Epsilon, 0.0f);
    // Together with the check above this allows only the smallest positive float, whose half
    // rounds to zero.
    EXPECT_EQ(Maths::Epsilon / 2, 0.0f);
}
