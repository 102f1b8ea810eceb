#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathTestUtil.h"
#include "engine/physics/SweepMath.h"

using engine::Vector3;
namespace sweepmath = engine::sweepmath;

namespace {

// A capsule of radius 0.5 around the upright segment (0, 0.5, 0)–(0, 1.5, 0), i.e. standing on y = 0,
// swept against one triangle.
struct SweepCase {
    const char* name;
    Vector3 motion;
    Vector3 a, b, c;
    bool hits;
    float fraction;
    Vector3 normal;
};

class SweepCapsuleTriangleTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepCapsuleTriangleTest, FirstContact) {
    const SweepCase& s = GetParam();
    float fraction = -1;
    Vector3 normal;
    const bool hit = sweepmath::SweepCapsuleTriangle({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, s.motion, s.a, s.b, s.c, 1.0f,
                                                     1e-5f, fraction, normal);
    ASSERT_EQ(hit, s.hits);
    if (!hit) return;
    EXPECT_NEAR(fraction, s.fraction, 1e-4f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, normal, s.normal, 1e-3f);
}

// Floor triangle 1 below the capsule's bottom; a wall triangle in the plane z = 3 facing −z.
constexpr Vector3 F0{-5, -1, -5}, F1{5, -1, -5}, F2{0, -1, 5};
constexpr Vector3 W0{-5, -5, 3}, W1{5, -5, 3}, W2{0, 5, 3};

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepCapsuleTriangleTest,
    ::testing::Values(
        SweepCase{"FaceFromAbove", {0, -4, 0}, F0, F1, F2, true, 0.25f, {0, 1, 0}},
        SweepCase{"FaceAtAnAngle", {1, -2, 0}, F0, F1, F2, true, 0.5f, {0, 1, 0}},
        SweepCase{"WallAhead", {0, 0, 5}, W0, W1, W2, true, 0.5f, {0, 0, -1}},
        // A low wall in the plane z = 3 whose top edge (y = 0.2) is below the bottom sphere's centre:
        // the sphere meets the edge 0.4 short of the plane, and the normal tilts up over it.
        SweepCase{"EdgeUnderTheHemisphere", {0, 0, 5}, {-5, 0.2f, 3}, {5, 0.2f, 3}, {0, -5, 3}, true, 0.52f,
                  {0, 0.6f, -0.8f}},
        SweepCase{"VertexFirst", {0, 0, 6}, {0, 1, 3}, {-1, 1, 5}, {1, 1, 5}, true, 2.5f / 6, {0, 0, -1}},
        SweepCase{"ParallelNeverCloses", {4, 0, 4}, F0, F1, F2, false, 0, {}},
        SweepCase{"ShortOfTheWall", {0, 0, 2}, W0, W1, W2, false, 0, {}},
        SweepCase{"MovingAway", {0, 3, 0}, F0, F1, F2, false, 0, {}},
        // Already 0.3 into the floor: leaving it is free, pressing further in stops at once.
        SweepCase{"OverlapLeaving", {0, 1, 0}, {-5, 0.3f, -5}, {5, 0.3f, -5}, {0, 0.3f, 5}, false, 0, {}},
        SweepCase{"OverlapPressing", {0, -1, 0}, {-5, 0.3f, -5}, {5, 0.3f, -5}, {0, 0.3f, 5}, true, 0, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SweepMathTest, ClosestPointsSegmentTriangle) {
    Vector3 s, t;
    // Through the triangle: one shared point.
    sweepmath::ClosestPointsSegmentTriangle({0, -1, 0}, {0, 1, 0}, F0 + Vector3{0, 1, 0}, F1 + Vector3{0, 1, 0},
                                            F2 + Vector3{0, 1, 0}, s, t);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, s, Vector3(0, 0, 0), 1e-5f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, t, Vector3(0, 0, 0), 1e-5f);
    // Parallel above the triangle, its ends out beyond the edges: the middle is nearest, at height 2.
    sweepmath::ClosestPointsSegmentTriangle({-20, 1, -4}, {20, 1, -4}, F0, F1, F2, s, t);
    EXPECT_NEAR((s - t).Magnitude(), 2, 1e-5f);
    EXPECT_NEAR(t.y, -1, 1e-5f);
    // Rising over the edge z = −5 from beyond it: the nearest pair is inside the segment and on the
    // edge (minimising (y + 1)² + (z + 5)² along y = (z + 7) / 2 gives z = −5.8).
    sweepmath::ClosestPointsSegmentTriangle({0, 0, -7}, {0, 2, -3}, F0, F1, F2, s, t);
    EXPECT_NEAR((s - t).Magnitude(), std::sqrt(3.2f), 1e-5f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, t, Vector3(0, -1, -5), 1e-5f);
    EXPECT_PRED_FORMAT3(mathtest::VecNear, s, Vector3(0, 0.6f, -5.8f), 1e-5f);
}

}  // namespace
