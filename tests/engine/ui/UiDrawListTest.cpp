// What the draw list decides without GL: where batches are cut for blending, which quad hides the
// whole screen (so the cameras under it need not draw), and how much a batch shrinks its picture (which
// picks the texture filter). The screen is 100 × 200 pixels.

#include "engine/ui/UiDrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Different values, so swapping width and height shows. Being constexpr, they may stand in braced
// float rectangles without a narrowing error.
constexpr int W = 100, H = 200;

// Carries a name but no pixels. Whether such a picture is opaque is answered by the function
// passed to FindScreenCover.
UiTexture Picture(const std::string& name) {
    UiTexture texture;
    texture.kind = UiTexture::Kind::Picture;
    texture.name = name;
    return texture;
}

/// A rectangle turned `degrees` about its centre, with the picture's corners in AddQuad's order.
void AddRect(UiDrawList& list, const UiRect& r, Color color, const UiTexture& texture = {}, float degrees = 0,
             const UiRect& uv = {0, 0, 1, 1}) {
    const Vector2 centre = r.Center();
    // Degrees to radians. At 0 degrees the cosine is 1 and the sine 0, so the corners stay where
    // they are.
    const float turn = degrees * 3.14159265f / 180, c = std::cos(turn), s = std::sin(turn);
    // Bottom-left, top-left, top-right, bottom-right; `uvs` below must keep the same order or the
    // picture would be twisted on its quad.
    const Vector2 points[4] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i) {
        const Vector2 d{points[i].x - centre.x, points[i].y - centre.y};
        // Turns the offset from the centre counter-clockwise with y up: at 90 degrees the offset
        // (10, 0) becomes (0, 10).
        corners[i] = {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
    }
    const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.YMax()}, {uv.XMax(), uv.YMax()}, {uv.XMax(), uv.y}};
    list.AddQuad(corners, uvs, color, texture);
}

// Stands in for looking at the pixels. Plain-colour quads count as covers below without bearing
// this name, so the answer matters for pictures.
bool OpaqueOnlyIfNamed(const UiTexture& texture) { return texture.name == "Opaque"; }

// Eight quads become six batches. Red and blue share one, since colour is per vertex; the
// translucent quad cuts it, and the nearly opaque one cuts it again. Changing from plain colour to
// picture "A" starts a batch even though both are opaque, and the same picture splits once more
// when it turns translucent.
TEST(UiDrawListTest, BatchesSplitWhereOpacityChangesOnlyForColoursAndPictures) {
    UiDrawList list;
    const Color translucent{1, 1, 1, 0.5f};
    AddRect(list, {0, 0, 10, 10}, Color::Red());
    AddRect(list, {0, 0, 10, 10}, Color::Blue());
    AddRect(list, {0, 0, 10, 10}, translucent);
    AddRect(list, {0, 0, 10, 10}, {1, 0, 0, 0.999f});  // rounds to alpha 255: drawn exactly opaque
    AddRect(list, {0, 0, 10, 10}, Color::White(), Picture("A"));
    AddRect(list, {0, 0, 10, 10}, translucent, Picture("A"));
    UiTexture atlas;
    atlas.kind = UiTexture::Kind::Memory;
    // Both atlas quads share this one picture, so the texture gives no reason to cut between them.
    atlas.picture = std::make_shared<Texture2D>(2, 2);
    // A shadow and its letters: an atlas always blends, so they stay one call.
    AddRect(list, {0, 0, 10, 10}, translucent, atlas);
    AddRect(list, {0, 0, 10, 10}, Color::White(), atlas);

    struct Expected {
        UiTexture::Kind kind;
        bool opaque;
        size_t quads;
    };
    const Expected expected[] = {
        {UiTexture::Kind::Solid, true, 2},    {UiTexture::Kind::Solid, false, 1},
        {UiTexture::Kind::Solid, true, 1},    {UiTexture::Kind::Picture, true, 1},
        {UiTexture::Kind::Picture, false, 1}, {UiTexture::Kind::Memory, false, 2},
    };
    const std::vector<UiBatch>& batches = list.GetBatches();
    // Fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(batches.size(), std::size(expected));
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batches[i].texture.kind, expected[i].kind);
        EXPECT_EQ(batches[i].opaque, expected[i].opaque);
        // A quad is stored as two triangles, six vertices.
        EXPECT_EQ(batches[i].vertexCount, expected[i].quads * 6);
    }
}

