/*
 * Checks the scalar helpers of Mathf: angles, smoothing, rounding, wrapping, comparison and
 * interpolation. Most tests call static functions with fixed inputs and compare the results. The
 * smoothing tests instead simulate many frames, feeding each result and the velocity, which
 * SmoothDamp updates through its reference argument, into the next call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/math/Mathf.h"

using engine::Mathf;

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurnInMinus180To180) {
    struct Case {
        float current, target, expected;
    };
    // From 350 to 10 the plain difference is -340, and adding a full turn gives 20. Whole turns
    // drop out as well: -725 to 5 is 730, which leaves 10 after two turns.
    const Case cases[] = {
        {0, 90, 90},     {350, 10, 20},  {10, 350, -20}, {0, 180, 180},   {180, 0, 180},  {0, -180, 180},
        {720, 30, 30},   {-30, 30, 60},  {0, 540, 180},  {359.5f, 0.5f, 1}, {0, 181, -179}, {-725, 5, 10},
    };
    for (const Case& c : cases) {
        float d = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " → " << c.target;
        // The range is open at -180 and closed at 180, so a half turn always counts as positive: 0
        // to -180 gives 180.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathfTest, AngleHelpersCrossTheSeamTheShortWay) {
    // The result is not wrapped back: 350 + 20 * 0.5 is 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.25f), 5, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 3), 370, 1e-4f);  // t is clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(5, 355, 4), 1, 1e-4f);
    // The step of 30 exceeds the remaining 20, so the target itself comes back as 10, not as the
    // equivalent 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathfTest, SmoothDampAngleCrossesTheSeamWithoutTurningTheLongWay) {
    struct Case {
        float from, to, settle;
    };
    // Settles on the target's equivalent next to the start, moving monotonically towards it.
    const Case cases[] = {{350, 10, 370}, {10, 350, -10}, {179, -179, 181}};
    for (const Case& c : cases) {
        float angle = c.from, velocity = 0;
        // Flips the sign for downward turns, so that one check covers both directions.
        float direction = c.settle > c.from ? 1.0f : -1.0f;
        for (int i = 0; i < 300; ++i) {
            float next = Mathf::SmoothDampAngle(angle, c.to, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
            // ASSERT stops at the first backward step instead of reporting up to 300 of them.
            ASSERT_GE((next - angle) * direction, 0.0f) << "step " << i << " from " << c.from;
            angle = next;
        }
        EXPECT_NEAR(angle, c.settle, 1e-2f) << "from " << c.from;
        EXPECT_NEAR(Mathf::DeltaAngle(angle, c.to), 0, 1e-2f);
    }
}

TEST(MathfTest, SmoothDampConvergesAndNeverPassesTheTarget) {
    float x = 0, velocity = 0;
    // 180 frames of 1/60 s are 3 s, six times the smooth time, which is enough to come within
    // 0.05.
    for (int i = 0; i < 180; ++i) {
        x = Mathf::SmoothDamp(x, 10, velocity, 0.5f, Mathf::Infinity, 1.0f / 60);
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 0.05f);

    // A long frame with a fast start would overshoot: it stops on the target instead.
    velocity = 50;
    EXPECT_EQ(Mathf::SmoothDamp(0, 1, velocity, 0.05f, Mathf::Infinity, 1.0f), 1.0f);
    // The velocity is cleared as well; otherwise the next call would start with the old speed and
    // leave the target again.
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, SmoothDampLimitsSpeedAndSurvivesDegenerateTimes) {
    float x = 0, velocity = 0;
    // 120 frames at a top speed of 10 units per second cover at most 20 units, hence the bound on
    // x. The lower bound on the velocity shows that the limit is really reached.
    for (int i = 0; i < 120; ++i) x = Mathf::SmoothDamp(x, 1000, velocity, 0.2f, 10, 1.0f / 60);
    EXPECT_LE(velocity, 10.0f * 1.001f);
    EXPECT_GT(velocity, 9.0f);
    EXPECT_LE(x, 20.0f);

    // smoothTime 0 is raised to the minimum; a zero frame changes nothing.
    velocity = 0;
    float y = Mathf::SmoothDamp(0, 1, velocity, 0, Mathf::Infinity, 1.0f / 60);
    EXPECT_TRUE(std::isfinite(y) && std::isfinite(velocity));
    EXPECT_NEAR(y, 1.0f, 1e-3f);
    velocity = 3;
    // With no time passed the position stays at 2 although the velocity is not zero. The velocity
    // must remain finite, which a division by the frame time would break.
    EXPECT_EQ(Mathf::SmoothDamp(2, 1, velocity, 0.3f, Mathf::Infinity, 0), 2.0f);
    EXPECT_TRUE(std::isfinite(velocity));
}

TEST(MathfTest, RoundHalfEvenSendsTiesToTheEvenNeighbour) {
    struct Case {
        double value;
        int expected;
    };
    // Each value runs through the float and the double overloads. 2.4999998 and 2.5000002 stay on
    // their own side of 2.5 as floats too. 8388609 is 2^23 + 1, where floats are 1 apart, so
    // adding 0.5 before flooring would give 8388610.
    const Case cases[] = {
        {2.5, 2},        {3.5, 4},           {-2.5, -2},          {-3.5, -4},          {0.5, 0},
        {1.5, 2},        {-0.5, 0},          {2.4999998, 2},      {2.5000002, 3},      {-1.25, -1},
        {0.49999997, 0},  // floor(x + 0.5) gets this one wrong in float
        {8388609.0, 8388609}, {-8388609.0, -8388609}, {1e9, 1000000000}, {0, 0},
    };
    for (const Case& c : cases) {
        float f = static_cast<float>(c.value);
        EXPECT_EQ(Mathf::RoundHalfEven(f), c.expected) << "float " << c.value;
        EXPECT_EQ(Mathf::RoundToInt(f), c.expected) << "float " << c.value;
        EXPECT_EQ(Mathf::RoundHalfEven(c.value), c.expected) << "double " << c.value;
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << "double " << c.value;
    }
    // The largest double below 0.5: adding 0.5 to it rounds to 1, so a floor-based version would
    // return 1.
    EXPECT_EQ(Mathf::RoundHalfEven(0.49999999999999994), 0);
    // A tie right below INT_MAX; the even neighbour still fits an int.
    EXPECT_EQ(Mathf::RoundHalfEven(2147483646.5), 2147483646);
}

TEST(MathfTest, IntConversionsSaturateAndMapNaNToZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e9 is beyond INT_MAX (2147483647), and converting such a float to int directly is undefined
    // behaviour in C++, so the range has to be checked first.
    EXPECT_EQ(Mathf::RoundHalfEven(3e9f), INT_MAX);
    EXPECT_EQ(Mathf::RoundHalfEven(-3e9f), INT_MIN);
    EXPECT_EQ(Mathf::RoundHalfEven(5e9), INT_MAX);
    EXPECT_EQ(Mathf::RoundHalfEven(nan), 0);
    EXPECT_EQ(Mathf::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.0f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.0f), 2);
    EXPECT_EQ(Mathf::FloorToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(Mathf::NegativeInfinity), INT_MIN);
    EXPECT_EQ(Mathf::FloorToInt(nan), 0);
}

TEST(MathfTest, RepeatAndPingPongWrapNegativeAndExactMultiples) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    // An exact multiple wraps to 0, never to the length itself.
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 2.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
    // With length 2 the value climbs to 2 and falls back to 0 over a period of 4, so 3 and 5 both
    // give 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 2), 0);
}

TEST(MathfTest, ApproximatelyIsRelativeForLargeValuesAndAbsoluteNearZero) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // Near zero the limit lies between 5e-7 and 2e-6; around 1e6 it has grown to somewhere between
    // 0.5 and 2.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 2e-6f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
}

TEST(MathfTest, ScalarBasics) {
    // Zero counts as positive, including negative zero, so the result is never 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5f, 0, 1)), float>);  // mixed arguments clamp as float
    EXPECT_EQ(Mathf::Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 25), 1);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 12.5f), 0.25f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 7), 0);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(0, 1, 5), 1);
    // A negative step moves away from the target.
    EXPECT_EQ(Mathf::MoveTowards(0, 10, -3), -3);
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 0), 2);
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 0.5f), 3);
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 7), 4);
    // 3t² - 2t³ at t = 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f, 1e-7f);
    EXPECT_NEAR(90 * Mathf::Deg2Rad, Mathf::PI / 2, 1e-7f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Half of Epsilon rounds to zero, so it is the smallest positive float and far too small to
    // serve as a rounding tolerance.
    EXPECT_EQ(Mathf::Epsilon / 2, 0.0f);
}
