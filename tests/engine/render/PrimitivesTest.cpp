/*
 * Builds primitive shapes over a table of sizes and segment counts and checks their geometry
 * without drawing them. Each mesh must fill its box exactly, keep its indices in range and form a
 * closed surface whose faces and normals point outward. CentreFor supplies the point that outward
 * is measured from, and Key lets edges be matched by position instead of by index. Two further
 * tests cover the diamond's flat shading and the limits put on sizes and segments.
 */
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/math/MathTestUtil.h"

using engine::Mesh;
using engine::Primitives;
using engine::ShapeKind;
using engine::Vector3;

namespace {

struct Case {
    ShapeKind kind;
    Vector3 size;
    int segments;
};

/// Where a face's outward direction is measured from: the origin for the convex kinds, the nearest
/// point of the tube's centre line for the torus (whose inner faces look towards the axis).
Vector3 CentreFor(const Case& c, const Mesh& mesh, Vector3 point) {
    // The other kinds are convex around the origin, so any outward face looks away from it.
    if (c.kind != ShapeKind::Torus) return Vector3::Zero();
    float inner = 1e9f, outer = 0;
    for (const Vector3& v : mesh.GetVertices()) {
        // Distance from the y axis. Treating the ring as a circle needs equal x and z sizes, as
        // the torus rows in the table have.
        const float r = std::hypot(v.x, v.z);
        inner = std::min(inner, r);
        outer = std::max(outer, r);
    }
    const Vector3 across = Vector3(point.x, 0, point.z).Normalized();
    // The centre line runs midway between the two radii at height 0: with inner 0.5 and outer 1
    // the point lies at radius 0.75.
    return across * ((inner + outer) / 2);
}

/// A vertex position rounded to a grid, so corners that coincide (the seam, the poles) compare equal.
std::tuple<long, long, long> Key(Vector3 p) {
    // Steps of 0.0001: 0.12341 and 0.12344 both become 1234. Vertices at one place may have
    // different indices, so edges compared by index would look open.
    auto q = [](float v) { return std::lround(v * 1e4f); };
    return {q(p.x), q(p.y), q(p.z)};
}

}  // namespace

TEST(PrimitivesTest, EveryKindFitsItsSizeAndIsAClosedSurfaceFacingOutward) {
    const Case cases[] = {
        {ShapeKind::Box, {1, 1, 1}, 16},
        {ShapeKind::Box, {3, 0.2f, 0.5f}, 16},
        {ShapeKind::Sphere, {1, 1, 1}, 16},
        {ShapeKind::Sphere, {2, 0.5f, 1}, 16},
        {ShapeKind::Sphere, {1, 1, 1}, 5},
        {ShapeKind::Capsule, {0.6f, 2, 0.6f}, 16},
        {ShapeKind::Capsule, {1, 1, 1}, 12},  // no straight part: the ends meet
        {ShapeKind::Capsule, {2, 0.5f, 1}, 7},
        {ShapeKind::Cylinder, {0.2f, 2, 0.2f}, 16},
        {ShapeKind::Cylinder, {3, 0.1f, 1}, 5},
        {ShapeKind::Cone, {1, 1, 1}, 16},
        {ShapeKind::Cone, {0.5f, 2, 1.5f}, 3},
        {ShapeKind::Diamond, {1, 1.2f, 1}, 8},
        {ShapeKind::Diamond, {1, 0.6f, 2}, 5},
        {ShapeKind::Torus, {2, 0.5f, 2}, 16},
        {ShapeKind::Torus, {1, 0.8f, 1}, 7},  // thick: the tube is flattened to keep a hole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Primitives::KindName(c.kind) << " " << c.size.x << "x" << c.size.y << "x"
                                        << c.size.z << ", " << c.segments << " segments");
        std::shared_ptr<Mesh> mesh = Primitives::Create(c.kind, c.size, c.segments);
        ASSERT_NE(mesh, nullptr);
        const std::vector<Vector3>& vertices = mesh->GetVertices();
        const std::vector<Vector3>& normals = mesh->GetNormals();
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);
        ASSERT_EQ(normals.size(), vertices.size());
        ASSERT_EQ(mesh->GetUV().size(), vertices.size());

        // Boxes are centred on the origin: a size of (3, 0.2, 0.5) starts at (−1.5, −0.1, −0.25).
        // Odd segment counts must fit as well, although a regular pentagon with one corner at +1
        // reaches only −0.81 on the other side.
        EXPECT_VEC_NEAR(mesh->GetBounds().Min(), c.size * -0.5f, 1e-5f);
        EXPECT_VEC_NEAR(mesh->GetBounds().Max(), c.size * 0.5f, 1e-5f);

        const std::vector<int>& triangles = mesh->GetTriangles(0);
        ASSERT_FALSE(triangles.empty());
        ASSERT_EQ(triangles.size() % 3, 0u);
        // An ASSERT, because the loops below use these indices on the vertices without checking
        // them.
        for (int index : triangles) ASSERT_TRUE(index >= 0 && index < static_cast<int>(vertices.size())) << index;
        for (const Vector3& n : normals) EXPECT_NEAR(n.Magnitude(), 1, 1e-5f);

        // Each directed edge once, and each met by its reverse: closed, and every front on the same side.
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        int badFaces = 0, badNormals = 0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const int corner[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            const Vector3 a = vertices[corner[0]], b = vertices[corner[1]], d = vertices[corner[2]];
            const Vector3 face = Vector3::Cross(b - a, d - a);
            const Vector3 middle = (a + b + d) / 3;
            // The cross product's length is twice the triangle's area, so a value near zero means
            // a sliver. A dot product of zero or less means the face looks inward.
            if (face.Magnitude() < 1e-9f || Vector3::Dot(face, middle - CentreFor(c, *mesh, middle)) <= 0) ++badFaces;
            for (int k = 0; k < 3; ++k) {
                // Smooth normals may lean away from the face, but by less than 90°.
                if (Vector3::Dot(normals[corner[k]], face.Normalized()) <= 0) ++badNormals;
                // The modulo closes the loop: corners 0, 1, 2 give the edges 0→1, 1→2 and 2→0.
                ++edges[{Key(vertices[corner[k]]), Key(vertices[corner[(k + 1) % 3]])}];
            }
        }
        EXPECT_EQ(badFaces, 0) << "faces that are slivers or face inward";
        EXPECT_EQ(badNormals, 0) << "vertex normals turned away from their face";
        int unpaired = 0;
        for (const auto& [edge, count] : edges) {
            auto reverse = edges.find({edge.second, edge.first});
            // Neighbouring faces with the same winding run along their shared edge in opposite
            // directions. A hole leaves an edge without its reverse, and a flipped face makes the
            // same direction appear twice.
            if (count != 1 || reverse == edges.end() || reverse->second != 1) ++unpaired;
        }
        EXPECT_EQ(unpaired, 0) << "edges not shared by exactly two faces in opposite directions";
    }
}

