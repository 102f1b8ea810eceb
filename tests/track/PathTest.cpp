/*
 * Checks how control points become evenly spaced samples, for straight lines and for curves.
 * Create takes the points, a spacing and a resolution, and fills three lists that belong together
 * by index: samples, tangents and frames. The two kinds differ in ways a caller has to know: a
 * line shortens its steps to end exactly on its last point, while a curve keeps the spacing and
 * may stop short. Their frames differ too, pointing up for a level line and sideways for a level
 * curve. Most tests use a new path for each input, because a second Create on a line adds to the
 * old tangents and frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "track/CurvePath.h"
#include "track/LinearPath.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using RoadCreator::CurvePath;
using RoadCreator::LinearPath;
using RoadCreator::Path;

namespace {

constexpr float kEps = 1e-5f;

// A NaN or infinity in one component is enough to spoil a vector, so all three are tested.
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// --- Straight paths -------------------------------------------------------------------------------

TEST(LinearPathTest, SamplesInEqualStepsNoLongerThanSpacingAndEndsOnTheSecondPoint) {
    struct Case {
        const char* what;
        Vector3 from, to;
        float spacing;
        std::vector<Vector3> samples;
        // One value each is enough, because direction and frame stay the same along a straight
        // line.
        Vector3 tangent, frame;
    };
    // The number of steps is length / spacing rounded up: 1.2 / 0.5 = 2.4 gives three steps of
    // 0.4, and 1 / 0.5 gives exactly two. The diagonal covers (3, 0, 4), so it is 5 long, takes
    // two steps of 2.5 and has the tangent (3, 0, 4) / 5. A zero length still yields one sample,
    // so the lists are not empty.
    const Case cases[] = {
        {"1.2 long, spacing 0.5: three steps of 0.4", {0, 0, 0}, {0, 0, 1.2f}, 0.5f,
         {{0, 0, 0}, {0, 0, 0.4f}, {0, 0, 0.8f}, {0, 0, 1.2f}}, {0, 0, 1}, {0, 1, 0}},
        {"exactly two spacings", {0, 0, 0}, {0, 0, 1}, 0.5f, {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}}, {0, 0, 1}, {0, 1, 0}},
        {"level diagonal", {1, 2, 3}, {4, 2, 7}, 2.5f, {{1, 2, 3}, {2.5f, 2, 5}, {4, 2, 7}}, {0.6f, 0, 0.8f}, {0, 1, 0}},
        {"zero length: P0, a zero tangent, frame up", {2, 0, 2}, {2, 0, 2}, 0.5f, {{2, 0, 2}}, {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be new for each case, or the tangents and frames of earlier cases would still be
        // in the lists.
        LinearPath path;
        path.Create({c.from, c.to}, c.spacing, 10);
        // These sizes are asserted because the loop below reads all three lists with one index.
        ASSERT_EQ(path.EvenlyPoints().size(), c.samples.size());
        ASSERT_EQ(path.Tangents().size(), c.samples.size());
        ASSERT_EQ(path.Normals().size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_VEC_NEAR(path.EvenlyPoints()[i], c.samples[i], kEps);
            EXPECT_VEC_NEAR(path.Tangents()[i], c.tangent, kEps);
            EXPECT_VEC_NEAR(path.Normals()[i], c.frame, kEps);
        }
        // Compared exactly, without a tolerance: the end must not carry the rounding error of the
        // added steps, so that whatever starts there meets it.
        EXPECT_EQ(path.EvenlyPoints().back(), c.to);
    }
}

TEST(LinearPathTest, ResamplingStartsNewSamplesButAppendsTangentsAndFrames) {
    LinearPath path;
    path.Create({Vector3(0, 0, 0), Vector3(0, 0, 1.2f)}, 0.5f, 10);
    path.Create({Vector3(0, 0, 0), Vector3(0, 0, 1.2f)}, 0.5f, 10);
    // Each run makes 4 samples. The sample list is replaced and stays at 4, the other two grow to
    // 4 + 4 = 8, so after a second run the sizes no longer match and a new path is needed for
    // lists that do.
    EXPECT_EQ(path.EvenlyPoints().size(), 4u);
    EXPECT_EQ(path.Tangents().size(), 8u);
    EXPECT_EQ(path.Normals().size(), 8u);
}

// --- Curved paths ---------------------------------------------------------------------------------

TEST(CurvePathTest, LevelLineCurveHasForwardTangentsAndSidewaysFrames) {
    CurvePath path;
    path.Create({Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 2)}, 0.5f, 10);
    // S = (0, 0, 3): |S − P0| + |S − P2| = 3 + 1 = 4, times resolution 10, times 10.
    EXPECT_EQ(path.divisions, 400);
    // The curve is 2 long, so samples fall at 0, 0.5, 1 and 1.5; whether one more lands at 2
    // depends on rounding, hence 4 or 5.
    ASSERT_GE(path.EvenlyPoints().size(), 4u);
    ASSERT_LE(path.EvenlyPoints().size(), 5u);
    ASSERT_EQ(path.Tangents().size(), path.EvenlyPoints().size());
    ASSERT_EQ(path.Normals().size(), path.EvenlyPoints().size());
    for (size_t i = 0; i < path.EvenlyPoints().size(); ++i) {
        SCOPED_TRACE(i);
        // The middle control point lies halfway, so the curve runs straight along z and sample i
        // stands at 0.5 * i.
        EXPECT_VEC_NEAR(path.EvenlyPoints()[i], Vector3(0, 0, 0.5f * static_cast<float>(i)), 1e-4f);
        EXPECT_VEC_NEAR(path.Tangents()[i], Vector3(0, 0, 1), kEps);
        // A curve's frame points sideways, here along +x, unlike the upward frame of a straight
        // path.
        EXPECT_VEC_NEAR(path.Normals()[i], Vector3(1, 0, 0), kEps);
    }
}

TEST(CurvePathTest, SamplesStartOnP0StaySpacingApartAndStopShortOfP2) {
    struct Case {
        const char* what;
        Vector3 p0, p1, p2;
        float spacing;
        /// Shortest straight distance between neighbours: less than spacing only where the curve bends hard.
        float minChord;
    };
    const Case cases[] = {
        {"level right turn", {0, 0, 8.5f}, {0, 0, 10}, {2, 0, 10}, 0.5f, 0.49f},
        {"level bend far from the origin", {40, 3, 40}, {45, 3, 52}, {60, 3, 50}, 0.5f, 0.49f},
        {"tight hairpin", {0, 0, 0}, {0, 0, 4}, {1, 0, 0}, 0.2f, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePath path;
        path.Create({c.p0, c.p1, c.p2}, c.spacing, 10);
        const auto& samples = path.EvenlyPoints();
        ASSERT_GE(samples.size(), 3u);
        ASSERT_EQ(path.Tangents().size(), samples.size());
        ASSERT_EQ(path.Normals().size(), samples.size());
        // The start is taken over unchanged, so it is compared exactly.
        EXPECT_EQ(samples.front(), c.p0);
        // What is left over at the end is less than one step, so the last sample may miss P2 by up
        // to one spacing.
        EXPECT_LE(Vector3::Distance(samples.back(), c.p2), c.spacing + kEps);
        for (size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            // Spacing apart along the polyline, so never farther apart in a straight line.
            if (i > 0) {
                EXPECT_LE(Vector3::Distance(samples[i], samples[i - 1]), c.spacing + kEps);
                EXPECT_GE(Vector3::Distance(samples[i], samples[i - 1]), c.minChord);
            }
            const Vector3 t = path.Tangents()[i], n = path.Normals()[i];
            EXPECT_NEAR(t.Magnitude(), 1, kEps);
            // Level curves keep horizontal frames, square to the tangent.
            EXPECT_NEAR(n.Magnitude(), 1, kEps);
            EXPECT_NEAR(n.y, 0, kEps);
            EXPECT_NEAR(Vector3::Dot(n, t), 0, kEps);
        }
    }
}

TEST(CurvePathTest, FramesOfAClimbingCurveStaySquareToTheTangentAndTurnSmoothly) {
    CurvePath path;
    path.Create({Vector3(0, 0, 0), Vector3(0, 3, 6), Vector3(5, 4, 8)}, 0.5f, 10);
    // The ends are sqrt(25 + 16 + 64) = 10.2 apart, so at a spacing of 0.5 there are far more than
    // 10 samples; the bound only makes sure that the loop has enough to check.
    ASSERT_GE(path.Normals().size(), 10u);
    for (size_t i = 0; i < path.Normals().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(path.Normals()[i].Magnitude(), 1, kEps);
        EXPECT_NEAR(Vector3::Dot(path.Normals()[i], path.Tangents()[i]), 0, 1e-4f);
        if (i > 0) {
            // A frame that flipped to the other side would jump by about 180 degrees here, which a
            // check of length and right angle alone would not notice.
            EXPECT_LT(Vector3::Angle(path.Normals()[i], path.Normals()[i - 1]), 10.0f);
        }
    }
}

TEST(CurvePathTest, FewerThanThreeControlPointsLeaveTheListsUntouchedAndSayNothing) {
    CurvePath path;
    // Filled by hand to show that Create returns before it clears anything. The frames are left
    // empty so that nothing may be added to them either.
    path.evenlySpacedPoints = {Vector3(9, 9, 9)};
    path.tangents = {Vector3(1, 0, 0)};
    LogCapture capture;
    // Two points are enough for a line but not for a curve, which returns without a message; the
    // refusals tested further down each log an error.
    path.Create({Vector3(0, 0, 0), Vector3(0, 0, 5)}, 0.5f, 10);
    EXPECT_EQ(path.EvenlyPoints(), std::vector<Vector3>{Vector3(9, 9, 9)});
    EXPECT_EQ(path.Tangents(), std::vector<Vector3>{Vector3(1, 0, 0)});
    EXPECT_TRUE(path.Normals().empty());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(CurvePathTest, ACurveThatDoublesBackKeepsUnitFrames) {
    // Along +z to 4/3 and back to 1: where the tangent flips, the second mirror plane of the frame
    // construction vanishes (its normal is zero), which must not poison the frames that follow.
    CurvePath path;
    path.Create({Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 1)}, 0.25f, 10);
    // The path runs 4/3 out and 1/3 back, 5/3 in all. Steps of 0.25 fit six times, which with the
    // start makes 7 samples.
    ASSERT_GE(path.Normals().size(), 7u);
    // The last sample lies past the turning point, so its tangent points back along -z. This
    // proves that the flip is really among the samples.
    EXPECT_VEC_NEAR(path.Tangents().back(), Vector3(0, 0, -1), kEps);
    for (const Vector3& n : path.Normals()) {
        // Stops at the first broken frame, because one bad frame would carry over into those after
        // it.
        ASSERT_TRUE(IsFinite(n));
        EXPECT_NEAR(n.Magnitude(), 1, kEps) << testing::PrintToString(n);
    }
}

// --- Input that cannot be sampled -----------------------------------------------------------------

TEST(PathTest, SpacingOfZeroOrLessOrInfiniteControlPointsAreRefusedWithAnError) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // Chooses the class under test: true runs the points through CurvePath, false through
        // LinearPath.
        bool curve;
        std::vector<Vector3> points;
        float spacing;
        const char* fragment;
    };
    const std::vector<Vector3> curve{Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1)};
    const std::vector<Vector3> line{Vector3(0, 0, 0), Vector3(0, 0, 3)};
    // NaN needs a case of its own, since it compares false with everything and would slip past a
    // plain check for spacing <= 0. In the case with 3e38 each point is finite, but adding two of
    // them already exceeds the largest float, about 3.4e38, so checking the points one by one is
    // not enough.
    const Case cases[] = {
        {"curve, spacing 0", true, curve, 0, "spacing must be a finite number greater than 0"},
        {"curve, negative spacing", true, curve, -0.5f, "spacing must be"},
        {"curve, NaN spacing", true, curve, nan, "spacing must be"},
        {"curve, infinite point", true, {Vector3(0, 0, 0), Vector3(0, 0, inf), Vector3(1, 0, 1)}, 0.5f,
         "control point 1 is not a finite position"},
        {"curve, points too far apart to add up", true,
         {Vector3(0, 0, 3e38f), Vector3(0, 0, 3e38f), Vector3(0, 0, 3e38f)}, 0.5f, "too far from the origin"},
        {"line, spacing 0", false, line, 0, "spacing must be"},
        {"line, infinite point", false, {Vector3(0, 0, 0), Vector3(-inf, 0, 0)}, 0.5f, "control point 1"},
        {"line, one control point", false, {Vector3(0, 0, 0)}, 0.5f, "needs two control points (got 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePath curvePath;
        LinearPath linearPath;
        // The cast gives both branches a common type; without it the compiler finds none for two
        // classes that share only a base.
        Path& path = c.curve ? static_cast<Path&>(curvePath) : linearPath;
        LogCapture capture;
        path.Create(c.points, c.spacing, 10);
        EXPECT_TRUE(path.EvenlyPoints().empty());
        EXPECT_TRUE(path.Tangents().empty());
        EXPECT_TRUE(path.Normals().empty());
        // Exactly one error per refused call, so a bad input does not fill the log.
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.fragment));
    }
}
