/*
 * Checks vector operations against hand-worked values, against rotations built by AngleAxis, and
 * against the scalar SmoothDamp. Exact comparison is used where a result must match to the bit,
 * such as zero vectors and the scalar spring, and a tolerance where rounding is expected. The
 * SmoothDamp tests pass the same velocity variable to each call, since the spring keeps its state
 * there between steps.
 */
#include <gtest/gtest.h>

#include "engine/math/MathTestUtil.h"
#include "engine/math/Maths.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

TEST(Vector3Test, CrossFollowsTheEngineConvention) {
    struct Case {
        Vector3 a, b, expected;
    };
    // Right × Up gives Forward, the same formula as the plain numbers: (2·6 − 3·5, 3·4 − 1·6, 1·5
    // − 2·4) = (−3, 6, −3). Swapping the operands flips the sign.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Up(), Vector3::Left()},
        {Vector3::Right(), Vector3::Up(), Vector3::Forward()},
        {Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected);
        EXPECT_EQ(Vector3::Cross(c.b, c.a), -c.expected);
    }
}

TEST(Vector3Test, NormalizeGivesZeroAtOrBelowTheThreshold) {
    struct Case {
        float length;
        bool unit;
    };
    // The limit itself, 0.00001, still counts as zero; 0.00002 is the first length here that gives
    // a unit vector.
    const Case cases[] = {{0.0f, false}, {0.000005f, false}, {0.00001f, false},
                          {0.00002f, true}, {1.0f, true},    {12345.0f, true}};
    for (const Case& c : cases) {
        for (Vector3 axis : {Vector3::Right(), Vector3::Down(), Vector3::Forward()}) {
            // Scaling a unit axis leaves one non-zero component, so the length is the table's
            // value without rounding at the boundary.
            Vector3 v = axis * c.length;
            Vector3 n = v.Normalized();
            if (c.unit) {
                EXPECT_VEC_NEAR(n, axis, 1e-6f) << "length " << c.length;
            } else {
                EXPECT_EQ(n, Vector3::Zero()) << "length " << c.length;
            }
            v.Normalize();
            EXPECT_EQ(v, n);
        }
        // The other vector types share the threshold.
        EXPECT_EQ(Vector2(0, -c.length).Normalized(), c.unit ? Vector2(0, -1) : Vector2::Zero());
        // The length sits in w alone, so this fails if w is left out of the magnitude.
        EXPECT_EQ(engine::Vector4(0, 0, 0, c.length).Normalized(),
                  c.unit ? engine::Vector4(0, 0, 0, 1) : engine::Vector4::Zero());
    }
}

TEST(Vector3Test, AngleIsAccurateForTinyAndStraightAngles) {
    // The cosine of 0.01° rounds to 1 in a float, so an arccosine of the dot product would give 0
    // here.
    Vector3 tilted = Quaternion::AngleAxis(0.01f, Vector3::Up()) * Vector3::Forward();
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), tilted), 0.01f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward() * 3, Vector3::Back() * 0.5f), 180.0f, 1e-4f);
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
}

TEST(Vector3Test, SignedAngleHasTheSenseOfAngleAxis) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    Vector3 axis = Vector3{1, 2, -1}.Normalized();
    // Only a vector perpendicular to the axis sweeps the full angle; one with a part along the
    // axis would measure less than the turn applied.
    Vector3 from = Vector3::ProjectOnPlane({3, -1, 0.5f}, axis);
    for (float degrees : {-170.0f, -30.0f, 5.0f, 120.0f}) {
        Vector3 to = Quaternion::AngleAxis(degrees, axis) * from;
        EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), degrees, 1e-3f);
    }
}

TEST(Vector3Test, ClampMagnitudeShortensOnlyLongVectors) {
    EXPECT_EQ(Vector3::ClampMagnitude({1, 2, 2}, 5), Vector3(1, 2, 2));
    EXPECT_VEC_NEAR(Vector3::ClampMagnitude({0, 3, 4}, 1), Vector3(0, 0.6f, 0.8f), 1e-6f);
}

TEST(Vector3Test, SmoothDampMatchesTheScalarSpringOnAnAxis) {
    Vector3 velocity;
    float scalarVelocity = 0;
    Vector3 v{2, 0, 0};
    float s = 2;
    for (int i = 0; i < 120; ++i) {
        // 120 steps of 1/60 make two seconds, eight smoothing times, enough to settle on −3.
        v = Vector3::SmoothDamp(v, {-3, 0, 0}, velocity, 0.25f, engine::Maths::Infinity, 1.0f / 60);
        s = engine::Maths::SmoothDamp(s, -3, scalarVelocity, 0.25f, engine::Maths::Infinity, 1.0f / 60);
        // The assertions stop at the first differing step, because every later step builds on it.
        ASSERT_EQ(v, Vector3(s, 0, 0)) << "step " << i;
        ASSERT_EQ(velocity, Vector3(scalarVelocity, 0, 0)) << "step " << i;
    }
    EXPECT_NEAR(s, -3, 1e-3f);
}

TEST(Vector3Test, SmoothDampStopsOnTheTargetInsteadOfOvershooting) {
    Vector3 velocity{50, 50, 50};
    Vector3 target{1, 1, 1};
    // One long step, a short smoothing time and a fast start would carry the spring past the target.
    Vector3 out = Vector3::SmoothDamp(Vector3::Zero(), target, velocity, 0.05f, engine::Maths::Infinity, 1.0f);
    EXPECT_EQ(out, target);
    // Leftover speed would carry the next call off the target again.
    EXPECT_EQ(velocity, Vector3::Zero());
}

TEST(Vector3Test, SmoothDampSpeedIsLimitedByMaxSpeed) {
    Vector3 velocity, p;
    // The diagonal shows that the limit holds for the whole vector: 10 on each component would
    // give a speed of about 14.1. The target is far enough away that the speed stays near the
    // limit for all two seconds, so p covers at most 20.
    Vector3 target{1000, 0, 1000};
    for (int i = 0; i < 120; ++i) p = Vector3::SmoothDamp(p, target, velocity, 0.2f, 10, 1.0f / 60);
    EXPECT_LE(velocity.Magnitude(), 10.0f * 1.001f);
    EXPECT_GT(velocity.Magnitude(), 9.0f);
    EXPECT_LE(p.Magnitude(), 20.0f);
}
