/*
 * Works out sky colours per view ray and sorts the grid's cells into those one clear can fill and
 * those still to draw. MakePlan passes every corner through CornerDirection and FlatAt, labels
 * cells by their four corners, picks the commoner flat colour and gathers the other cells into
 * runs. ColorAlong takes no part in the plan but uses the same height limits, so the two agree on
 * where the sky is flat.
 */
#include "engine/render/SkyGrid.h"

#include <algorithm>

#include "engine/math/Vector4.h"

namespace engine {

namespace {

/// GLSL's smoothstep(edge0, edge1, x).
float GlslSmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// Taken as flat only this far inside the flat part, so that the GPU's rounding of the same corner
/// cannot land on the graded side of the edge.
constexpr float FLAT_MARGIN = 1e-3f;

enum class Flat { None, Zenith, Ground };

Flat FlatAt(const Vector3& direction) {
    if (direction.y >= SkyGrid::ZENITH_HEIGHT + FLAT_MARGIN) return Flat::Zenith;
    if (direction.y <= -(SkyGrid::GROUND_DEPTH + FLAT_MARGIN)) return Flat::Ground;
    return Flat::None;
}

}  // namespace

Color SkyGrid::ColorAlong(Vector3 direction, Color zenith, Color horizon, Color ground) {
    const float h = direction.y;
    const Color toward = h >= 0 ? zenith : ground;
    // Negating h keeps the edges ascending below the horizon: h = 0.3 and h = -0.04 both lie
    // halfway and give t = 0.5.
    const float t = h >= 0 ? GlslSmoothStep(0, ZENITH_HEIGHT, h) : GlslSmoothStep(0, GROUND_DEPTH, -h);
    Color c = Color::LerpUnclamped(horizon, toward, t);
    c.a = 1;
    return c;
}

Vector3 SkyGrid::CornerDirection(const Matrix4x4& inverseViewProjection, Vector3 cameraPosition, int column, int row) {
    // The cast comes before the division, so columns 0 to 4 map to -1, -0.5, 0, 0.5 and 1.
    const float x = static_cast<float>(column) / COLUMNS * 2.0f - 1.0f;
    const float y = static_cast<float>(row) / ROWS * 2.0f - 1.0f;
    const Vector4 far = inverseViewProjection * Vector4(x, y, 1, 1);
    return (Vector3(far.x, far.y, far.z) * (1.0f / far.w) - cameraPosition).Normalized();
}

void SkyGrid::MakePlan(const Matrix4x4& inverseViewProjection, Vector3 cameraPosition, Color zenith, Color ground,
                       Plan& plan) {
    // The corners of one row of cells at a time: (COLUMNS + 1) below, (COLUMNS + 1) above.
    Flat below[COLUMNS + 1], above[COLUMNS + 1];
    Flat cells[CELLS];
    int zenithCells = 0, groundCells = 0;
    for (int c = 0; c <= COLUMNS; ++c) below[c] = FlatAt(CornerDirection(inverseViewProjection, cameraPosition, c, 0));
    for (int row = 0; row < ROWS; ++row) {
        for (int c = 0; c <= COLUMNS; ++c)
            above[c] = FlatAt(CornerDirection(inverseViewProjection, cameraPosition, c, row + 1));
        for (int c = 0; c < COLUMNS; ++c) {
            const Flat f = below[c];
            const bool flat = f != Flat::None && below[c + 1] == f && above[c] == f && above[c + 1] == f;
            cells[row * COLUMNS + c] = flat ? f : Flat::None;
            zenithCells += flat && f == Flat::Zenith;
            groundCells += flat && f == Flat::Ground;
        }
        // The upper corners serve as the next row's lower ones, so each corner is worked out once.
        std::copy(above, above + COLUMNS + 1, below);
    }

    // A tie goes to the ground colour, unless both counts are zero.
    const Flat cleared = groundCells == 0 && zenithCells == 0 ? Flat::None
                         : groundCells >= zenithCells         ? Flat::Ground
                                                              : Flat::Zenith;
    plan.clearColor = cleared != Flat::None;
    plan.color = cleared == Flat::Zenith ? zenith : ground;
    plan.color.a = 1;
    plan.runs.clear();
    for (int cell = 0; cell < CELLS; ++cell) {
        if (plan.clearColor && cells[cell] == cleared) continue;
        // Runs carry on across row ends: if only cells 3, 4 and 6 need drawing, the runs are {3,
        // 2} and {6, 1}.
        if (!plan.runs.empty() && plan.runs.back().firstCell + plan.runs.back().cellCount == cell)
            ++plan.runs.back().cellCount;
        else
            plan.runs.push_back({cell, 1});
    }
}

}  // namespace engine
