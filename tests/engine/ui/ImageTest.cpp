// What a Sliced image puts in the draw list: nine quads whose corners keep their size while the
// rectangle stretches, shrink together when it is too small, and are cut where a fill ends. Built
// without GL; the picture is a 100 × 50 PNG in a content folder of the test's own, so u and v
// borders differ and a swap of the two shows.

#include "engine/ui/Image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Png.h"
#include "engine/ui/UiRenderer.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

/// One quad of the list, relative to the screen's centre (where the images below are centred).
struct Quad {
    // In pixels: the screen is 1080 × 1920, so a canvas pixel is a screen pixel and sizes can be
    // compared as they are.
    UiRect rect;
    // The low corner holds the smallest u and v, XMax() and YMax() the coordinates of the opposite
    // corner.
    UiRect uv;
};

/// Edge positions paired with the texture coordinate drawn there. A position may appear twice, with
/// the two coordinates of the parts that meet there (a centre squeezed to nothing).
using Edges = std::vector<std::pair<float, float>>;

// Tolerance for texture coordinates only. Positions get 1e-3, because they have been near 960,
// where neighbouring floats lie about 1e-4 apart.
constexpr float EPS = 1e-4f;

// Position and coordinate must match in the same pair, so a side in the right place with its
// neighbour's coordinate fails, and {0, 0.2} and {0, 0.8} stay two different edges.
bool HasEdge(const Edges& edges, float position, float coordinate) {
    for (const auto& [p, c] : edges)
        if (std::abs(p - position) < 1e-3f && std::abs(c - coordinate) < EPS) return true;
    return false;
}

/// Every quad's sides lie on the expected edges with the expected coordinates, and every expected
/// edge is used by some quad.
void ExpectGrid(const std::vector<Quad>& quads, const Edges& xs, const Edges& ys) {
    // What the quads really used, kept for the reverse check after the loop.
    Edges seenX, seenY;
    for (const Quad& q : quads) {
        SCOPED_TRACE(testing::Message() << "quad x " << q.rect.x << ".." << q.rect.XMax() << " u " << q.uv.x << ".."
                                        << q.uv.XMax() << ", y " << q.rect.y << ".." << q.rect.YMax() << " v "
                                        << q.uv.y << ".." << q.uv.YMax());
        EXPECT_TRUE(HasEdge(xs, q.rect.x, q.uv.x));
        EXPECT_TRUE(HasEdge(xs, q.rect.XMax(), q.uv.XMax()));
        EXPECT_TRUE(HasEdge(ys, q.rect.y, q.uv.y));
        EXPECT_TRUE(HasEdge(ys, q.rect.YMax(), q.uv.YMax()));
        seenX.insert(seenX.end(), {{q.rect.x, q.uv.x}, {q.rect.XMax(), q.uv.XMax()}});
        seenY.insert(seenY.end(), {{q.rect.y, q.uv.y}, {q.rect.YMax(), q.uv.YMax()}});
    }
    // Without this direction a missing row or column would pass, since the quads that are left
    // still lie on expected edges. The number of quads is not checked here; callers compare it
    // themselves.
    for (const auto& [p, c] : xs) EXPECT_TRUE(HasEdge(seenX, p, c)) << "no quad has the x edge " << p << " (u " << c << ")";
    for (const auto& [p, c] : ys) EXPECT_TRUE(HasEdge(seenY, p, c)) << "no quad has the y edge " << p << " (v " << c << ")";
}

class SlicedImageTest : public uitest::UiFixture {
protected:
    // The picture is written before the root is set, and both come before any frame asks for the
    // sprite. A constructor cannot use ASSERT_TRUE, which returns from the function, hence
    // EXPECT_TRUE.
    SlicedImageTest() {
        std::filesystem::create_directories(content / "UI");
        EXPECT_TRUE(Png::Write(content / "UI/Frame.png", Texture2D(100, 50, Color32{255, 255, 255, 255})));
        Resources::SetRoot(content.Path());
        ui.SetOutput(UiRenderer::Output::None);
        canvas = MakeCanvas();
    }

    // `border` counts the sprite's pixels and `scale` turns them into canvas pixels. Border 20 at
    // scale 2 draws 40-pixel corners, while the texture share stays 20/100 = 0.2 in u and 20/50 =
    // 0.4 in v.
    Image* MakeSliced(Vector2 size, float border, float scale = 1) {
        Image* image = MakeImage(canvas->GetGameObject(), "Sliced", {0, 0}, size);
        image->sprite = "UI/Frame";
        image->imageType = ImageType::Sliced;
        image->sliceBorder = border;
        image->sliceScale = scale;
        return image;
    }

