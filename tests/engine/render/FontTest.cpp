// Laying out text in the bundled font: widths, kerning, the line's box and its anchors, characters
// the font lacks, and fonts that cannot be loaded.

#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's world or font member.
// If the load in SetUp fails, its ASSERT is fatal and the test body is skipped, so the bodies use
// the font without checking it again.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Load(Font::DEFAULT_NAME);
        ASSERT_TRUE(font->IsLoaded());
    }

    // Fills a new TextLayout on each call, so no quads carry over from an earlier text. At the
    // default height of 1, widths and positions come out in line heights.
    TextLayout Layout(std::string_view text, float height = 1) const {
        TextLayout layout;
        font->Layout(text, height, layout);
        return layout;
    }

    test::TestWorld world;
    std::shared_ptr<const Font> font;
};

TEST_F(FontTest, TheLineBoxIsTheHeightAskedForAndWidthsScaleWithIt) {
    const TextLayout one = Layout("+20", 1);
    // The descent is negative, below the baseline at 0, so subtracting it adds the two parts: an
    // ascent of 0.8 and a descent of -0.2 would make a box of 1.
    EXPECT_NEAR(one.ascent - one.descent, 1, 1e-5f);
    EXPECT_GT(one.ascent, 0.5f);
    EXPECT_LT(one.descent, 0);

    const TextLayout big = Layout("+20", 48);
    EXPECT_NEAR(big.ascent - big.descent, 48, 1e-3f);
    // The tolerance is looser than at height 1 because the float error grows with the factor of
    // 48.
    EXPECT_NEAR(big.width, one.width * 48, 1e-3f);
    ASSERT_EQ(big.quads.size(), 3u);
    EXPECT_NEAR(big.quads[2].max.x, one.quads[2].max.x * 48, 1e-3f);
    // Digits and signs stand within the line's box (give or take the quads' one-pixel margin).
    const float margin = 2.0f / Font::ATLAS_PIXEL_HEIGHT;
    // The quads checked are those of height 1, because the margin is a fraction of one line
    // height. At height 48 it would have to be scaled too.
    for (const TextQuad& q : one.quads) {
        EXPECT_GE(q.min.y, one.descent - margin);
        EXPECT_LE(q.max.y, one.ascent + margin);
        EXPECT_LT(q.min.x, q.max.x);
        EXPECT_LT(q.min.y, q.max.y);
    }
}

