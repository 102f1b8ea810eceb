// How a large quad of a picture is cut into the parts that show, checked against the texels: nothing
// the texture filter can read that is visible is left out, a piece drawn as plain colour or without
// blending reads only what allows it, and the pieces are the quad's own parts, turned and mirrored as
// it is. The shipped UI pictures are the cases that matter; small fixtures show the margins.

#include "engine/ui/UiPictureCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Png.h"

using namespace engine;
using Piece = UiPictureCells::Piece;
using Kind = UiPictureCells::Kind;

namespace {

Texture2D Shipped(const std::string& name) {
    std::optional<Texture2D> picture = Png::Read(std::filesystem::path(FR_TEST_SOURCE_DIR "/../content/UI") / (name + ".png"));
    EXPECT_TRUE(picture) << name;
    return picture ? *picture : Texture2D();
}

float Cross(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

/// Whether p lies inside the convex quad (either winding), or within a thousandth of a pixel of it.
bool Inside(const Vector2 (&c)[4], Vector2 p) {
    bool positive = false, negative = false;
    for (int i = 0; i < 4; ++i) {
        const Vector2 edge = c[(i + 1) % 4] - c[i];
        const float side = Cross(c[i], c[(i + 1) % 4], p) / std::sqrt(edge.x * edge.x + edge.y * edge.y);
        positive = positive || side > 1e-3f;
        negative = negative || side < -1e-3f;
    }
    return !(positive && negative);
}

/// The point of a piece at texture coordinate `uv`, through the piece's own corners.
Vector2 Through(const Piece& piece, Vector2 uv) {
    const float s = (uv.x - piece.uv[0].x) / (piece.uv[2].x - piece.uv[0].x);
    const float t = (uv.y - piece.uv[0].y) / (piece.uv[2].y - piece.uv[0].y);
    const Vector2 across = piece.corners[3] - piece.corners[0], up = piece.corners[1] - piece.corners[0];
    return piece.corners[0] + across * s + up * t;
}

/// The quad a Graphic would give a rectangle of `size` turned `degrees` about `centre`, optionally
/// mirrored along x (its picture's u then runs right to left).
void Quad(Vector2 centre, float size, float degrees, bool mirrored, Vector2 (&corners)[4]) {
    const float turn = degrees * 3.14159265f / 180, c = std::cos(turn), s = std::sin(turn);
    const float h = size / 2, m = mirrored ? -1.0f : 1.0f;
    const Vector2 local[4] = {{-h * m, -h}, {-h * m, h}, {h * m, h}, {h * m, -h}};
    for (int i = 0; i < 4; ++i) corners[i] = {centre.x + local[i].x * c - local[i].y * s, centre.y + local[i].x * s + local[i].y * c};
}

/// Every texel within `margin` of the piece's texture rectangle, and whether each passes `test`.
template <typename Test>
bool AllTexels(const Texture2D& picture, const Piece& piece, int margin, Test test) {
    const int x0 = static_cast<int>(std::floor(piece.uv[0].x * picture.Width())) - margin;
    const int x1 = static_cast<int>(std::ceil(piece.uv[2].x * picture.Width())) + margin;
    const int y0 = static_cast<int>(std::floor(piece.uv[0].y * picture.Height())) - margin;
    const int y1 = static_cast<int>(std::ceil(piece.uv[2].y * picture.Height())) + margin;
    for (int y = std::max(y0, 0); y < std::min(y1, picture.Height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.Width()); ++x)
            if (!test(picture.GetPixel(x, y))) return false;
    return true;
}

TEST(UiPictureCellsTest, ShippedPicturesKeepEveryVisibleTexelAndDrawPlainOnlyWhatIsOpaqueWhite) {
    // At their size and larger (linear filtering) and shrunk to a third (trilinear, a wider reach).
    struct Case {
        const char* name;
        bool trilinear;
        float texelsPerPixel;
        /// The most of the quad the pieces may cover: cutting must pay.
        float mostShown;
    };
    const Case cases[] = {{"Shine", false, 0.16f, 0.65f}, {"Shine", true, 3, 0.95f}, {"Star", false, 0.5f, 0.55f},
                          {"Glow", false, 0.2f, 0.8f},   {"Pill", false, 0.3f, 1},  {"Gem", true, 1.5f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trilinear ? " shrunk" : ""));
        const Texture2D picture = Shipped(c.name);
        const UiPictureCells cells(picture);
        const int margin = UiPictureCells::MarginTexels(c.trilinear, c.texelsPerPixel);
        Vector2 corners[4];
        Quad({400, 300}, 256, 0, false, corners);
        std::vector<Piece> pieces;
        ASSERT_TRUE(cells.Cut(corners, {0, 0}, {1, 1}, margin, false, pieces));

        float shown = 0;
        for (const Piece& piece : pieces) {
            shown += std::abs(Cross(piece.corners[0], piece.corners[1], piece.corners[2]));
            // What is drawn plain reads white only; what is drawn unblended reads opaque texels only.
            if (piece.kind == Kind::White) {
                EXPECT_TRUE(AllTexels(picture, piece, margin, [](Color32 t) { return t == Color32{255, 255, 255, 255}; }));
            }
            if (piece.kind == Kind::Opaque) {
                EXPECT_TRUE(AllTexels(picture, piece, margin, [](Color32 t) { return t.a == 255; }));
            }
        }
        EXPECT_LE(shown, c.mostShown * 256 * 256);
        // Each visible texel, and the texels within the margin of it, lie in a piece (at its centre's place).
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                if (picture.GetPixel(x, y).a == 0) continue;
                for (int dy : {-margin, 0, margin})
                    for (int dx : {-margin, 0, margin}) {
                        const float u = (static_cast<float>(std::clamp(x + dx, 0, picture.Width() - 1)) + 0.5f) / picture.Width();
                        const float v = (static_cast<float>(std::clamp(y + dy, 0, picture.Height() - 1)) + 0.5f) / picture.Height();
                        const bool kept = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
                            return u >= p.uv[0].x && u <= p.uv[2].x && v >= p.uv[0].y && v <= p.uv[2].y;
                        });
                        ASSERT_TRUE(kept) << "texel " << x << "," << y << " seen from " << dx << "," << dy;
                    }
            }
    }
}