// Pixel centres decide: the top row's centre is at 199.5, so a quad ending at 199.4 leaves it
// open. Alpha 0.99 becomes 252, not 255, and is no cover. The large turned quad has half sides of
// 250 and 300 around the screen's centre, while the screen's corners are only about 112 away, so
// it covers at 30 degrees or any other angle.
TEST(UiDrawListTest, OnlyAnOpaqueQuadAroundEveryPixelCoversTheScreen) {
    const struct {
        const char* what;
        UiRect rect;
        Color color;
        UiTexture texture;
        float degrees;
        bool clipped;
        UiRect clip;
        bool covers;
    } cases[] = {
        {"exactly the screen", {0, 0, W, H}, Color::Red(), {}, 0, false, {}, true},
        {"well past every edge", {-50, -50, W + 100, H + 100}, Color::Red(), {}, 0, false, {}, true},
        {"a pixel short on the right", {0, 0, W - 1, H}, Color::Red(), {}, 0, false, {}, false},
        {"short of the top pixel's centre", {0, 0, W, H - 0.6f}, Color::Red(), {}, 0, false, {}, false},
        {"a little translucent", {0, 0, W, H}, {1, 0, 0, 0.99f}, {}, 0, false, {}, false},
        {"turned and large enough", {-200, -200, W + 400, H + 400}, Color::Red(), {}, 30, false, {}, true},
        {"turned with its corners inside", {0, 0, W, H}, Color::Red(), {}, 10, false, {}, false},
        {"clipped to a part", {0, 0, W, H}, Color::Red(), {}, 0, true, {0, 0, W, H / 2}, false},
        {"clipped to more than the screen", {0, 0, W, H}, Color::Red(), {}, 0, true, {-5, -5, W + 10, H + 10}, true},
        {"an opaque picture", {0, 0, W, H}, Color::White(), Picture("Opaque"), 0, false, {}, true},
        {"a picture with translucent pixels", {0, 0, W, H}, Color::White(), Picture("Soft"), 0, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList list;
        // Takes vertices 0 to 5, so the quad under test starts at 6 and a found cover cannot be
        // confused with index 0.
        AddRect(list, {10, 10, 20, 20}, Color::Green());
        // The clip is set for one quad and lifted before the search, so the list has to remember
        // which clip each quad was added under.
        list.SetClip(c.clipped, c.clip);
        AddRect(list, c.rect, c.color, c.texture, c.degrees);
        list.SetClip(false, {});
        EXPECT_EQ(list.FindScreenCover(W, H, OpaqueOnlyIfNamed), c.covers);
        // The search stores its result; this and GetCoverVertex() read it back without searching
        // again.
        EXPECT_EQ(list.CoversScreen(), c.covers);
        EXPECT_EQ(list.GetCoverVertex(), c.covers ? 6u : UiDrawList::NO_COVER);
    }
}

// At six vertices a quad, red starts at 0, the first green at 6, blue at 12 and the veil at 18.
// The blue one is the last opaque quad over everything, so nothing before vertex 12 can still be
// seen.
TEST(UiDrawListTest, TheLastCoverCountsAndWhatFollowsItStillDraws) {
    UiDrawList list;
    AddRect(list, {0, 0, W, H}, Color::Red());
    AddRect(list, {0, 0, 10, 10}, Color::Green());
    AddRect(list, {0, 0, W, H}, Color::Blue());
    AddRect(list, {0, 0, W, H}, {1, 1, 1, 0.5f});  // a veil over it: translucent, so no cover of its own
    AddRect(list, {0, 0, 10, 10}, Color::Green());
    ASSERT_TRUE(list.FindScreenCover(W, H, OpaqueOnlyIfNamed));
    EXPECT_EQ(list.GetCoverVertex(), 12u) << "the blue quad";

    // A screen of no size has nothing to cover; a cleared list has no cover left.
    EXPECT_FALSE(list.FindScreenCover(0, 0, OpaqueOnlyIfNamed));
    // Finds the cover again after the empty screen had none, so that Clear() has something to
    // forget.
    ASSERT_TRUE(list.FindScreenCover(W, H, OpaqueOnlyIfNamed));
    list.Clear();
    EXPECT_FALSE(list.CoversScreen());
}

// A dim passes the same edge and clip tests as a cover, but must be a translucent plain colour.
// Each case puts a small quad before the tested one, so a dim starts at vertex 6, and another
// after it, which the search has to pass over.
TEST(UiDrawListTest, TheLastTranslucentPlainQuadOverTheScreenIsItsDim) {
    const Color veil{0.1f, 0.1f, 0.2f, 0.75f};
    const struct {
        const char* what;
        UiRect rect;
        Color color;
        UiTexture texture;
        bool clipped;
        UiRect clip;
        bool dims;
    } cases[] = {
        {"the screen under a veil", {0, 0, W, H}, veil, {}, false, {}, true},
        {"past every edge", {-20, -20, W + 40, H + 40}, veil, {}, false, {}, true},
        {"a pixel short", {0, 0, W, H - 1}, veil, {}, false, {}, false},
        {"opaque (a cover, not a dim)", {0, 0, W, H}, Color::Blue(), {}, false, {}, false},
        {"a translucent picture", {0, 0, W, H}, veil, Picture("Soft"), false, {}, false},
        {"clipped to a part", {0, 0, W, H}, veil, {}, true, {0, 0, W / 2, H}, false},
        {"clipped to more than the screen", {0, 0, W, H}, veil, {}, true, {-1, -1, W + 2, H + 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList list;
        AddRect(list, {10, 10, 20, 20}, Color::Green());
        list.SetClip(c.clipped, c.clip);
        AddRect(list, c.rect, c.color, c.texture);
        list.SetClip(false, {});
        AddRect(list, {10, 10, 20, 20}, veil);  // translucent, but over a part only
        Color32 dim;
        // Runs first because a list with a cover reports no dim, which is what the opaque case
        // relies on.
        list.FindScreenCover(W, H, OpaqueOnlyIfNamed);
        EXPECT_EQ(list.FindScreenDim(W, H, dim), c.dims);
        EXPECT_EQ(list.GetDimVertex(), c.dims ? 6u : UiDrawList::NO_COVER);
        // The colour is compared only when a dim was found.
        if (c.dims) {
            EXPECT_EQ(dim, veil.ToColor32());
        }
    }

    // Of two dims the later counts (the earlier is drawn under it, mixed like the rest); a list with
    // a cover has no use for a dim; a cleared list has none left.
    UiDrawList list;
    AddRect(list, {0, 0, W, H}, veil);
    AddRect(list, {0, 0, W, H}, {1, 1, 1, 0.5f});
    Color32 dim;
    ASSERT_TRUE(list.FindScreenDim(W, H, dim));
    EXPECT_EQ(list.GetDimVertex(), 6u);
    EXPECT_EQ(dim, Color(1, 1, 1, 0.5f).ToColor32());
    // An opaque quad on top of both veils hides them, so once the cover is found no dim is
    // reported.
    AddRect(list, {0, 0, W, H}, Color::Red());
    ASSERT_TRUE(list.FindScreenCover(W, H, OpaqueOnlyIfNamed));
    EXPECT_FALSE(list.FindScreenDim(W, H, dim));
    list.Clear();
    EXPECT_EQ(list.GetDimVertex(), UiDrawList::NO_COVER);
}

// Texels along a side, divided by the side's length in pixels, with the larger of the two
// directions winning: 128 texels squeezed into 32 pixels give 4 although the other side gives 1.
// Half the picture on 64 pixels is 64 texels, so 1. The 45 degree case must measure the quad's own
// sides; its bounding box is about 181 pixels wide and would give 0.71.
TEST(UiDrawListTest, TexelsPerPixelIsHowManyTexelsOneScreenPixelSpans) {
    const struct {
        const char* what;
        UiRect rect;
        UiRect uv;
        float degrees;
        float textureWidth, textureHeight;
        float expected;
    } cases[] = {
        {"at its size", {0, 0, 128, 128}, {0, 0, 1, 1}, 0, 128, 128, 1},
        {"half its size", {0, 0, 64, 64}, {0, 0, 1, 1}, 0, 128, 128, 2},
        {"twice its size", {0, 0, 256, 256}, {0, 0, 1, 1}, 0, 128, 128, 0.5f},
        {"squeezed one way only", {0, 0, 128, 32}, {0, 0, 1, 1}, 0, 128, 128, 4},
        {"turned at its size", {0, 0, 128, 128}, {0, 0, 1, 1}, 45, 128, 128, 1},
        {"a fill's share at that share's size", {0, 0, 64, 128}, {0, 0, 0.5f, 1}, 0, 128, 128, 1},
        {"a tall picture at a quarter", {0, 0, 128, 160}, {0, 0, 1, 1}, 0, 512, 640, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList list;
        AddRect(list, c.rect, Color::White(), Picture("P"), c.degrees, c.uv);
        EXPECT_NEAR(list.TexelsPerPixel(0, 6, c.textureWidth, c.textureHeight), c.expected, 1e-3f);
    }
    // Over several quads the most shrunk decides; a range past the list's end stops at it.
    UiDrawList list;
    AddRect(list, {0, 0, 256, 256}, Color::White(), Picture("P"));
    AddRect(list, {0, 0, 32, 32}, Color::White(), Picture("P"));
    // The first quad alone is enlarged, 128/256 = 0.5. With the second one included 128/32 = 4
    // decides, and starting at vertex 6 leaves only that one.
    EXPECT_NEAR(list.TexelsPerPixel(0, 6, 128, 128), 0.5f, 1e-3f);
    EXPECT_NEAR(list.TexelsPerPixel(0, 12, 128, 128), 4, 1e-3f);
    EXPECT_NEAR(list.TexelsPerPixel(6, 600, 128, 128), 4, 1e-3f);
}

TEST(UiDrawListTest, APictureIsOpaqueOnlyWhenEveryPixelIs) {
    Texture2D picture(3, 2, {10, 20, 30, 255});
    EXPECT_TRUE(IsOpaque(picture));
    // One pixel in the far corner, one step below full alpha: a check that skips the last row or
    // column, or allows a tolerance, would miss it.
    picture.SetPixel(2, 1, {10, 20, 30, 254});
    EXPECT_FALSE(IsOpaque(picture));
    // A default-made texture does not count as opaque, though it has no translucent pixel to show
    // either.
    EXPECT_FALSE(IsOpaque(Texture2D()));
}

}  // namespace