    // Runs one frame, then reads the list that frame built. The quads are copies, so they stay
    // valid when a later call draws again. Two opposite corners describe a quad only while it is
    // not rotated.
    std::vector<Quad> Draw() {
        world.Frame(FRAME);
        const std::vector<UiVertex>& v = ui.GetDrawList().GetVertices();
        std::vector<Quad> quads;
        // Each quad is two triangles (bottom-left, top-left, top-right), (bottom-left, top-right, bottom-right).
        for (size_t i = 0; i + 5 < v.size(); i += 6) {
            // First and third vertex are the bottom-left and top-right corners. The loop's `i + 5
            // < v.size()` keeps all six vertices in range and, unlike `v.size() - 5`, cannot wrap
            // around on an empty list.
            const UiVertex& low = v[i];
            const UiVertex& high = v[i + 2];
            // Half of 1080 × 1920 is taken off, which puts the origin at the screen's centre.
            quads.push_back({UiRect::MinMax({low.x - 540, low.y - 960}, {high.x - 540, high.y - 960}),
                             UiRect::MinMax({low.u, low.v}, {high.u, high.v})});
        }
        return quads;
    }

    testsupport::TempFolder content{"fr-sliced-test"};
    // Initialised from the base class's `world`, which is complete before the members here are.
    UiRenderer& ui = world.GetOrAddSubsystem<UiRenderer>();
    Canvas* canvas = nullptr;

private:
};

