#pragma once
// What a UI picture holds, cell by cell (CELL × CELL texels), so that a large quad drawing it can be cut
// into the pieces that show something: on a software rasteriser every pixel a quad covers costs its
// shading and its blend, even where the picture is fully transparent. A ray burst leaves half its
// square empty, and a tinted white shape is plain colour inside its soft edge.
//
// Cut keeps a piece for every run of cells along a row that read alike (every cell, for a turned quad,
// so that pieces meet only at shared corners), with a margin of texels
// around each cell for what the texture filter reads beside it (more for the coarser mipmap levels a
// shrunk picture samples):
//  - Empty: every texel it can read is fully transparent; blending it changes no pixel, so it is left out;
//  - White: every texel is opaque white; colour × white is the colour, so it is drawn as a plain colour;
//  - Opaque: every texel is opaque; with an opaque colour it needs no blending;
//  - Mixed: anything else; drawn as before.
// Pure data, no GL: the GL side (UiGlBackend) decides how each kind is drawn.

#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

namespace engine {

class UiPictureCells {
public:
    /// Texels along each side of a cell.
    static constexpr int CELL = 4;

    enum class Kind : uint8_t { Empty, White, Opaque, Mixed };

    /// One part of a cut quad: corners and texture coordinates in AddQuad's order (bottom-left,
    /// top-left, top-right, bottom-right of its part of the picture).
    struct Piece {
        Vector2 corners[4];
        Vector2 uv[4];
        Kind kind = Kind::Mixed;
        /// Its share of the quad: from s0 to s1 along u, t0 to t1 along v.
        float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    };

    /// How far, in screen pixels, White and Opaque pieces of an opaque colour reach into their
    /// neighbours: where a turned quad's pieces meet, the rasteriser's rounding of their corners may leave
    /// a pixel to neither side. What they draw there is what the neighbour would (the margin keeps their
    /// texels around them), so overlapping costs nothing; translucent pieces never overlap.
    static constexpr float OPAQUE_OVERLAP_PIXELS = 1.0f / 32;

    UiPictureCells() = default;
    /// Reads every texel of `picture` once.
    explicit UiPictureCells(const Texture2D& picture);

    bool Empty() const { return columns_ == 0 || rows_ == 0; }

    /// Texels beyond a cell that sampling inside it may read: 2 (rounding included) for linear
    /// filtering of the full-size picture (it reads the neighbouring texel), and with `trilinear` the
    /// reach of the mipmap levels blended where one screen pixel spans `texelsPerPixel` texels (one
    /// level deeper than GL picks, as a driver's level of detail is an estimate).
    static int MarginTexels(bool trilinear, float texelsPerPixel);

    /// What every texel of the cells within `margin` texels of cell (column, row) is (whole cells: it may
    /// count a few texels more than the filter reads), clamped at the picture's edge as the sampler clamps.
    Kind CellKind(int column, int row, int margin) const;

    /// The point at (s, t) of a parallelogram (corners in AddQuad's order), s along its picture's u and t
    /// along v; 0 and 1 give its corners exactly, so parts of a quad keep its outer edges, and on a level
    /// quad equal t give equal y (equal s, equal x) to the bit.
    static Vector2 PointAt(const Vector2 (&corners)[4], float s, float t);

    /// Cuts the quad drawing texture coordinates [uvMin, uvMax] of this picture over `corners` (a
    /// parallelogram, in AddQuad's order) into pieces, appended to `pieces` (emptied first), Empty ones
    /// left out; with `opaqueColor` (the quad's colour has alpha 1) White and Opaque pieces overlap
    /// their neighbours by OPAQUE_OVERLAP_PIXELS within the quad. False, with `pieces` empty, when every
    /// cell is Mixed: the quad is best drawn whole.
    bool Cut(const Vector2 (&corners)[4], Vector2 uvMin, Vector2 uvMax, int margin, bool opaqueColor,
             std::vector<Piece>& pieces) const;

private:
    /// Bits of a cell's own texels.
    enum : uint8_t { ANY_VISIBLE = 1, ALL_OPAQUE = 2, ALL_WHITE = 4 };

    int width_ = 0, height_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<uint8_t> bits_;
    /// Cut's rows, kept so that cutting allocates nothing once warm.
    mutable std::vector<int> starts_, belowStarts_;
};

}  // namespace engine
