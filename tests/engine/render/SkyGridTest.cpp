/*
 * Checks how a view of the sky is split between a single clear colour and runs of grid cells drawn
 * over it. Each case turns the camera, builds a plan from the inverse view-projection matrix, and
 * recomputes the sky colour at the cell corners to judge which cells may be left out. The colour
 * function is also tested alone, with rays on both sides of its gradient edges. PlanFor has to run
 * before CornerColor, because it stores the matrix both of them depend on.
 */
#include "engine/render/SkyGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Zenith and horizon differ in red and green but share full blue, so a blend of the two shows in
// red while blue stays at 1.
const Color ZENITH{0, 0, 1, 1};
const Color HORIZON{1, 1, 1, 1};
const Color GROUND{0, 0.5f, 0, 1};

// Alpha is not compared, which is why the plan's alpha gets its own check.
bool SameColor(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f;
}

// A portrait phone screen and one camera, turned as each case asks.
struct SkyGridTest : ::testing::Test {
    // The camera stands away from the origin, so a corner direction that forgot to subtract the
    // camera position would give wrong colours. The screen size is set first because the
    // projection depends on its aspect.
    SkyGridTest() {
        Screen::SetSize(1080, 1920);
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->GetTransform()->SetPosition({3, 2, -7});
    }

    SkyGrid::Plan PlanFor(Vector3 eulerDegrees, float fieldOfView = 60) {
        camera->GetTransform()->SetRotation(Quaternion::Euler(eulerDegrees));
        camera->fieldOfView = fieldOfView;
        // Projection times view takes world to clip space, so the inverse takes grid corners back
        // into the world. It is kept in the fixture so that the expected colours come from exactly
        // the view that was planned.
        inverse = (camera->GetProjectionMatrix() * camera->GetWorldToCameraMatrix()).Inverse();
        SkyGrid::Plan plan;
        SkyGrid::MakePlan(inverse, camera->GetTransform()->GetPosition(), ZENITH, GROUND, plan);
        return plan;
    }

    /// Cells the plan draws, as a flag per cell.
    static std::vector<bool> DrawnCells(const SkyGrid::Plan& plan) {
        // Overlapping runs would set the same flag twice and go unnoticed here; the check that
        // runs ascend is what rules them out.
        std::vector<bool> drawn(SkyGrid::CELLS, false);
        for (const SkyGrid::Run& run : plan.runs)
            for (int c = run.firstCell; c < run.firstCell + run.cellCount; ++c) drawn[static_cast<size_t>(c)] = true;
        return drawn;
    }

    // Corners outnumber cells by one in each direction, so column may equal COLUMNS for the right
    // edge of the last cell.
    Color CornerColor(int column, int row) const {
        return SkyGrid::ColorAlong(SkyGrid::CornerDirection(inverse, camera->GetTransform()->GetPosition(), column, row),
                                   ZENITH, HORIZON, GROUND);
    }

    World world;
    Camera* camera = nullptr;
    Matrix4x4 inverse;
};

}  // namespace

