#pragma once
// The sky of cameras that clear to Skybox, as the GL backend draws it: a grid of screen-filling cells
// whose corners look the sky up along their view ray, the colours in between interpolated. Straight
// up to some height the sky is one flat colour (the zenith), and so is everything a little below the
// horizon (the ground): a cell whose four corners are all in one flat part is that colour all over.
// On a software rasteriser every pixel the sky pass touches costs about as much as a lit surface, even
// where the depth test rejects it, so the plan fills the flat colour most cells have with the clear
// (nearly free) and leaves those cells out of the sky pass.

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

class SkyGrid {
public:
    static constexpr int COLUMNS = 4;
    static constexpr int ROWS = 48;
    static constexpr int CELLS = COLUMNS * ROWS;
    /// The sky is the zenith colour from this height of the view ray's unit direction up...
    static constexpr float ZENITH_HEIGHT = 0.6f;
    /// ...and the ground colour from this far below the horizon down.
    static constexpr float GROUND_DEPTH = 0.08f;

    /// Cells drawn one after another: cell c is column c % COLUMNS, row c / COLUMNS from the bottom.
    struct Run {
        int firstCell = 0;
        int cellCount = 0;
    };

    /// What to clear to and which cells still need drawing.
    struct Plan {
        /// Whether the colour buffer is cleared to `clearColor` before anything is drawn; when false,
        /// `runs` covers every cell.
        bool clearColor = false;
        Color color;
        std::vector<Run> runs;
    };

    /// The sky colour along a unit view direction (as the sky shader works it out at a cell corner).
    static Color ColorAlong(Vector3 direction, Color zenith, Color horizon, Color ground);

    /// Unit direction from the camera through grid corner (column, row), 0 ≤ column ≤ COLUMNS and
    /// 0 ≤ row ≤ ROWS, on the far plane of `inverseViewProjection`.
    static Vector3 CornerDirection(const Matrix4x4& inverseViewProjection, Vector3 cameraPosition, int column,
                                   int row);

    /// The plan for one camera's view: the flat colour that more cells are entirely in (none when no
    /// cell is), and the runs of the other cells. `plan` keeps its room, so a steady frame allocates
    /// nothing.
    static void MakePlan(const Matrix4x4& inverseViewProjection, Vector3 cameraPosition, Color zenith, Color ground,
                         Plan& plan);
};

}  // namespace engine
