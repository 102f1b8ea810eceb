#include "engine/ui/UiPictureCells.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// Where a quad spanning texels [from, to] along one side is cut into cells: the cell range, and for
/// each boundary its share of the quad and its texture coordinate (the quad's own at both ends).
struct Span {
    int first = 0, last = 0;
    float from = 0, to = 0, size = 1;
    float uvFrom = 0, uvTo = 1;

    void Init(float uvMin, float uvMax, int texels, int cells) {
        size = static_cast<float>(texels);
        uvFrom = uvMin;
        uvTo = uvMax;
        from = uvMin * size;
        to = uvMax * size;
        const float cell = static_cast<float>(UiPictureCells::CELL);
        first = std::clamp(static_cast<int>(std::floor(std::clamp(from / cell, -1.0f, static_cast<float>(cells)))), 0, cells - 1);
        last = std::clamp(static_cast<int>(std::ceil(std::clamp(to / cell, -1.0f, static_cast<float>(cells)))) - 1, first, cells - 1);
    }
    /// The start of cell `c` (c == last + 1: the quad's end) as a share of the quad.
    float Share(int c) const {
        if (c <= first) return 0;
        if (c > last) return 1;
        return (static_cast<float>(c * UiPictureCells::CELL) - from) / (to - from);
    }
    float Uv(int c) const {
        if (c <= first) return uvFrom;
        if (c > last) return uvTo;
        return static_cast<float>(c * UiPictureCells::CELL) / size;
    }
};

}  // namespace

Vector2 UiPictureCells::PointAt(const Vector2 (&c)[4], float s, float t) {
    // Along the two sides first, then across: on a quad with level edges every point of a row of cells
    // gets the same y to the bit (and of a column the same x), so pieces meeting there leave no crack.
    const Vector2 left = t == 1 ? c[1] : c[0] + (c[1] - c[0]) * t;
    const Vector2 right = t == 1 ? c[2] : c[3] + (c[2] - c[3]) * t;
    return s == 1 ? right : left + (right - left) * s;
}

UiPictureCells::UiPictureCells(const Texture2D& picture) : width_(picture.Width()), height_(picture.Height()) {
    if (width_ <= 0 || height_ <= 0) {
        width_ = height_ = 0;
        return;
    }
    columns_ = (width_ + CELL - 1) / CELL;
    rows_ = (height_ + CELL - 1) / CELL;
    bits_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), ALL_OPAQUE | ALL_WHITE);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Color32 c = picture.GetPixel(x, y);
            uint8_t& bits = bits_[static_cast<size_t>(y / CELL) * static_cast<size_t>(columns_) + static_cast<size_t>(x / CELL)];
            if (c.a > 0) bits |= ANY_VISIBLE;
            if (c.a < 255) bits &= static_cast<uint8_t>(~(ALL_OPAQUE | ALL_WHITE));
            if (c.r < 255 || c.g < 255 || c.b < 255) bits &= static_cast<uint8_t>(~ALL_WHITE);
        }
}

int UiPictureCells::MarginTexels(bool trilinear, float texelsPerPixel) {
    if (!trilinear) return 2;
    // Level k's texel spans 2^k texels, and linear filtering there reads one more on either side of
    // the sample: 1.5 × 2^k either way, for the deeper of the two levels blended, one level deeper still.
    const int level = std::clamp(static_cast<int>(std::ceil(std::log2(std::max(texelsPerPixel, 1.0f)))) + 1, 1, 14);
    return 3 * (1 << (level - 1)) + 1;
}

UiPictureCells::Kind UiPictureCells::CellKind(int column, int row, int margin) const {
    if (Empty()) return Kind::Mixed;
    margin = std::max(margin, 0);
    const int c0 = std::clamp((column * CELL - margin) / CELL, 0, columns_ - 1);
    const int c1 = std::clamp(((column + 1) * CELL - 1 + margin) / CELL, 0, columns_ - 1);
    const int r0 = std::clamp((row * CELL - margin) / CELL, 0, rows_ - 1);
    const int r1 = std::clamp(((row + 1) * CELL - 1 + margin) / CELL, 0, rows_ - 1);
    uint8_t any = 0, all = ALL_OPAQUE | ALL_WHITE;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const uint8_t bits = bits_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)];
            any |= bits;
            all &= bits;
        }
    if (!(any & ANY_VISIBLE)) return Kind::Empty;
    if (all & ALL_WHITE) return Kind::White;
    if (all & ALL_OPAQUE) return Kind::Opaque;
    return Kind::Mixed;
}