TEST_F(FontTest, LongerAndWiderTextIsWiderAndGlyphsAdvanceAlongTheLine) {
    struct Case {
        const char* narrower;
        const char* wider;
    };
    // "i" and "W" are one character each, so that pair fails if widths come from a character count
    // and not from each glyph's own advance. The empty string must still lay out, narrower than
    // one digit.
    const Case cases[] = {{"", "1"}, {"1", "11"}, {"+2", "+20"}, {"i", "W"}, {"x2", "x20"}, {"-5", "-5 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.narrower) + " < " + c.wider);
        EXPECT_LT(Layout(c.narrower).width, Layout(c.wider).width);
    }

    const std::string line = "Formula 1+2x3:4-5";
    const TextLayout layout = Layout(line);
    // The line has 17 characters, one of them a space, which moves the pen without leaving a quad:
    // 16 quads.
    EXPECT_EQ(layout.quads.size(), line.size() - 1) << "one quad per glyph, none for the space";
    for (size_t i = 1; i < layout.quads.size(); ++i) EXPECT_GT(layout.quads[i].min.x, layout.quads[i - 1].min.x) << i;
    // The last quad need not end exactly at the width, since a glyph's ink and its advance differ,
    // so its right edge may fall a little short or stick out by a tenth of a line.
    EXPECT_GE(layout.quads.back().max.x, layout.width * 0.9f);
    EXPECT_LE(layout.quads.back().max.x, layout.width + 0.1f);

    // Kerning pulls pairs such as "AV" together: narrower than the two letters set apart.
    EXPECT_LT(Layout("AV").width, Layout("A").width + Layout("V").width - 0.01f);
    EXPECT_NEAR(Layout("11").width, 2 * Layout("1").width, 1e-5f) << "digits do not kern";
}

TEST_F(FontTest, AnchorsNameThePointsOfTheLineBox) {
    // Filled in by hand, so the expected points don't depend on the metrics of the bundled font.
    TextLayout layout;
    layout.width = 2;
    layout.ascent = 0.8f;
    layout.descent = -0.2f;
    struct Case {
        TextAnchor anchor;
        Vector2 point;
    };
    // The middle is halfway between ascent and descent, (0.8 + -0.2) / 2 = 0.3, and not half the
    // height, 0.5, because y is measured from the baseline.
    const Case cases[] = {
        {TextAnchor::UpperLeft, {0, 0.8f}},  {TextAnchor::UpperCenter, {1, 0.8f}},  {TextAnchor::UpperRight, {2, 0.8f}},
        {TextAnchor::MiddleLeft, {0, 0.3f}}, {TextAnchor::MiddleCenter, {1, 0.3f}}, {TextAnchor::MiddleRight, {2, 0.3f}},
        {TextAnchor::LowerLeft, {0, -0.2f}}, {TextAnchor::LowerCenter, {1, -0.2f}}, {TextAnchor::LowerRight, {2, -0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const Vector2 point = layout.AnchorPoint(c.anchor);
        EXPECT_NEAR(point.x, c.point.x, 1e-6f);
        EXPECT_NEAR(point.y, c.point.y, 1e-6f);
    }
}

TEST_F(FontTest, TheAtlasIsWhiteWithCoverageWhereEachGlyphsQuadLooks) {
    const Texture2D& atlas = *font->GetAtlas();
    ASSERT_FALSE(atlas.Empty());
    EXPECT_EQ(atlas.GetFormat(), Texture2D::Format::Alpha8) << "one byte a texel: the letters are white throughout";
    // A wholly blank atlas would pass the colour check below, so at least one texel must also have
    // coverage.
    bool anyCovered = false;
    for (int y = 0; y < atlas.Height(); ++y)
        for (int x = 0; x < atlas.Width(); ++x) {
            const Color32 p = atlas.GetPixel(x, y);
            ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "glyph edges would darken if the colour were not white";
            anyCovered = anyCovered || p.a > 0;
        }
    EXPECT_TRUE(anyCovered);

    // The middle of an "I" is solid ink; its quad's top is higher in the atlas than its bottom.
    const TextQuad i = Layout("I").quads.at(0);
    EXPECT_GT(i.uvMax.y, i.uvMin.y);
    // Turns a uv into a texel by scaling and cutting off the fraction. It needs uv below 1:
    // exactly 1 would give the column or row just past the last.
    auto alphaAt = [&](Vector2 uv) {
        return atlas.GetPixel(static_cast<int>(uv.x * atlas.Width()), static_cast<int>(uv.y * atlas.Height())).a;
    };
    EXPECT_GT(alphaAt((i.uvMin + i.uvMax) * 0.5f), 200);
    EXPECT_EQ(alphaAt(i.uvMin), 0) << "the quad's corner lies in the blank margin around the glyph";

    for (uint32_t sign : {0x2212u, 0xD7u, 0xF7u}) EXPECT_TRUE(font->HasGlyph(sign)) << sign;  // − × ÷
}

TEST_F(FontTest, CharactersTheFontLacksAreDrawnAsAQuestionMarkWarnedOnce) {
    // The uv rectangle tells which glyph of the atlas a quad shows, wherever it stands on the
    // line, so it is what the replaced characters are compared with.
    const TextQuad question = Layout("?").quads.at(0);
    struct Case {
        const char* what;
        std::string text;
        std::string warning;
    };
    // The literals are split before "b" because b is a hex digit, and "\x83b" would be read as one
    // escape. The snowman's three bytes decode to the single character U+2603, while 0xFF never
    // occurs in valid UTF-8 and is reported as U+FFFD.
    const Case cases[] = {
        {"a character outside the atlas", "a\xE2\x98\x83" "b", "U+2603"},  // a snowman
        {"broken UTF-8", "a\xFF" "b", "U+FFFD"},
        {"a control character", "a\tb", "U+0009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        TextLayout layout = Layout(c.text);
        // The second layout of the same text must add no warning: the count below covers both
        // calls.
        Layout(c.text);
        ASSERT_EQ(layout.quads.size(), 3u);
        EXPECT_EQ(layout.quads[1].uvMin, question.uvMin);
        EXPECT_EQ(layout.quads[1].uvMax, question.uvMax);
        EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.warning));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, Font::DEFAULT_NAME));
    }
    // Characters in the atlas beyond ASCII are their own glyphs.
    LogCapture capture;
    const TextLayout signs = Layout("\xE2\x88\x92" "5 \xC3\x97" "2 \xC3\xB7" "3");  // −5 ×2 ÷3
    EXPECT_EQ(signs.quads.size(), 6u);
    EXPECT_NE(signs.quads[0].uvMin, question.uvMin);
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(FontTest, AFontThatCannotBeLoadedLogsOneErrorAndLaysOutNothing) {
    struct Case {
        const char* what;
        std::string name;
        std::string fragment;
    };
    const Case cases[] = {
        {"no such file", "Fonts/NoSuchFont", "Fonts/NoSuchFont"},
        {"a rejected name", "../Fonts/DejaVuSans-Bold", "'..'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        std::shared_ptr<const Font> broken = Font::Load(c.name);
        // A failed load still gives an object, so callers can lay out text without a null check
        // and ask IsLoaded if they care.
        ASSERT_NE(broken, nullptr);
        EXPECT_FALSE(broken->IsLoaded());
        EXPECT_EQ(broken->GetAtlas(), nullptr);
        EXPECT_EQ(Font::Load(c.name), broken) << "the failure is remembered, not retried every frame";
        TextLayout layout;
        // A leftover quad shows that Layout empties what it is given even when the font has
        // nothing to draw.
        layout.quads.push_back({});
        broken->Layout("+20", 1, layout);
        EXPECT_TRUE(layout.quads.empty());
        EXPECT_EQ(layout.width, 0);
        // One error for everything since the capture began: two loads and a layout.
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.fragment));
    }

    LogCapture capture;
    // The bytes come from memory, so the name serves only to identify the font in the error.
    std::shared_ptr<const Font> garbage = Font::FromBytes("Fonts/Garbage", std::vector<uint8_t>(4096, 0x5A));
    EXPECT_FALSE(garbage->IsLoaded());
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Fonts/Garbage"));
    EXPECT_FALSE(Font::FromBytes("Fonts/Empty", {})->IsLoaded());
}

}  // namespace
