/*
 * Compares easing curves with tabulated values at five evenly spaced points, then walks the whole
 * Ease enumeration for the rules that hold for each curve: exact ends, clamped progress and a name
 * that leads back to the same value. The table covers a selection of curves, while the walk also
 * picks up a newly added one.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using engine::Ease;
using engine::EaseFromName;
using engine::EaseName;
using engine::EvaluateEase;

namespace {

// Expected values from Penner's original formulation of each curve (period 0.3, or 0.45 for in-out,
// for Elastic; overshoot 1.70158 for Back), independent of how Ease.cpp writes them.
struct EaseCase {
    Ease ease;
    float at[5];  // t = 0, 0.25, 0.5, 0.75, 1
};

// In-out curves are point-symmetric about (0.5, 0.5), so their entries at 0.25 and 0.75 add up to
// 1: for InOutBack, -0.0997 + 1.0997. Back and Elastic leave [0, 1] between their ends.
constexpr EaseCase kCases[] = {
    {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
    {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {Ease::InCubic, {0, 0.015625f, 0.125f, 0.421875f, 1}},
    {Ease::InOutQuart, {0, 0.03125f, 0.5f, 0.96875f, 1}},
    {Ease::OutQuint, {0, 0.7626953f, 0.96875f, 0.9990234f, 1}},
    {Ease::InOutSine, {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
    {Ease::OutExpo, {0, 0.8232233f, 0.96875f, 0.9944757f, 1}},
    {Ease::InOutExpo, {0, 0.015625f, 0.5f, 0.984375f, 1}},
    {Ease::InCirc, {0, 0.03175416f, 0.1339746f, 0.3385622f, 1}},
    {Ease::OutBack, {0, 0.8174097f, 1.087697f, 1.064137f, 1}},
    {Ease::InOutBack, {0, -0.09968184f, 0.5f, 1.099682f, 1}},
    {Ease::InElastic, {0, -0.005524272f, -0.015625f, 0.08838835f, 1}},
    {Ease::OutElastic, {0, 0.9116117f, 1.015625f, 1.005524f, 1}},
    {Ease::InOutElastic, {0, 0.01196944f, 0.5f, 0.9880306f, 1}},
    {Ease::OutBounce, {0, 0.4726562f, 0.765625f, 0.9726562f, 1}},
    {Ease::InOutBounce, {0, 0.1171875f, 0.5f, 0.8828125f, 1}},
};

TEST(EaseTest, CurvesMatchTheStandardFormulas) {
    for (const EaseCase& c : kCases)
        for (int i = 0; i < 5; ++i) {
            // Quarters are exact in a float, so the tolerance below only has to cover the curve's
            // own arithmetic.
            float t = i * 0.25f;
            EXPECT_NEAR(EvaluateEase(c.ease, t), c.at[i], 1e-6f) << EaseName(c.ease) << " at t = " << t;
        }
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.5f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::OutBounce, 0.5f), 0.765625f);
}

TEST(EaseTest, EveryCurveEndsExactlyAndIsFoundByName) {
    // Relies on the enumerators running from 0 without gaps, with Count last.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_EQ(EvaluateEase(ease, 0), 0.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 1), 1.0f) << EaseName(ease);
        // Progress outside [0, 1] is clamped, so a curve never runs past its ends.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.0f) << EaseName(ease);
        // Also catches two curves sharing a name, since the lookup could return only one of them.
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease) << EaseName(ease);
    }
    EXPECT_EQ(EaseName(Ease::InOutElastic), "InOutElastic");
    // The lookup is case-sensitive, and an unknown name gives an empty result, not a default
    // curve.
    EXPECT_EQ(EaseFromName("outQuad"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
}

}  // namespace
