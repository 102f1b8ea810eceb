/*
 * Checks the rotation maths by effect: a turn is applied to a known axis, or read out as angles
 * and built again, because several angle triples can describe one turn. Euler is tied to products
 * of AngleAxis, and many other tests then use it to build the rotation they expect. The tests
 * share no state and can run in any order. Much of the input sits where the plain formulas break
 * down: gimbal lock, zero or opposite directions, and turns too small for a float cosine.
 */
#include <gtest/gtest.h>

#include "engine/math/MathTestUtil.h"
#include "engine/math/Quaternion.h"

using engine::Quaternion;
using engine::Vector3;

TEST(QuaternionTest, EulerTurnsAboutTheWorldAxesZThenXThenY) {
    EXPECT_VEC_NEAR(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right(), 1e-6f);
    EXPECT_VEC_NEAR(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down(), 1e-6f);
    EXPECT_VEC_NEAR(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up(), 1e-6f);
    // x before y: right stays right under the pitch, then the yaw takes it to back (y-then-x would give up).
    EXPECT_VEC_NEAR(Quaternion::Euler(90, 90, 0) * Vector3::Right(), Vector3::Back(), 1e-6f);

    Vector3 e{25, -140, 70};
    // The rightmost factor acts first, so this product rolls about z, then pitches about x, then
    // yaws about y.
    Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) * Quaternion::AngleAxis(e.x, Vector3::Right()) *
                          Quaternion::AngleAxis(e.z, Vector3::Forward());
    EXPECT_SAME_ROTATION(Quaternion::Euler(e), composed, 1e-4f);
}

TEST(QuaternionTest, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 in, expected;
    };
    // Whole turns drop out (370 − 360 = 10, 400 − 360 = 40) and negative angles wrap upwards (−30
    // + 360 = 330).
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{370, 400, -30}, {10, 40, 330}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, 720.5f, 0}, {0, 0.5f, 0}},
        {{0, -0.0001f, 0}, {0, 359.9999f, 0}},
        // Pitch past 90 has the equivalent form with yaw and roll turned by half a circle.
        {{100, 0, 0}, {80, 180, 180}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 out = Quaternion::Euler(c.in).EulerAngles();
        EXPECT_VEC_NEAR(out, c.expected, 2e-3f) << "from " << testing::PrintToString(c.in);
        // The range needs its own check: an angle of exactly 360 would pass as near 359.9999
        // above, yet it must never be returned.
        for (float a : {out.x, out.y, out.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        EXPECT_SAME_ROTATION(Quaternion::Euler(out), Quaternion::Euler(c.in), 1e-3f);
    }
    // Identity gives +0, not −0.
    EXPECT_FALSE(std::signbit(Quaternion::Identity().EulerAngles().x));
}

TEST(QuaternionTest, EulerAnglesAtGimbalLockPutTheTurnIntoY) {
    // At 90° pitch, yaw and roll turn about the same line, so only their difference counts. With z
    // fixed at 0, the same rotation needs y = 30 − 20 = 10.
    Vector3 up = Quaternion::Euler(90, 30, 20).EulerAngles();
    EXPECT_NEAR(up.x, 90, 1e-3f);
    EXPECT_EQ(up.z, 0);
    EXPECT_SAME_ROTATION(Quaternion::Euler(up), Quaternion::Euler(90, 30, 20), 1e-3f);

    // Looking straight up the two add instead, so y = 30 + 20 = 50. The pitch of −90 reads back as
    // 270.
    Vector3 down = Quaternion::Euler(-90, 30, 20).EulerAngles();
    EXPECT_NEAR(down.x, 270, 1e-3f);
    EXPECT_EQ(down.z, 0);
    EXPECT_SAME_ROTATION(Quaternion::Euler(down), Quaternion::Euler(-90, 30, 20), 1e-3f);
}

TEST(QuaternionTest, EulerAnglesStayExactNearGimbalLock) {
    // Close to ±90° pitch, y and z come from tiny matrix terms; the round trip must still give the rotation.
    for (float offset = 1.0f; offset > 1e-6f; offset *= 0.5f) {
        // Floats near 90 are about 7.6e-6 apart, so the smallest offsets round away and the loop
        // also covers exactly ±90.
        for (float pitch : {90 - offset, -90 + offset, 90 + offset}) {
            Quaternion q = Quaternion::Euler(pitch, 123, 47);
            EXPECT_SAME_ROTATION(Quaternion::Euler(q.EulerAngles()), q, 1e-3f) << "pitch " << pitch;
        }
    }
}

TEST(QuaternionTest, LookRotationTurnsForwardOntoTheDirectionAndKeepsUp) {
    Quaternion east = Quaternion::LookRotation({1, 0, 0});
    EXPECT_VEC_NEAR(east * Vector3::Forward(), Vector3::Right(), 1e-6f);
    EXPECT_VEC_NEAR(east * Vector3::Up(), Vector3::Up(), 1e-6f);
    EXPECT_VEC_NEAR(east * Vector3::Right(), Vector3::Back(), 1e-6f);

    // Looking back is a half turn of yaw, not a roll.
    Quaternion back = Quaternion::LookRotation(Vector3::Back());
    EXPECT_VEC_NEAR(back * Vector3::Up(), Vector3::Up(), 1e-6f);

    // An up that is not perpendicular to forward: +y goes to the nearest perpendicular direction.
    Vector3 forward{1, -2, 3}, up{0.3f, 1, 0.2f};
    // Here forward · up = 0.3 − 2 + 0.6 = −1.1, so up has to lose its part along forward before it
    // can serve as an axis.
    Quaternion q = Quaternion::LookRotation(forward, up);
    Vector3 f = forward.Normalized();
    Vector3 expectedUp = Vector3::ProjectOnPlane(up, f).Normalized();
    EXPECT_VEC_NEAR(q * Vector3::Forward(), f, 1e-5f);
    EXPECT_VEC_NEAR(q * Vector3::Up(), expectedUp, 1e-5f);

    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // A length of 1e-6 counts as no direction, just like zero, and gives identity rather than a
    // division by almost nothing.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward() * 1e-6f), Quaternion::Identity());
    // Up along forward has no preferred roll, but forward must still be met.
    EXPECT_VEC_NEAR(Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward(), Vector3::Up(), 1e-6f);
}

TEST(QuaternionTest, FromToRotationMeetsTheTargetIncludingOppositeDirections) {
    // Opposite vectors have a zero cross product and so no axis of their own. Any perpendicular
    // axis is right, which is why only the landing point is checked.
    const Vector3 pairs[][2] = {
        {{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-2, 0, 0}}, {{1, 2, 3}, {-1, -2, -3}}};
    for (const auto& p : pairs) {
        EXPECT_VEC_NEAR(Quaternion::FromToRotation(p[0], p[1]) * p[0].Normalized(), p[1].Normalized(), 1e-5f);
    }
}

TEST(QuaternionTest, ToAngleAxisInvertsAngleAxis) {
    struct Case {
        float degrees;
        Vector3 axis;
    };
    // 270 must not come back as 90 about the opposite axis. For 0.001° the cosine of the half
    // angle rounds to 1, so an angle taken from w alone would be 0 and miss the tolerance.
    const Case cases[] = {{30, {1, 2, 3}}, {270, {0, 1, 0}}, {0.001f, {0, 0, 1}}, {179, {-1, 0, 1}}};
    for (const Case& c : cases) {
        float degrees;
        Vector3 axis;
        Quaternion::AngleAxis(c.degrees, c.axis).ToAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees, c.degrees, 1e-4f);
        EXPECT_VEC_NEAR(axis, c.axis.Normalized(), 1e-5f);
    }
    // Starting at −1 shows that the angle is really written. Identity has no axis, but callers
    // still get one of unit length.
    float degrees = -1;
    Vector3 axis;
    Quaternion::Identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0);
    EXPECT_EQ(axis.SqrMagnitude(), 1);
}