TEST(UiPictureCellsTest, PiecesAreTheQuadsOwnPartsTurnedMirroredOrCutToPartOfThePicture) {
    const Texture2D picture = Shipped("Star");
    const UiPictureCells cells(picture);
    struct Case {
        float degrees;
        bool mirrored;
        Vector2 uvMin, uvMax;
    };
    const Case cases[] = {{0, false, {0, 0}, {1, 1}}, {33, false, {0, 0}, {1, 1}}, {-120, true, {0, 0}, {1, 1}},
                          {10, false, {0.2f, 0.3f}, {0.9f, 0.8f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Vector2 corners[4];
        Quad({500, 500}, 300, c.degrees, c.mirrored, corners);
        // The quad as the list holds it: a mirrored one maps u the other way round its corners.
        Vector2 drawn[4] = {corners[0], corners[1], corners[2], corners[3]};
        std::vector<Piece> pieces;
        ASSERT_TRUE(cells.Cut(drawn, c.uvMin, c.uvMax, 2, false, pieces));
        // Where the whole quad puts a texture coordinate: its corner 0 is uvMin.
        auto whole = [&](Vector2 uv) {
            const float s = (uv.x - c.uvMin.x) / (c.uvMax.x - c.uvMin.x), t = (uv.y - c.uvMin.y) / (c.uvMax.y - c.uvMin.y);
            return corners[0] + (corners[3] - corners[0]) * s + (corners[1] - corners[0]) * t;
        };
        for (const Piece& piece : pieces)
            for (int i = 0; i < 4; ++i) {
                EXPECT_GE(piece.uv[i].x, c.uvMin.x - 1e-6f);
                EXPECT_LE(piece.uv[i].y, c.uvMax.y + 1e-6f);
                const Vector2 expected = whole(piece.uv[i]);
                EXPECT_NEAR(piece.corners[i].x, expected.x, 1e-2f);
                EXPECT_NEAR(piece.corners[i].y, expected.y, 1e-2f);
                EXPECT_TRUE(Inside(corners, piece.corners[i]));
            }
        // No two pieces share a point inside them: a translucent part drawn twice would show.
        for (int gy = 0; gy < 40; ++gy)
            for (int gx = 0; gx < 40; ++gx) {
                const Vector2 uv{c.uvMin.x + (c.uvMax.x - c.uvMin.x) * (gx + 0.37f) / 40,
                                 c.uvMin.y + (c.uvMax.y - c.uvMin.y) * (gy + 0.61f) / 40};
                int holding = 0;
                for (const Piece& piece : pieces)
                    if (uv.x > piece.uv[0].x && uv.x < piece.uv[2].x && uv.y > piece.uv[0].y && uv.y < piece.uv[2].y) {
                        ++holding;
                        const Vector2 at = Through(piece, uv), expected = whole(uv);
                        EXPECT_NEAR(at.x, expected.x, 1e-2f);
                        EXPECT_NEAR(at.y, expected.y, 1e-2f);
                    }
                EXPECT_LE(holding, 1);
            }
    }
}

TEST(UiPictureCellsTest, TheMarginReachesTheTexelsTheFilterReads) {
    // One visible texel, (4, 4): the first of cell (1, 1). Linear filtering inside cell 0 reads texel 4
    // (its last pixels sample between texels 3 and 4). The margin is taken in whole cells, so cell 2
    // (texels 8 to 11, which read texel 6 at the least) counts it too; cell 3 is clear of it.
    Texture2D picture(16, 16, {255, 255, 255, 0});
    picture.SetPixel(4, 4, {255, 255, 255, 255});
    const UiPictureCells cells(picture);
    const int linear = UiPictureCells::MarginTexels(false, 0.5f);
    EXPECT_EQ(cells.CellKind(0, 1, linear), Kind::Mixed);
    EXPECT_EQ(cells.CellKind(1, 1, linear), Kind::Mixed);
    EXPECT_EQ(cells.CellKind(3, 1, linear), Kind::Empty);
    EXPECT_EQ(cells.CellKind(1, 3, linear), Kind::Empty);

    // Shrunk, trilinear filtering blends two levels: the coarser's texels span 2^level texels, and
    // linear filtering there reaches one texel of that level beyond the sample.
    for (float texelsPerPixel : {1.01f, 1.5f, 2.0f, 3.0f, 7.9f}) {
        SCOPED_TRACE(texelsPerPixel);
        const int coarser = static_cast<int>(std::floor(std::log2(texelsPerPixel))) + 1;
        EXPECT_GE(UiPictureCells::MarginTexels(true, texelsPerPixel), (3 << coarser) / 2 + 1);
    }

    // Opaque white everywhere but a translucent texel: the cells near it are Mixed, the rest White;
    // opaque colour reads Opaque. A picture translucent all over has nothing to cut.
    Texture2D white(16, 16, {255, 255, 255, 255});
    white.SetPixel(15, 15, {255, 255, 255, 200});
    white.SetPixel(0, 0, {10, 200, 30, 255});
    const UiPictureCells whiteCells(white);
    EXPECT_EQ(whiteCells.CellKind(3, 3, linear), Kind::Mixed);
    EXPECT_EQ(whiteCells.CellKind(1, 2, linear), Kind::White);
    EXPECT_EQ(whiteCells.CellKind(0, 0, linear), Kind::Opaque);
    const UiPictureCells faint(Texture2D(16, 16, {255, 255, 255, 100}));
    Vector2 corners[4];
    Quad({100, 100}, 100, 0, false, corners);
    std::vector<Piece> pieces(3);
    EXPECT_FALSE(faint.Cut(corners, {0, 0}, {1, 1}, linear, true, pieces));
    EXPECT_TRUE(pieces.empty());
}

}  // namespace
