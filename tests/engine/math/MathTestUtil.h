/*
 * EXPECT_VEC_NEAR and EXPECT_SAME_ROTATION hand the source text and the values of their arguments
 * to a predicate function, which returns a gtest AssertionResult. On failure the message is built
 * with PrintToString, which picks up the PrintTo overloads.
 */
#pragma once
// Tolerant comparisons and readable failure output for the maths tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// Must be in the namespace of Vector3 and Quaternion, because gtest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(Vector3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Quaternion q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace engine

namespace mathtest {

// The unnamed third string is the text of the tolerance argument; EXPECT_PRED_FORMAT3 passes one
// string per value, so it has to be accepted.
inline testing::AssertionResult VecNear(const char* ae, const char* be, const char*, engine::Vector3 a,
                                        engine::Vector3 b, float tolerance) {
    // The tolerance applies to each axis, not to the distance. A NaN component makes its
    // comparison false and so fails.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ae << " = " << testing::PrintToString(a) << " but " << be << " = "
                                       << testing::PrintToString(b) << " (tolerance " << tolerance << ")";
}

/// Same rotation (q and −q are the same), within `degrees`.
inline testing::AssertionResult SameRotation(const char* ae, const char* be, const char*, engine::Quaternion a,
                                             engine::Quaternion b, float degrees) {
    float angle = engine::Quaternion::Angle(a, b);
    if (angle <= degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << ae << " = " << testing::PrintToString(a) << " and " << be << " = "
                                       << testing::PrintToString(b) << " differ by " << angle << "°";
}

}  // namespace mathtest

// The leading :: lets the macros work from inside any namespace.
#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::mathtest::VecNear, a, b, tol)
#define EXPECT_SAME_ROTATION(a, b, deg) EXPECT_PRED_FORMAT3(::mathtest::SameRotation, a, b, deg)
