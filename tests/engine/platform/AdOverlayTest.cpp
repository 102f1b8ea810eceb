// What the screen UI draws for the ads (the list it builds, without GL): an ad covering the screen
// over every canvas and under the toast, its close button where the taps are looked for, and banners
// at their place.

#include "engine/platform/AdOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

/// One quad of the draw list: its bounding box, colour and whether it samples a picture.
struct Quad {
    UiRect box;
    Color32 color;
    bool textured = false;
};

// Tests compare the list of quads before and after they change the overlay. A quad is recognised
// by its exact box and colour, so the 1080 by 1920 screen set in SetUp fixes the numbers in every
// expected rectangle. The y axis points up: y = 0 is the bottom edge.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        ui.SetOutput(UiRenderer::Output::None);
        // A red canvas over the whole screen, the game's UI under the ad.
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        // With an order this high, an ad that merely took a place among the canvases could end up
        // under the red one, and the order check would fail.
        canvas->sortOrder = 1000;
        auto child = GameObject::CreateDetached("Red");
        auto* rect = child->AddComponent<RectTransform>();
        // Anchors from 0 to 1 with no extra size stretch the image over its parent, so its box
        // equals `screen` exactly, as Find requires.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        child->AddComponent<Image>()->color = Color::Red();
        canvas->GetGameObject()->AddChild(std::move(child));
    }
    // Runs one frame so the UI is laid out again, then cuts the vertices of each batch into groups
    // of six, the two triangles of a quad. The result keeps draw order, so a higher index means
    // drawn later, that is, on top.
    std::vector<Quad> Draw() {
        world.Frame(FRAME);
        std::vector<Quad> quads;
        const UiDrawList& list = ui.GetDrawList();
        for (const UiBatch& batch : list.GetBatches())
            for (size_t v = batch.firstVertex; v + 6 <= batch.firstVertex + batch.vertexCount; v += 6) {
                // The box starts inside out, so the first vertex replaces both corners.
                Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
                for (size_t i = v; i < v + 6; ++i) {
                    const UiVertex& vertex = list.GetVertices()[i];
                    lo = {std::min(lo.x, vertex.x), std::min(lo.y, vertex.y)};
                    hi = {std::max(hi.x, vertex.x), std::max(hi.y, vertex.y)};
                }
                // The first vertex's colour stands for the whole quad.
                quads.push_back({UiRect::MinMax(lo, hi), list.GetVertices()[v].color,
                                 batch.texture.kind != UiTexture::Kind::Solid});
            }
        return quads;
    }
    /// Index of the first plain quad of `color` covering `box`, or -1.
    static int Find(const std::vector<Quad>& quads, const UiRect& box, Color color) {
        for (size_t i = 0; i < quads.size(); ++i)
            if (!quads[i].textured && quads[i].color == color.ToColor32() && quads[i].box == box) return static_cast<int>(i);
        return -1;
    }
    /// Textured (text) quads lying inside `box`.
    static int TextInside(const std::vector<Quad>& quads, const UiRect& box) {
        int count = 0;
        // Testing the lower corner and the centre, not the whole box, lets a glyph count even if
        // its far edge spills slightly over.
        for (const Quad& q : quads)
            count += q.textured && box.Contains(q.box.Min()) && box.Contains(q.box.Center()) ? 1 : 0;
        return count;
    }

    // Has to be declared before `ui` and `overlay`, which are references to subsystems taken from
    // it.
    test::TestWorld world;  // the shipped font
    UiRenderer& ui = world.GetOrAddSubsystem<UiRenderer>();
    AdOverlay& overlay = world.GetOrAddSubsystem<AdOverlay>();
    const UiRect screen{0, 0, 1080, 1920};
};

