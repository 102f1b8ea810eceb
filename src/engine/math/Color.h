#pragma once
// Linear RGBA colour with float channels, nominally in [0, 1] (values outside are kept until converted
// to 8 bits). Default-constructed it is (0, 0, 0, 0), i.e. Clear; the named colours are opaque.

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color32.h"

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 1, 0, 1}; }
    static constexpr Color Cyan() { return {0, 1, 1, 1}; }
    static constexpr Color Magenta() { return {1, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Grey() { return Gray(); }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    /// Channel-wise product (tinting).
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr Color& operator+=(Color o) { return *this = *this + o; }
    constexpr Color& operator*=(Color o) { return *this = *this * o; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    /// Exact channel-wise equality.
    constexpr bool operator==(const Color&) const = default;

    /// The same colour with alpha replaced.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    /// Interpolation with t clamped to [0, 1].
    static constexpr Color Lerp(Color a, Color b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return LerpUnclamped(a, b, t);
    }
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    /// Each channel clamped to [0, 1] and rounded to the nearest of 0–255 (NaN gives 0), so that
    /// FromColor32(c).ToColor32() == c for every c.
    Color32 ToColor32() const;
    /// Each channel divided by 255.
    static Color FromColor32(Color32 c);
    /// "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view hex);
    /// "#RRGGBBAA" in upper case, or "#RRGGBB" without alpha; channels as ToColor32 rounds them.
    std::string ToHex(bool includeAlpha = true) const;
};

constexpr Color operator*(float s, Color c) { return c * s; }

}  // namespace engine
