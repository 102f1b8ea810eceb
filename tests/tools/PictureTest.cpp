// The sprite painter's pieces: distances of the shapes, anti-aliased coverage, straight-alpha
// output without dark fringes, and PNG files that read back the right way up.

#include "paint/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "paint/PngFile.h"
#include "paint/Shape.h"
#include "support/TempFolder.h"

using paint::Picture;
using paint::Rgba;
using paint::Shape;
using paint::Vec2;

namespace {

/// Bytes of pixel (x, y), y up, in ToRgba8's output (top row first).
const uint8_t* PixelOf(const std::vector<uint8_t>& rgba, const Picture& picture, int x, int y) {
    return &rgba[(static_cast<size_t>(picture.Height() - 1 - y) * static_cast<size_t>(picture.Width()) + static_cast<size_t>(x)) * 4];
}

TEST(PictureTest, ADiscCoversItsInsideFullyItsOutsideNotAndItsEdgeByHalf) {
    const Shape disc = Shape::Circle({16, 16}, 10);
    EXPECT_EQ(Picture::Coverage(disc, 15, 15), 1.0f) << "at the centre";
    EXPECT_EQ(Picture::Coverage(disc, 22, 15), 1.0f) << "just inside (the pixel spans 6..7 from the centre)";
    EXPECT_EQ(Picture::Coverage(disc, 27, 15), 0.0f) << "just outside (11..12)";
    EXPECT_EQ(Picture::Coverage(disc, 0, 0), 0.0f);
    // The pixel from 9.5 to 10.5 out along a row through the centre: half inside, less the curve.
    EXPECT_NEAR(Picture::Coverage(Shape::Circle({16.5f, 16.5f}, 10), 26, 16), 0.5f, 0.03f);
    // A straight edge through the middle of a column of pixels covers exactly half of each.
    EXPECT_FLOAT_EQ(Picture::Coverage(Shape::RoundedBox({0, 0}, {10.5f, 100}, 0), 10, 3), 0.5f);

    // Summed over the picture, the coverage is the disc's area: edges are neither fat nor thin.
    float area = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) area += Picture::Coverage(disc, x, y);
    EXPECT_NEAR(area, std::numbers::pi_v<float> * 100, 0.5f);
}

TEST(PictureTest, ShapesMeasureTheirDistancesWithTheSignInside) {
    const std::vector<Vec2> star = {{0, 10}, {2, 3}, {10, 3}, {4, -2}, {6, -10}, {0, -5}, {-6, -10}, {-4, -2}, {-10, 3}, {-2, 3}};
    std::vector<Vec2> reversed(star.rbegin(), star.rend());
    const struct {
        const char* what;
        Shape shape;
        Vec2 at;
        float distance;
    } cases[] = {
        {"box, inside its rounded corner", Shape::RoundedBox({0, 0}, {10, 10}, 4), {9, 9}, std::sqrt(18.0f) - 4},
        {"box, beside a side", Shape::RoundedBox({0, 0}, {10, 10}, 4), {12, 0}, 2},
        {"box, in the middle", Shape::RoundedBox({0, 0}, {10, 10}, 4), {0, 0}, -10},
        {"capsule, past its round end", Shape::Capsule({0, 0}, {10, 0}, 4), {13, 0}, 1},
        {"polygon, the middle of a concave star", Shape::Polygon(star), {0, 0}, -std::hypot(2.0f, 3.0f)},
        {"polygon, in the notch between two points", Shape::Polygon(star), {5, 5}, 2},
        {"polygon, the other way round", Shape::Polygon(reversed), {0, 9}, -2 / std::hypot(2.0f, 7.0f)},
        {"arc, on its stroke", Shape::Arc({0, 0}, 10, 150, 460, 4), {0, -10}, -2},
        {"arc, in its gap, nearest its end", Shape::Arc({0, 0}, 10, 150, 460, 4), {-5, 8.660254f}, 20 * std::sin(0.1745329f) - 2},
        {"cut, inside the hole", Shape::Circle({0, 0}, 10).Minus(Shape::Circle({0, 0}, 4)), {1, 0}, 3},
        {"outline, on the edge", Shape::Circle({0, 0}, 10).Outline(6), {10, 0}, -3},
        {"mirrored", Shape::Circle({2, 0}, 1).MirroredX(5), {8, 0}, -1},
        {"rotated a quarter turn", Shape::Capsule({0, 0}, {10, 0}, 2).Rotated({0, 0}, 90), {0, 10}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.shape.DistanceAt(c.at), c.distance, 2e-3f);
    }
}

