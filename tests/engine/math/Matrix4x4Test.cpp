/*
 * Checks Matrix4x4 by comparing each operation with an independent way to reach the same result:
 * TRS against separate vector maths and a product of three matrices, the inverse against the
 * identity, a product against applying its factors in turn. Products and inverses are compared
 * with tolerances, since float rounding differs between the two routes. The projection test maps
 * known corners of the view volume instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathTestUtil.h"
#include "engine/math/Matrix4x4.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// Input for one TRS matrix; `euler` is in degrees.
struct Placement {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Goes from the identity to mixed rotations with uneven scales; the last one joins large offsets
// with a scale of 0.01, which makes the entries of the inverse large.
const Placement kPlacements[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{3, -2, 10}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 7}, {30, -45, 160}, {2, 0.5f, 3}},
    {{100, 200, -300}, {-80, 10, 5}, {0.01f, 4, 1}},
};

// Largest difference over the 16 elements, so that a single number can be held against a
// tolerance.
float MaxAbsDifference(const Matrix4x4& a, const Matrix4x4& b) {
    float worst = 0;
    for (int i = 0; i < 16; ++i) worst = std::fmax(worst, std::fabs(a.Data()[i] - b.Data()[i]));
    return worst;
}

float MaxAbsElement(const Matrix4x4& a) {
    float worst = 0;
    for (int i = 0; i < 16; ++i) worst = std::fmax(worst, std::fabs(a.Data()[i]));
    return worst;
}

}  // namespace

TEST(Matrix4x4Test, TRSPlacesPointsAsScaleThenRotateThenTranslate) {
    for (const Placement& p : kPlacements) {
        Quaternion q = Quaternion::Euler(p.euler);
        Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
        Vector3 local{0.3f, -1.2f, 2};
        EXPECT_VEC_NEAR(m.MultiplyPoint3x4(local), p.position + q * Vector3::Scale(p.scale, local), 1e-4f);
        // The bottom row of a TRS matrix is 0, 0, 0, 1, so the division by w in MultiplyPoint
        // changes nothing and both methods agree.
        EXPECT_VEC_NEAR(m.MultiplyPoint(local), m.MultiplyPoint3x4(local), 1e-5f);
        EXPECT_LT(MaxAbsDifference(m, Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(p.scale)),
                  1e-5f);
    }
}

TEST(Matrix4x4Test, InverseUndoesTRS) {
    for (const Placement& p : kPlacements) {
        Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        Matrix4x4 inv = m.Inverse();
        // Float rounding grows with the sizes of the two factors (large offsets, tiny scales).
        float tolerance = 1e-6f * MaxAbsElement(m) * MaxAbsElement(inv);
        // Both orders are checked, as each is rounded differently.
        EXPECT_LT(MaxAbsDifference(m * inv, Matrix4x4::Identity()), tolerance);
        EXPECT_LT(MaxAbsDifference(inv * m, Matrix4x4::Identity()), tolerance);
        Vector3 world{1, 2, 3};
        EXPECT_VEC_NEAR(m.MultiplyPoint3x4(inv.MultiplyPoint3x4(world)), world, 1e-3f);
    }
    // A scale of 0 on y flattens space and cannot be undone; Inverse then returns the identity
    // instead of dividing by a zero determinant.
    Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(singular.Inverse(), Matrix4x4::Identity());
}

TEST(Matrix4x4Test, PointsTakeTheTranslationAndDirectionsDoNot) {
    // The quarter turn about y sends forward (0, 0, 1) to (1, 0, 0), and the scale makes it 2
    // long. A point then also gets the offset of 10, which gives 12.
    Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    EXPECT_VEC_NEAR(m.MultiplyPoint3x4(Vector3::Forward()), Vector3(12, 0, 0), 1e-5f);
    EXPECT_VEC_NEAR(m.MultiplyVector(Vector3::Forward()), Vector3(2, 0, 0), 1e-5f);
    // w decides whether the translation counts: 0 for a direction, 1 for a point, and the product
    // keeps it.
    Vector4 direction = m * Vector4(Vector3::Forward(), 0);
    Vector4 point = m * Vector4(Vector3::Forward(), 1);
    EXPECT_VEC_NEAR(direction.XYZ(), m.MultiplyVector(Vector3::Forward()), 1e-6f);
    EXPECT_EQ(direction.w, 0);
    EXPECT_VEC_NEAR(point.XYZ(), m.MultiplyPoint3x4(Vector3::Forward()), 1e-6f);
    EXPECT_EQ(point.w, 1);
}

TEST(Matrix4x4Test, ProductAppliesTheRightFactorFirst) {
    // Both factors rotate and scale unevenly, so swapping them would give a different point.
    Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 1});
    Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::Euler(0, -70, 0), {3, 1, 1});
    Vector3 p{0.5f, 1, -2};
    EXPECT_VEC_NEAR((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)), 1e-4f);
    EXPECT_EQ(a.Transpose().Transpose(), a);
    EXPECT_EQ(a.GetRow(1), a.Transpose().GetColumn(1));
}

TEST(Matrix4x4Test, ProjectionsMapTheViewVolumeOntoTheUnitCube) {
    Matrix4x4 persp = Matrix4x4::Perspective(60, 0.5f, 0.3f, 100);
    // The view looks along negative z, so the near plane at distance 0.3 is z = -0.3. It maps to
    // depth -1 and the far plane to 1.
    EXPECT_NEAR(persp.MultiplyPoint({0, 0, -0.3f}).z, -1, 1e-4f);
    EXPECT_NEAR(persp.MultiplyPoint({0, 0, -100}).z, 1, 1e-4f);
    // Half of the 60 degree vertical field, converted to radians: 10 * tan(30°) is about 5.77, and
    // half the width is then about 2.89.
    float halfHeight = 10 * std::tan(30 * 0.017453292f);
    // The top-right corner of the view at distance 10 (aspect 0.5: half as wide as high).
    Vector3 corner = persp.MultiplyPoint({halfHeight * 0.5f, halfHeight, -10});
    EXPECT_NEAR(corner.x, 1, 1e-4f);
    EXPECT_NEAR(corner.y, 1, 1e-4f);

    // The volume is off centre in y, from -1 to 3, so the matrix needs an offset as well as a
    // scale to send its corners to -1 and 1.
    Matrix4x4 ortho = Matrix4x4::Orthographic(-2, 2, -1, 3, 0.1f, 10);
    EXPECT_VEC_NEAR(ortho.MultiplyPoint({-2, -1, -0.1f}), Vector3(-1, -1, -1), 1e-5f);
    EXPECT_VEC_NEAR(ortho.MultiplyPoint({2, 3, -10}), Vector3(1, 1, 1), 1e-5f);
}