TEST_F(AdOverlayTest, AnAdCoversEveryCanvasAndTheToastStaysOnTop) {
    // Also the index the ad's cover must get: if the canvas alone gives 1 quad at index 0, the
    // cover has to be at index 1.
    const size_t canvasOnly = Draw().size();
    AdOverlay::FullScreen ad;
    // The two texts have 13 and 9 characters besides spaces, 22 in all, which the later check for
    // at least 20 glyphs counts on.
    ad.title = "Advertisement";
    ad.detail = "Reward in 5";
    ad.closable = true;
    overlay.ShowFullScreen(ad);
    DesktopToast::Show("Thanks!");
    const std::vector<Quad> quads = Draw();

    const int red = Find(quads, screen, Color::Red());
    const int cover = Find(quads, screen, AdOverlay::BACKGROUND);
    ASSERT_GE(red, 0);
    ASSERT_GE(cover, 0);
    EXPECT_GT(cover, red) << "the ad is drawn over the canvases";
    EXPECT_EQ(static_cast<size_t>(cover), canvasOnly) << "nothing of the game's UI comes after it";

    const UiRect close = AdOverlay::CloseButtonRect();
    const int button = Find(quads, close, AdOverlay::CLOSE_BACKGROUND);
    // As `cover` is already known to be 0 or more, this also rules out the -1 of a missing button.
    ASSERT_GT(button, cover);
    EXPECT_GT(TextInside(quads, close), 0) << "the button is labelled";
    EXPECT_GE(close.x, 540) << "at the top right";
    EXPECT_GE(close.y, 960);
    EXPECT_LE(close.XMax(), 1080);
    EXPECT_LE(close.YMax(), 1920);
    // "Advertisement" and "Reward in 5" as glyphs across the middle of the screen.
    EXPECT_GE(TextInside(quads, {0, 1920 * 0.4f, 1080, 1920 * 0.25f}), 20);

    int toast = -1;
    // The toast's box is not known here, so it is found by colour alone; with no break, the last
    // match wins.
    for (size_t i = 0; i < quads.size(); ++i)
        if (!quads[i].textured && quads[i].color == UiRenderer::TOAST_BACKGROUND.ToColor32()) toast = static_cast<int>(i);
    EXPECT_GT(toast, button) << "a toast shows over the ad, as on the phone";
}

TEST_F(AdOverlayTest, WithoutCloseButtonOrAdNothingOfThemIsDrawn) {
    const size_t canvasOnly = Draw().size();
    AdOverlay::FullScreen ad;
    // `closable` keeps its default, and no close button may appear.
    ad.title = "Advertisement";
    const int token = overlay.ShowFullScreen(ad);
    std::vector<Quad> quads = Draw();
    EXPECT_GE(Find(quads, screen, AdOverlay::BACKGROUND), 0);
    EXPECT_EQ(Find(quads, AdOverlay::CloseButtonRect(), AdOverlay::CLOSE_BACKGROUND), -1);

    // Any token but the ad's own must change nothing, so a late hide meant for another ad cannot
    // remove the one showing.
    overlay.HideFullScreen(token + 1);
    EXPECT_NE(overlay.GetFullScreen(), nullptr) << "only the ad's own token takes it away";
    overlay.HideFullScreen(token);
    EXPECT_EQ(Draw().size(), canvasOnly);
}

TEST_F(AdOverlayTest, AShowingBannerIsAStripAtItsEdge) {
    const int top = overlay.AddBanner(AdsSdk::STANDARD_BANNER, AdsSdk::BannerPosition::Top, {});
    const int bottom = overlay.AddBanner({300, 250}, AdsSdk::BannerPosition::Bottom, {});
    // Set after the banners were added, yet the boxes below must follow it, so their size in
    // pixels cannot be fixed when they are added.
    Screen::SetDpi(160);  // one pixel per dp
    EXPECT_EQ(Find(Draw(), {380, 1870, 320, 50}, AdOverlay::BANNER_BACKGROUND), -1) << "hidden until made visible";

    overlay.SetBannerVisible(top, true);
    overlay.SetBannerVisible(bottom, true);
    const std::vector<Quad> quads = Draw();
    // Both are centred: (1080 - 320) / 2 = 380 and (1080 - 300) / 2 = 390. The top strip starts at
    // 1920 - 50 = 1870, the bottom box at 0.
    const UiRect topStrip{380, 1870, 320, 50}, bottomBox{390, 0, 300, 250};
    EXPECT_GE(Find(quads, topStrip, AdOverlay::BANNER_BACKGROUND), 0);
    EXPECT_GE(Find(quads, bottomBox, AdOverlay::BANNER_BACKGROUND), 0);
    EXPECT_GT(TextInside(quads, topStrip), 0) << "labelled as an ad";
    // 1900 lies within the top strip's 1870 to 1920; 960 lies between that strip and the bottom
    // box, which ends at 250.
    EXPECT_TRUE(overlay.TakesPress({540, 1900}));
    EXPECT_FALSE(overlay.TakesPress({540, 960}));

    // Removed while still visible: its press area and its quad must both go without hiding it
    // first.
    overlay.RemoveBanner(top);
    EXPECT_FALSE(overlay.TakesPress({540, 1900}));
    EXPECT_EQ(Find(Draw(), topStrip, AdOverlay::BANNER_BACKGROUND), -1);
}

}  // namespace
