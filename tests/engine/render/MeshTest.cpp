/*
 * Exercises Mesh as a checked store of vertex data, starting from the quad that MakeQuad returns.
 * Setters answer false, log an error and change nothing when their input does not fit the vertices
 * or sub-meshes already there. A version number rises with accepted changes of data, while the
 * bounds move only when they are recalculated. The last test follows vertex colours into the mesh
 * a skinned renderer bakes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

using engine::Bounds;
using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

namespace {

Mesh MakeQuad() {
    Mesh mesh;
    mesh.name = "Quad";
    mesh.SetVertices({{-1, 0, 2}, {3, 0, 2}, {-1, 0, 5}, {3, 4, 5}});
    mesh.SetSubMeshCount(1);
    // Has to come after the vertices and the sub-mesh count, because indices are checked against
    // both. EXPECT is used since gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(mesh.SetTriangles({0, 2, 1, 1, 2, 3}, 0));
    return mesh;
}

}  // namespace

TEST(MeshTest, RecalculateBoundsFitsTheVerticesAndOnlyThen) {
    Mesh mesh = MakeQuad();
    EXPECT_EQ(mesh.GetBounds(), Bounds());  // not recalculated yet
    mesh.RecalculateBounds();
    // x spans −1 to 3, y 0 to 4 and z 2 to 5: the centre is the midpoint and the extents are half
    // of 4, 4 and 3.
    EXPECT_VEC_NEAR(mesh.GetBounds().center, Vector3(1, 2, 3.5f), 1e-6f);
    EXPECT_VEC_NEAR(mesh.GetBounds().extents, Vector3(2, 2, 1.5f), 1e-6f);
    EXPECT_VEC_NEAR(mesh.GetBounds().Min(), Vector3(-1, 0, 2), 1e-6f);
    EXPECT_VEC_NEAR(mesh.GetBounds().Max(), Vector3(3, 4, 5), 1e-6f);

    mesh.SetVertices({{7, 7, 7}});
    mesh.RecalculateBounds();
    // One vertex gives a box of no size at that point, not one stretched to include the origin.
    EXPECT_EQ(mesh.GetBounds(), Bounds(Vector3(7, 7, 7), Vector3::Zero()));

    mesh.Clear();
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds(), Bounds());
}

TEST(MeshTest, VersionMovesOnEveryChangeOfData) {
    Mesh mesh = MakeQuad();
    uint64_t seen = mesh.GetVersion();
    // Moves `seen` forward on each call, so every check covers only what happened since the one
    // before.
    auto changed = [&] {
        bool moved = mesh.GetVersion() > seen;
        seen = mesh.GetVersion();
        return moved;
    };
    mesh.SetNormals(std::vector<Vector3>(4, Vector3::Up()));
    EXPECT_TRUE(changed());
    mesh.SetUV(std::vector<Vector2>(4));
    EXPECT_TRUE(changed());
    mesh.SetTriangles({0, 1, 2}, 0);
    EXPECT_TRUE(changed());
    mesh.RecalculateBounds();
    // Bounds are derived from the vertices and do not count as a change of data.
    EXPECT_FALSE(changed());
    mesh.Clear();
    EXPECT_TRUE(changed());
}

TEST(MeshTest, InvalidDataIsRefusedWithAnErrorAndLeavesTheMeshAsItWas) {
    struct Case {
        const char* what;
        std::vector<int> triangles;
        int subMesh;
        const char* fragment;
    };
    // Each row breaks one rule. With four vertices the valid indices are 0 to 3, so 4 is the first
    // one refused.
    const Case cases[] = {
        {"index past the vertices", {0, 1, 4}, 0, "indexes vertex 4 of 4"},
        {"negative index", {0, -1, 2}, 0, "indexes vertex -1"},
        {"not whole triangles", {0, 1}, 0, "not a whole number of triangles"},
        {"missing sub-mesh", {0, 1, 2}, 1, "has no sub-mesh 1"},
        {"negative sub-mesh", {0, 1, 2}, -1, "has no sub-mesh -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh mesh = MakeQuad();
        const uint64_t version = mesh.GetVersion();
        LogCapture capture;
        EXPECT_FALSE(mesh.SetTriangles(c.triangles, c.subMesh));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.fragment));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "Mesh 'Quad'"));
        // Sub-mesh 0 must keep MakeQuad's list even in the rows that name another sub-mesh.
        EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 2, 1, 1, 2, 3}));
        EXPECT_EQ(mesh.GetVersion(), version);
    }

    Mesh mesh = MakeQuad();
    LogCapture capture;
    // One array is too short and the next too long for the four vertices.
    EXPECT_FALSE(mesh.SetNormals(std::vector<Vector3>(3)));
    EXPECT_FALSE(mesh.SetUV(std::vector<Vector2>(5)));
    EXPECT_TRUE(mesh.GetNormals().empty());
    EXPECT_TRUE(mesh.GetUV().empty());
    EXPECT_TRUE(mesh.GetTriangles(2).empty());
    // Two errors come from the refused setters and the third from GetTriangles(2), which logs the
    // missing sub-mesh and returns an empty list.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 3u);
}

TEST(MeshTest, SubMeshCountGrowsWithEmptyListsAndShrinksFromTheEnd) {
    Mesh mesh = MakeQuad();
    mesh.SetSubMeshCount(3);
    EXPECT_EQ(mesh.GetSubMeshCount(), 3);
    EXPECT_EQ(mesh.GetTriangles(0).size(), 6u);
    EXPECT_TRUE(mesh.GetTriangles(2).empty());
    // A negative count is taken as zero.
    mesh.SetSubMeshCount(-2);
    EXPECT_EQ(mesh.GetSubMeshCount(), 0);
}

TEST(MeshTest, ColorsAreOnePerVertexOrNoneAndGoWithClear) {
    using engine::Color;
    Mesh mesh = MakeQuad();
    const std::vector<Color> colors{Color::Red(), Color::Green(), Color::Blue(), Color::White()};
    uint64_t version = mesh.GetVersion();
    ASSERT_TRUE(mesh.SetColors(colors));
    EXPECT_EQ(mesh.GetColors(), colors);
    EXPECT_GT(mesh.GetVersion(), version);

    {
        LogCapture capture;
        version = mesh.GetVersion();
        EXPECT_FALSE(mesh.SetColors(std::vector<Color>(3, Color::Black())));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "3 colours for 4 vertices"));
        EXPECT_EQ(mesh.GetColors(), colors);
        EXPECT_EQ(mesh.GetVersion(), version);
    }

    // An empty list is accepted whatever the vertex count and removes the colours.
    EXPECT_TRUE(mesh.SetColors({}));
    EXPECT_TRUE(mesh.GetColors().empty());
    // Set again so that Clear has colours to remove; otherwise the last check would pass without
    // it.
    ASSERT_TRUE(mesh.SetColors(colors));
    mesh.Clear();
    EXPECT_TRUE(mesh.GetColors().empty());
}

TEST(MeshTest, ASkinnedRenderersDrawableCopyKeepsTheColors) {
    engine::World world;
    auto mesh = std::make_shared<Mesh>(MakeQuad());
    const std::vector<engine::Color> colors(4, engine::Color(0.5f, 1, 0.25f));
    ASSERT_TRUE(mesh->SetColors(colors));
    auto* renderer = engine::GameObject::Create("Body")->AddComponent<engine::SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh;
    // A baked mesh is made even though no bones or blend shapes were set.
    ASSERT_NE(renderer->GetBakedMesh(), nullptr);
    EXPECT_EQ(renderer->GetBakedMesh()->GetColors(), colors);
}