TEST(PrimitivesTest, TheDiamondIsShadedFlatFacetByFacet) {
    std::shared_ptr<Mesh> gem = Primitives::Diamond({1, 1, 1}, 8);
    const std::vector<int>& triangles = gem->GetTriangles(0);
    const std::vector<Vector3>& v = gem->GetVertices();
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vector3 face =
            Vector3::Cross(v[triangles[t + 1]] - v[triangles[t]], v[triangles[t + 2]] - v[triangles[t]]).Normalized();
        // All three corners must carry the face's own normal, so facets at an angle to each other
        // cannot share vertices.
        for (size_t k = 0; k < 3; ++k) EXPECT_VEC_NEAR(gem->GetNormals()[triangles[t + k]], face, 1e-5f);
    }
    // Pavilion, girdle, crown and table: four bands of facets, not one smooth cone.
    EXPECT_EQ(triangles.size() / 3, 8u * 6u);
}

TEST(PrimitivesTest, SegmentsAreClampedAndTooSmallSizesRaised) {
    // Equal vertex counts show that 1000 segments were cut down to the maximum.
    EXPECT_EQ(Primitives::Sphere({1, 1, 1}, 1000)->GetVertices().size(),
              Primitives::Sphere({1, 1, 1}, Primitives::MAX_SEGMENTS)->GetVertices().size());
    EXPECT_EQ(Primitives::Cylinder({1, 1, 1}, -4)->GetVertices().size(),
              Primitives::Cylinder({1, 1, 1}, Primitives::MIN_SEGMENTS)->GetVertices().size());

    // Zero and negative sizes are both raised to MIN_SIZE; −2 is not read as 2. The valid x size
    // is kept, so the box still reaches 0.5 there.
    std::shared_ptr<Mesh> flat = Primitives::Sphere({1, 0, -2}, 16);
    EXPECT_VEC_NEAR(flat->GetBounds().Max(), Vector3(0.5f, Primitives::MIN_SIZE / 2, Primitives::MIN_SIZE / 2), 1e-6f);
    // Flattening the sphere this far must still leave normals of unit length.
    for (const Vector3& n : flat->GetNormals()) EXPECT_NEAR(n.Magnitude(), 1, 1e-4f);
}
