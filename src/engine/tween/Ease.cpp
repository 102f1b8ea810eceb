/*
 * Maps progress from 0 to 1 onto easing curves and converts the curves to and from their names.
 * EvaluateEase settles both ends itself and passes only values strictly between them to Evaluate,
 * which holds one formula per curve. The name table is indexed by enum value, so its order must
 * follow that of Ease.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four parabolas that meet at height 1. Since n = d * d, the first reaches 1 at t = 1 / d; the
// second, centred on 1.5 / d with half-width 0.5 / d, dips to 0.75 and returns to 0.75 + 0.25 = 1.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// In double, so the float result is the correctly rounded curve value on every build.
double Evaluate(Ease ease, double t) {
    // c3 = c1 + 1 makes InBack end at c3 - c1 = 1.
    constexpr double c1 = kBackOvershoot, c2 = c1 * 1.525, c3 = c1 + 1;
    // Angular factors for the elastic sines: one swing lasts 3 units of 10t with c4 and 4.5 units
    // of 20t with c5.
    constexpr double c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
    // Out curves are In curves mirrored through u: OutQuad at 0.25 has u = 0.75 and gives 1 -
    // 0.5625 = 0.4375.
    const double u = 1 - t;  // progress left
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - u * u;
        // The InOut forms squeeze the In curve into the first half and mirror it in the second:
        // 0.25 gives 0.125 and 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - u * u * u;
        case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - u * u * u * u;
        case Ease::InOutQuart: return t < 0.5 ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - u * u * u * u * u;
        case Ease::InOutQuint: return t < 0.5 ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5) / 2;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo: return std::pow(2, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo: return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - u * u);
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
        // With a positive c1 this is below 0 until t reaches c1 / c3, so callers can't assume
        // results within [0, 1].
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
        case Ease::InOutBack:
            return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                           : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        // The offset 10.75 puts the sine at -1 when t = 1, so the curve arrives at exactly the
        // full value.
        case Ease::InElastic: return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
        case Ease::OutElastic: return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                           : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - OutBounce(u);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        // Count is no curve; it and values outside the enum fall through to linear.
        case Ease::Count: break;
    }
    return t;
}

constexpr std::string_view kNames[] = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// This checks the number of names only; a swapped pair would still compile.
static_assert(std::size(kNames) == static_cast<size_t>(Ease::Count), "every ease needs a name");

}  // namespace

// NaN fails the t > 0 test and so gives 0.
float EvaluateEase(Ease ease, float t) {
    // The ends are pinned here rather than left to each formula: Expo and Elastic only approach them,
    // and a tween relies on f(1) == 1 to land on its end value exactly.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(Evaluate(ease, t));
}

// A value outside the table gives an empty view.
std::string_view EaseName(Ease ease) {
    auto index = static_cast<size_t>(ease);
    return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

// The match is exact, including case; an unknown name gives nullopt.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