TEST_F(SkyGridTest, CellsLeftToTheClearAreTheClearColourAtEveryCornerAndTheRestAreDrawnOnce) {
    struct Case {
        const char* what;
        Vector3 euler;
        float fieldOfView;
        bool clears;
        Color clearColor;
    };
    // A positive pitch looks down and a negative one up. The cases cover ground and zenith as the
    // clear colour, a rolled horizon that cuts across rows, and a view too narrow to reach either
    // flat zone.
    const Case cases[] = {
        {"level: the lower part is ground", {0, 0, 0}, 60, true, GROUND},
        {"pitched down as the game's camera", {20, 0, 0}, 64, true, GROUND},
        {"pitched up: the top is zenith, more cells than the ground below", {-70, 0, 0}, 60, true, ZENITH},
        {"rolled and turned: flat cells are not whole rows", {10, 40, 35}, 60, true, GROUND},
        {"a narrow view along the horizon has no flat cell", {0, 0, 0}, 4, false, GROUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SkyGrid::Plan plan = PlanFor(c.euler, c.fieldOfView);
        EXPECT_EQ(plan.clearColor, c.clears);
        if (plan.clearColor) {
            EXPECT_TRUE(SameColor(plan.color, c.clearColor));
        }
        // The colour is opaque even in a plan that asks for no clear.
        EXPECT_EQ(plan.color.a, 1);

        // Runs ascend, never touch (touching runs are one) and stay in the grid.
        for (size_t i = 0; i < plan.runs.size(); ++i) {
            EXPECT_GT(plan.runs[i].cellCount, 0);
            EXPECT_GE(plan.runs[i].firstCell, 0);
            EXPECT_LE(plan.runs[i].firstCell + plan.runs[i].cellCount, SkyGrid::CELLS);
            if (i > 0) {
                // The comparison is strict: a run of 5 cells from 0 ends before cell 5, and a next
                // run starting at 5 should have been merged, so it may start at 6 at the earliest.
                EXPECT_GT(plan.runs[i].firstCell, plan.runs[i - 1].firstCell + plan.runs[i - 1].cellCount);
            }
        }
        const std::vector<bool> drawn = DrawnCells(plan);
        int skipped = 0;
        for (int cell = 0; cell < SkyGrid::CELLS; ++cell) {
            // Cells are numbered row by row, so cell COLUMNS + 2 is column 2 of row 1.
            const int column = cell % SkyGrid::COLUMNS, row = cell / SkyGrid::COLUMNS;
            const Color corners[4] = {CornerColor(column, row), CornerColor(column + 1, row),
                                      CornerColor(column, row + 1), CornerColor(column + 1, row + 1)};
            // Starting from the plan's own flag means that without a clear, any cell left out
            // fails.
            bool allClear = plan.clearColor;
            for (const Color& corner : corners) allClear = allClear && SameColor(corner, plan.color);
            if (drawn[static_cast<size_t>(cell)]) continue;
            ++skipped;
            // A cell left out shows the clear: the sky must be exactly that colour all over it.
            EXPECT_TRUE(allClear) << "cell " << cell << " is left out but its sky is not the clear colour";
        }
        // A clear that no cell is left to would be wasted.
        EXPECT_EQ(skipped > 0, plan.clearColor);
    }
}

TEST_F(SkyGridTest, LookingStraightDownOrUpLeavesTheWholeSkyToTheClear) {
    struct Case {
        const char* what;
        float pitch;
        Color clearColor;
    };
    // With the default 60 degree view even the corner rays stay steeper than the edges of the
    // gradient, so not one cell needs drawing.
    for (const Case& c : {Case{"down", 90, GROUND}, Case{"up", -90, ZENITH}}) {
        SCOPED_TRACE(c.what);
        const SkyGrid::Plan plan = PlanFor({c.pitch, 0, 0});
        EXPECT_TRUE(plan.clearColor);
        EXPECT_TRUE(SameColor(plan.color, c.clearColor));
        EXPECT_TRUE(plan.runs.empty());
    }
}

TEST_F(SkyGridTest, TheColourAlongARayIsFlatBeyondItsEdgesAndGradedBetween) {
    EXPECT_TRUE(SameColor(SkyGrid::ColorAlong({0, 1, 0}, ZENITH, HORIZON, GROUND), ZENITH));
    // Normalized, y is about 0.611, just past the upper edge of the gradient. The ground begins
    // much closer to the horizon: the ray below has y of only about -0.09.
    EXPECT_TRUE(SameColor(SkyGrid::ColorAlong(Vector3(0, 0.61f, 0.79f).Normalized(), ZENITH, HORIZON, GROUND), ZENITH));
    EXPECT_TRUE(SameColor(SkyGrid::ColorAlong({0, 0, 1}, ZENITH, HORIZON, GROUND), HORIZON));
    EXPECT_TRUE(SameColor(SkyGrid::ColorAlong(Vector3(0, -0.09f, 1).Normalized(), ZENITH, HORIZON, GROUND), GROUND));
    // Halfway up to the zenith's edge, smoothstep is one half.
    const Color half = SkyGrid::ColorAlong(Vector3(0, 0.3f, 0.954f).Normalized(), ZENITH, HORIZON, GROUND);
    // Red falls from 1 at the horizon to 0 at the zenith, so the midpoint gives 0.5. The tolerance
    // is wider because the ray's y only approximates the halfway height.
    EXPECT_NEAR(half.r, 0.5f, 0.01f);
    EXPECT_NEAR(half.b, 1.0f, 1e-5f);
}
