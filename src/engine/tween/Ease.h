#pragma once
// Named easing curves for tweens: the standard (Penner) in/out/in-out families. Each curve maps a
// progress t in [0, 1] to f(t) with f(0) = 0 and f(1) = 1; Back and Elastic leave [0, 1] in between.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Count
};

/// The ease every tween starts with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// Overshoot of the Back curves.
inline constexpr float kBackOvershoot = 1.70158f;

/// The curve's value at progress t; t is clamped to [0, 1], so the ends are exactly 0 and 1.
float EvaluateEase(Ease ease, float t);
/// The name content uses for the curve ("OutQuad"); "" for Ease::Count.
std::string_view EaseName(Ease ease);
/// The curve with this exact name (as EaseName spells it), or nullopt.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