bool UiPictureCells::Cut(const Vector2 (&corners)[4], Vector2 uvMin, Vector2 uvMax, int margin, bool opaqueColor,
                         std::vector<Piece>& pieces) const {
    pieces.clear();
    if (Empty() || !(uvMax.x > uvMin.x) || !(uvMax.y > uvMin.y)) return false;
    Span across, up;
    across.Init(uvMin.x, uvMax.x, width_, columns_);
    up.Init(uvMin.y, uvMax.y, height_, rows_);
    bool worthIt = false;
    // A turned quad's points along a row are not level, and where a piece's corner meets the middle of
    // a neighbour's edge the rasteriser's rounding may leave a pixel to neither: its pieces are single
    // cells, which meet corner to corner. A level quad's rows and columns are exact lines, so runs of
    // cells and rows alike join.
    const bool level = corners[0].x == corners[1].x && corners[3].x == corners[2].x && corners[0].y == corners[3].y &&
                       corners[1].y == corners[2].y;
    // The runs of the row below, so a row that runs alike extends its pieces upwards instead of adding
    // more: [firstPiece, pieces.size()) and where each of its runs starts.
    size_t belowFirst = 0;
    std::vector<int>& belowStarts = belowStarts_;
    std::vector<int>& starts = starts_;
    belowStarts.clear();
    bool belowValid = false;
    for (int row = up.first; row <= up.last; ++row) {
        const size_t rowFirst = pieces.size();
        starts.clear();
        const float t0 = up.Share(row), t1 = up.Share(row + 1);
        const float v0 = up.Uv(row), v1 = up.Uv(row + 1);
        for (int column = across.first; column <= across.last;) {
            const Kind kind = CellKind(column, row, margin);
            int end = column + 1;
            while (level && end <= across.last && CellKind(end, row, margin) == kind) ++end;
            if (kind != Kind::Mixed) worthIt = true;
            starts.push_back(column * 4 + static_cast<int>(kind));
            if (kind != Kind::Empty) {
                const float s0 = across.Share(column), s1 = across.Share(end);
                const float u0 = across.Uv(column), u1 = across.Uv(end);
                Piece piece;
                piece.kind = kind;
                piece.s0 = s0;
                piece.s1 = s1;
                piece.t0 = t0;
                piece.t1 = t1;
                piece.corners[0] = PointAt(corners, s0, t0);
                piece.corners[1] = PointAt(corners, s0, t1);
                piece.corners[2] = PointAt(corners, s1, t1);
                piece.corners[3] = PointAt(corners, s1, t0);
                piece.uv[0] = {u0, v0};
                piece.uv[1] = {u0, v1};
                piece.uv[2] = {u1, v1};
                piece.uv[3] = {u1, v0};
                pieces.push_back(piece);
            }
            column = end;
        }
        if (level && belowValid && starts == belowStarts) {
            // The same runs as the row below: its pieces grow to this row's top, the new ones go.
            for (size_t i = belowFirst; i < rowFirst; ++i) {
                pieces[i].corners[1] = pieces[rowFirst + (i - belowFirst)].corners[1];
                pieces[i].corners[2] = pieces[rowFirst + (i - belowFirst)].corners[2];
                pieces[i].uv[1] = pieces[rowFirst + (i - belowFirst)].uv[1];
                pieces[i].uv[2] = pieces[rowFirst + (i - belowFirst)].uv[2];
                pieces[i].t1 = pieces[rowFirst + (i - belowFirst)].t1;
            }
            pieces.resize(rowFirst);
        } else {
            belowFirst = rowFirst;
            std::swap(belowStarts, starts);
            belowValid = true;
        }
    }
    if (!worthIt) {
        pieces.clear();
        return false;
    }
    if (opaqueColor) {
        auto length = [](Vector2 d) { return std::sqrt(d.x * d.x + d.y * d.y); };
        const float alongS = length(corners[3] - corners[0]), alongT = length(corners[1] - corners[0]);
        const float ds = alongS > 0 ? OPAQUE_OVERLAP_PIXELS / alongS : 0, dt = alongT > 0 ? OPAQUE_OVERLAP_PIXELS / alongT : 0;
        const Vector2 uvSize = uvMax - uvMin;
        for (Piece& piece : pieces) {
            if (piece.kind != Kind::White && piece.kind != Kind::Opaque) continue;
            // Within the quad: its own edges are exact, and beyond them the whole quad draws nothing.
            piece.s0 = std::max(piece.s0 - ds, 0.0f);
            piece.s1 = std::min(piece.s1 + ds, 1.0f);
            piece.t0 = std::max(piece.t0 - dt, 0.0f);
            piece.t1 = std::min(piece.t1 + dt, 1.0f);
            const float ss[4] = {piece.s0, piece.s0, piece.s1, piece.s1}, ts[4] = {piece.t0, piece.t1, piece.t1, piece.t0};
            for (int i = 0; i < 4; ++i) {
                piece.corners[i] = PointAt(corners, ss[i], ts[i]);
                piece.uv[i] = {ss[i] == 0 ? uvMin.x : ss[i] == 1 ? uvMax.x : uvMin.x + uvSize.x * ss[i],
                               ts[i] == 0 ? uvMin.y : ts[i] == 1 ? uvMax.y : uvMin.y + uvSize.y * ts[i]};
            }
        }
    }
    return true;
}

}  // namespace engine
