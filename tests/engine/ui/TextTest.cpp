// What a Text with a drop shadow puts in the draw list: the glyphs twice in one batch, the shadow's
// first (under the text), moved by the offset in canvas pixels and faded with the text.

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

// Each test first draws the label without a shadow as a baseline, then changes fields and compares
// the next frame's vertices with it.
class TextShadowTest : public uitest::UiFixture {
protected:
    TextShadowTest() {
        ui.SetOutput(UiRenderer::Output::None);
        canvas = MakeCanvas();
        RectTransform* rect =
            MakeRect(canvas->GetGameObject(), "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
        label = rect->GetGameObject()->AddComponent<Text>();
        // Two lines, so the shadow must come before the glyphs of the whole text and not just
        // before its own line.
        label->text = "Go!\nRun";
        label->fontSize = 80;
        label->alignment = TextAnchor::MiddleCenter;
    }

    // Returns the renderer's own list, which the next frame rebuilds. Copy the vertices, as the
    // first test does, to compare two frames.
    const UiDrawList& Draw() {
        world.Frame(FRAME);
        return ui.GetDrawList();
    }

    UiRenderer& ui = world.GetOrAddSubsystem<UiRenderer>();
    Canvas* canvas = nullptr;
    Text* label = nullptr;
};

TEST_F(TextShadowTest, TheShadowGlyphsComeFirstOffsetInTheSameBatch) {
    // At half the reference size the canvas scales by 0.5: the offset is in canvas pixels.
    Screen::SetSize(540, 960);
    // A copy, because the second Draw() below changes the list it came from.
    const std::vector<UiVertex> small = Draw().GetVertices();
    // A glyph takes six vertices and neither line has more than three glyphs, so more than 24
    // vertices need both lines.
    ASSERT_GT(small.size(), 6u * 4) << "the glyphs of both lines";
    label->shadowColor = {0.1f, 0.2f, 0.3f, 0.5f};
    // Scaled by 0.5 this becomes (4, -6) on the screen, the shift checked below.
    label->shadowOffset = {8, -12};
    const UiDrawList& list = Draw();
    const std::vector<UiVertex>& shadowed = list.GetVertices();
    ASSERT_EQ(shadowed.size(), 2 * small.size());
    EXPECT_EQ(list.GetBatches().size(), 1u) << "one draw call for the text and its shadow";
    const Color32 shade = Color{0.1f, 0.2f, 0.3f, 0.5f}.ToColor32();
    const Color32 white = Color::White().ToColor32();
    for (size_t i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const UiVertex& shadow = shadowed[i];
        // The first half of the list is the shadow, the second half the text in the same glyph
        // order, so glyph vertex i sits small.size() further on.
        const UiVertex& glyph = shadowed[small.size() + i];
        EXPECT_NEAR(shadow.x, small[i].x + 4, 1e-3f);
        EXPECT_NEAR(shadow.y, small[i].y - 6, 1e-3f);
        EXPECT_EQ(shadow.u, small[i].u);
        EXPECT_EQ(shadow.v, small[i].v);
        EXPECT_EQ(shadow.color, shade);
        EXPECT_EQ(glyph.x, small[i].x) << "the text itself stays where it was";
        EXPECT_EQ(glyph.y, small[i].y);
        EXPECT_EQ(glyph.color, white);
    }
}

TEST_F(TextShadowTest, TheShadowFadesWithTheTextAndIsOffByDefault) {
    const size_t glyphVertices = Draw().GetVertices().size();
    label->shadowColor = {0, 0, 0, 0.5f};
    label->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    label->color = {1, 1, 1, 0.5f};
    const std::vector<UiVertex>& faded = Draw().GetVertices();
    ASSERT_EQ(faded.size(), 2 * glyphVertices);
    EXPECT_EQ(faded.front().color.a, Color(0, 0, 0, 0.125f).ToColor32().a) << "shadow alpha × text alpha × group";
    EXPECT_EQ(faded.back().color.a, Color(1, 1, 1, 0.25f).ToColor32().a);

    // The shadow colour still has alpha 0.5 here, so it is the text's alpha of 0 that removes
    // both.
    label->color = {1, 1, 1, 0};
    EXPECT_TRUE(Draw().GetVertices().empty()) << "an invisible text casts no shadow";
    label->color = Color::White();
    // A clear shadow adds no vertices at all, rather than a second set that cannot be seen.
    label->shadowColor = Color::Clear();
    EXPECT_EQ(Draw().GetVertices().size(), glyphVertices);
}

}  // namespace