TEST(PictureTest, OutputIsStraightAlphaAndEmptyPixelsTakeTheShapesColour) {
    Picture picture(24, 24);
    picture.Fill(Shape::Circle({8, 8}, 5), Rgba{1, 0, 0, 1});
    picture.Fill(Shape::Circle({8, 8}, 5), Rgba{0, 0, 1, 0.5f});
    const Rgba mixed = picture.At(8, 8);
    EXPECT_NEAR(mixed.r, 0.5f, 1e-5f) << "half blue over red";
    EXPECT_NEAR(mixed.b, 0.5f, 1e-5f);
    EXPECT_NEAR(mixed.a, 1, 1e-5f);

    Picture white(24, 24);
    white.Fill(Shape::Circle({12, 12}, 6.3f), Rgba{1, 1, 1, 1});
    const std::vector<uint8_t> rgba = white.ToRgba8();
    int edges = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint8_t* p = PixelOf(rgba, white, x, y);
            edges += p[3] > 0 && p[3] < 255 ? 1 : 0;
            // Faint and empty pixels alike stay white, so filtering never pulls in black.
            ASSERT_EQ(p[0], 255) << x << ", " << y;
            ASSERT_EQ(p[1], 255);
            ASSERT_EQ(p[2], 255);
        }
    EXPECT_GT(edges, 20) << "the disc's rim is anti-aliased";
    EXPECT_EQ(PixelOf(rgba, white, 0, 0)[3], 0);
    EXPECT_EQ(PixelOf(rgba, white, 12, 12)[3], 255);

    // A coloured shape bleeds its own colour outwards; an empty picture is transparent white.
    Picture green(8, 8);
    green.Fill(Shape::Circle({1, 1}, 2), Rgba::Hex(0x3FCB5A));
    const std::vector<uint8_t> greenRgba = green.ToRgba8();
    const uint8_t* far = PixelOf(greenRgba, green, 7, 7);
    EXPECT_EQ(far[3], 0);
    EXPECT_EQ(far[0], 0x3F);
    EXPECT_EQ(far[1], 0xCB);
    EXPECT_EQ(far[2], 0x5A);
    const std::vector<uint8_t> empty = Picture(2, 2).ToRgba8();
    EXPECT_EQ(empty, (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}));
}

TEST(PictureTest, APngReadsBackWithItsSizeAlphaAndOrientation) {
    // Only the bottom-left corner is painted: a file written upside down would show it at the top.
    Picture picture(32, 16);
    picture.Fill(Shape::RoundedBox({0, 0}, {8, 4}, 0), Rgba{1, 1, 1, 0.5f});
    std::string error;
    testsupport::TempFolder folder("fr-paint-test");
    ASSERT_TRUE(paint::PngFile::Write(folder / "Corner.png", picture, error)) << error;
    std::string why;
    const std::optional<engine::Texture2D> read = engine::Png::Read(folder / "Corner.png", &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->Width(), 32);
    EXPECT_EQ(read->Height(), 16);
    EXPECT_EQ(read->GetPixel(2, 1).a, 128);
    EXPECT_EQ(read->GetPixel(2, 1).r, 255);
    EXPECT_EQ(read->GetPixel(2, 14).a, 0);
    EXPECT_EQ(read->GetPixel(30, 1).a, 0);

    EXPECT_FALSE(paint::PngFile::Write(folder / "missing-folder/x.png", picture, error));
    EXPECT_NE(error.find("missing-folder/x.png"), std::string::npos) << error;
    EXPECT_FALSE(paint::PngFile::Write(folder / "Empty.png", Picture(0, 4), error));
}

}  // namespace
