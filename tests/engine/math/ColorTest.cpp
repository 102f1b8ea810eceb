/*
 * Checks the float Color type against its two other forms, the byte-based Color32 and "#RRGGBB" or
 * "#RRGGBBAA" text, and then its arithmetic. Conversions are tested in both directions, so a
 * change to rounding or digit order on one side shows up as a failed round trip.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/Color.h"

using engine::Color;
using engine::Color32;

TEST(ColorTest, EveryByteSurvivesARoundTrip) {
    for (int k = 0; k < 256; ++k) {
        auto b = static_cast<uint8_t>(k);
        // The channels get different values, so swapped ones are noticed: k = 10 gives 10, 245,
        // 10, 5.
        Color32 c{b, static_cast<uint8_t>(255 - k), b, static_cast<uint8_t>(k / 2)};
        EXPECT_EQ(Color::FromColor32(c).ToColor32(), c) << k;
    }
}

TEST(ColorTest, ToColor32ClampsAndRoundsToNearest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 is 127.5, which goes up to 128; out-of-range values clamp, and NaN becomes 0.
    EXPECT_EQ(Color(-0.5f, 1.5f, 0.5f, nan).ToColor32(), Color32(0, 255, 128, 0));
    EXPECT_EQ(Color(0.499f / 255, 254.6f / 255, 1, 1).ToColor32(), Color32(0, 255, 255, 255));
}

TEST(ColorTest, FromHexReadsSixOrEightDigits) {
    // With six digits alpha defaults to 1.
    EXPECT_EQ(Color::FromHex("#FF8000"), Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(Color::FromHex("#ff800040"), Color(1, 128 / 255.0f, 0, 64 / 255.0f));
    EXPECT_EQ(Color::FromHex("#00000000"), Color::Clear());
    EXPECT_EQ(Color::FromHex("#aBcDeF")->ToColor32(), Color32(0xAB, 0xCD, 0xEF, 0xFF));
}

TEST(ColorTest, FromHexRejectsMalformedText) {
    // Covers 5, 7 and 9 digits, a missing '#', surrounding spaces, and a sign that a general
    // number parser might accept.
    for (const char* text : {"", "#", "FF8000", "#FF800", "#FF8000F", "#FF8000FF0", "#GG0000", " #FF8000",
                             "#FF8000 ", "#-F8000", "0xFF8000"}) {
        EXPECT_EQ(Color::FromHex(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(ColorTest, ToHexWritesWhatFromHexReads) {
    EXPECT_EQ(Color(1, 128 / 255.0f, 0, 64 / 255.0f).ToHex(), "#FF800040");
    EXPECT_EQ(Color::Red().ToHex(false), "#FF0000");
    for (const char* text : {"#12AB9F", "#00FF7F80"}) {
        // Nine characters are '#' plus eight digits, so only then is alpha written.
        std::string hex = Color::FromHex(text)->ToHex(std::string_view(text).size() == 9);
        EXPECT_EQ(hex, text);
    }
}

TEST(ColorTest, ArithmeticAndLerp) {
    EXPECT_EQ(Color(), Color::Clear());
    EXPECT_EQ(Color::White() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
    // Sums are not clamped: the two alphas of 1 add up to 2.
    EXPECT_EQ(Color::Red() + Color::Green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
    // Twice the way from black to gray (0.5) reaches 1, while alpha stays 1 because both ends have
    // it.
    EXPECT_EQ(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2), Color(1, 1, 1, 1));
    EXPECT_EQ(Color::Blue().WithAlpha(0.25f), Color(0, 0, 1, 0.25f));
}