// Two 20-pixel corners need 40 pixels, so a width of 30 shrinks them by 0.75 to 15, in height too:
// the y edge moves from -80 to -85. At height 10 two 40-pixel corners shrink by 10/80 to 5. In
// both cases the centre strip has no size and its quads are left out, 6 instead of 9. A border of
// 30 on a 50-pixel-high sprite stops at v 0.5, yet the corner stays 30 pixels on screen.
TEST_F(SlicedImageTest, CornersKeepTheirSizeWhenStretchedAndShrinkTogetherWhenTheyDoNotFit) {
    const struct {
        const char* what;
        Vector2 size;
        float border, scale;
        size_t quads;
        Edges xs, ys;
    } cases[] = {
        {"stretched wide", {600, 200}, 20, 1, 9,
         {{-300, 0}, {-280, 0.2f}, {280, 0.8f}, {300, 1}}, {{-100, 0}, {-80, 0.4f}, {80, 0.6f}, {100, 1}}},
        {"corners at twice the sprite's pixels", {600, 200}, 20, 2, 9,
         {{-300, 0}, {-260, 0.2f}, {260, 0.8f}, {300, 1}}, {{-100, 0}, {-60, 0.4f}, {60, 0.6f}, {100, 1}}},
        {"narrower than two corners: both directions shrink", {30, 200}, 20, 1, 6,
         {{-15, 0}, {0, 0.2f}, {0, 0.8f}, {15, 1}}, {{-100, 0}, {-85, 0.4f}, {85, 0.6f}, {100, 1}}},
        {"lower than two scaled corners", {600, 10}, 20, 2, 6,
         {{-300, 0}, {-295, 0.2f}, {295, 0.8f}, {300, 1}}, {{-5, 0}, {0, 0.4f}, {0, 0.6f}, {5, 1}}},
        {"border past the sprite's middle reads no further than the middle", {600, 200}, 30, 1, 9,
         {{-300, 0}, {-270, 0.3f}, {270, 0.7f}, {300, 1}}, {{-100, 0}, {-70, 0.5f}, {70, 0.5f}, {100, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image* image = MakeSliced(c.size, c.border, c.scale);
        const std::vector<Quad> quads = Draw();
        EXPECT_EQ(quads.size(), c.quads);
        ExpectGrid(quads, c.xs, c.ys);
        // Otherwise the next case would count this image's quads as well.
        Destroy(image->GetGameObject());
    }
}

// 60 % of 600 is 360 pixels, so a fill from the left ends at 60, which is 340 into the 560-pixel
// centre, and u is 0.2 + 0.6 × 340/560. From the right it starts at -60, 220 into the centre. 2 %
// is 12 pixels of the 20-pixel corner, so u is 0.2 × 12/20 = 0.12 and one column of three quads
// remains.
TEST_F(SlicedImageTest, AHorizontalFillCutsThePartsAtItsEdge) {
    // 600 × 200 with 20-pixel corners: the centre column spans x -280..280 and u 0.2..0.8.
    const Edges rows{{-100, 0}, {-80, 0.4f}, {80, 0.6f}, {100, 1}};
    const struct {
        const char* what;
        float amount;
        ImageFillOrigin origin;
        size_t quads;
        Edges xs;
    } cases[] = {
        {"60 % from the left ends inside the centre", 0.6f, ImageFillOrigin::Left, 6,
         {{-300, 0}, {-280, 0.2f}, {60, 0.2f + 0.6f * 340 / 560}}},
        {"2 % shows part of the left corner only", 0.02f, ImageFillOrigin::Left, 3, {{-300, 0}, {-288, 0.12f}}},
        {"60 % from the right", 0.6f, ImageFillOrigin::Right, 6, {{-60, 0.2f + 0.6f * 220 / 560}, {280, 0.8f}, {300, 1}}},
        {"past full is full", 1.5f, ImageFillOrigin::Left, 9, {{-300, 0}, {-280, 0.2f}, {280, 0.8f}, {300, 1}}},
        {"nothing at 0", 0, ImageFillOrigin::Left, 0, {}},
    };
    // One image serves all the cases, so a changed fill must also show in the very next frame.
    Image* bar = MakeSliced({600, 200}, 20);
    bar->fillMethod = ImageFillMethod::Horizontal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar->fillAmount = c.amount;
        bar->fillOrigin = c.origin;
        const std::vector<Quad> quads = Draw();
        EXPECT_EQ(quads.size(), c.quads);
        // With no quads the reverse check in ExpectGrid would report each of `rows` as unused.
        if (c.quads) ExpectGrid(quads, c.xs, rows);
    }
}

TEST_F(SlicedImageTest, WithoutCornersToKeepItDrawsOneQuadOverItsRectangle) {
    const struct {
        const char* what;
        ImageType type;
        std::string sprite;
        float border, scale;
    } cases[] = {
        {"simple", ImageType::Simple, "UI/Frame", 20, 1},
        {"no border", ImageType::Sliced, "UI/Frame", 0, 1},
        {"no scale", ImageType::Sliced, "UI/Frame", 20, 0},
        {"plain colour", ImageType::Sliced, "", 20, 1},
        {"missing picture", ImageType::Sliced, "UI/Nowhere", 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image* image = MakeSliced({600, 200}, c.border, c.scale);
        // Replaces the type and sprite that MakeSliced set.
        image->imageType = c.type;
        image->sprite = c.sprite;
        const std::vector<Quad> quads = Draw();
        // Fatal, because the next lines index the first quad.
        ASSERT_EQ(quads.size(), 1u);
        // Exact comparison works because these positions are small whole numbers, which floats
        // hold without rounding.
        EXPECT_EQ(quads[0].rect, (UiRect{-300, -100, 600, 200}));
        EXPECT_EQ(quads[0].uv, (UiRect{0, 0, 1, 1}));
        Destroy(image->GetGameObject());
    }
}

TEST_F(SlicedImageTest, ContentSetsTheSliceFields) {
    std::filesystem::create_directories(content / "Scenes");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the scene is read.
    std::ofstream(content / "Scenes/Panel.json") << R"({"objects": [{"name": "Panel", "components": [
        {"type": "RectTransform"},
        {"type": "Image", "fields": {"sprite": "UI/Frame", "imageType": "Sliced", "sliceBorder": 64, "sliceScale": 0.5}}]}]})";
    Scene* scene = world.CreateScene("Panel");
    ASSERT_TRUE(Resources::InstantiateScene("Panel", world, *scene));
    const Image* image = scene->GetRoot(0)->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageType, ImageType::Sliced);
    // 64 and 0.5 have exact float values, so no tolerance is needed.
    EXPECT_EQ(image->sliceBorder, 64);
    EXPECT_EQ(image->sliceScale, 0.5f);
    EXPECT_EQ(Image::GetSpriteSize("UI/Frame"), (Vector2{100, 50}));
    // A picture that cannot be found has size zero, which tells it apart from the 100 × 50 one.
    EXPECT_EQ(Image::GetSpriteSize("UI/Nowhere"), (Vector2{0, 0}));
}

}  // namespace