TEST(QuaternionTest, AngleResolvesSmallTurnsAndIgnoresSign) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    // The cosine of half of 0.01° also rounds to 1 in a float, so an arccosine of the dot product
    // would report 0.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::AngleAxis(0.01f, Vector3::Up()) * q), 0.01f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(q, {-q.x, -q.y, -q.z, -q.w}), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 200, 0)), 160, 1e-3f);
}

TEST(QuaternionTest, InterpolationTakesTheShorterArc) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    // The negated quaternion is the same rotation, but blending towards it unflipped goes the long
    // way: halfway would be −135° instead of 45°.
    Quaternion bNegated{-b.x, -b.y, -b.z, -b.w};
    Quaternion half = Quaternion::Euler(0, 45, 0);
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 0.5f), half, 1e-4f);
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, bNegated, 0.5f), half, 1e-4f);
    EXPECT_SAME_ROTATION(Quaternion::Lerp(a, bNegated, 0.5f), half, 1e-4f);
    // Lerp must renormalize: the plain blend at 0.3 has a squared length of about 0.88.
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(a, b, 0.3f), Quaternion::Lerp(a, b, 0.3f)), 1.0f, 1e-6f);
    // The blend factor is clamped to 0..1, so 2 gives b and −1 gives a.
    EXPECT_SAME_ROTATION(Quaternion::Lerp(a, b, 2.0f), b, 1e-4f);
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, -1.0f), a, 1e-4f);
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheLimit) {
    Quaternion from = Quaternion::Identity(), to = Quaternion::Euler(0, 90, 0);
    EXPECT_SAME_ROTATION(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0), 1e-3f);
    // A limit larger than the 90° left must end on the target, not 30° past it.
    EXPECT_SAME_ROTATION(Quaternion::RotateTowards(from, to, 120), to, 1e-4f);
}
