/*
 * Checks how a road segment turns its control points into samples half a unit apart, then into a
 * slab mesh and world-space lookups, and how it answers when one of these stages cannot run. The
 * tests take unbuilt segments from the fixture, change fields where a case needs it, and then call
 * Init, CreateRoad or the sampling step alone. Most expected numbers follow from the sample count:
 * 10 units give 10 ÷ 0.5 + 1 = 21 samples, from which vertices, indices, length and lookup
 * positions are worked out. Log capture starts after the set-up, so the messages checked come from
 * the calls under test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "track/CurvePath.h"
#include "track/LinearPath.h"
#include "engine/physics/CharacterController.h"
#include "track/TrackFixture.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;
using engine::MeshFilter;
using engine::Quaternion;
using engine::Vector3;
using RoadCreator::SolidRoad;

namespace {

constexpr float kEps = 1e-5f;

/// The front of triangle `first` (a, b, c) faces (b − a) × (c − a).
Vector3 FaceNormal(const Mesh& mesh, int subMesh, size_t first) {
    // `first` is an offset into the index list, not a triangle number, so it has to be a multiple
    // of 3. The order of the three indices decides the sign of the result. A triangle with
    // repeated corners has a zero cross product and no direction, so this must not be asked about
    // the all-zero index runs of the mesh.
    const auto& v = mesh.GetVertices();
    const auto& i = mesh.GetTriangles(subMesh);
    const Vector3 a = v[i[first]], b = v[i[first + 1]], c = v[i[first + 2]];
    return Vector3::Cross(b - a, c - a).Normalized();
}

struct SolidRoadTest : tracktest::TrackFixture {
    /// Control points (0, 0, 0) and (0, 0, 10), Width 3, thickness 5, built.
    SolidRoad* BuildTenLong() {
        SolidRoad* segment = MakeStraight("Ten", 10);
        segment->Init();
        return segment;
    }
    // Needs a segment whose build succeeded, because the mesh pointer is dereferenced unchecked.
    // The reference does not keep the mesh alive: building the segment again puts another mesh in
    // the filter, so fetch it anew after each build.
    static const Mesh& MeshOf(SolidRoad* segment) { return *segment->GetComponent<MeshFilter>()->mesh; }
};

}  // namespace

// The length is the sample count times the spacing, 21 × 0.5 = 10.5, which is half a unit more
// than the 10 between the end points. A change that measures the real distance would alter this
// value.
TEST_F(SolidRoadTest, TenLongStraightSegmentSamplesAndMeasures) {
    SolidRoad* segment = BuildTenLong();
    ASSERT_EQ(segment->evenlySpacedPoints.size(), 21u);
    for (size_t k = 0; k < 21; ++k) EXPECT_VEC_NEAR(segment->evenlySpacedPoints[k], Vector3(0, 0, 0.5f * k), kEps);
    EXPECT_FLOAT_EQ(segment->length, 10.5f);
    EXPECT_FLOAT_EQ(segment->Length(), 10.5f);
    EXPECT_TRUE(segment->Initialized());
    ASSERT_EQ(segment->paths.size(), 1u);
    EXPECT_NE(dynamic_cast<RoadCreator::LinearPath*>(segment->paths[0].get()), nullptr);
}

// Each sample contributes a ring of 8 vertices and the start cap adds 4, so 21 × 8 + 4 = 172.
TEST_F(SolidRoadTest, TenLongStraightSegmentBuildsTheSlabMesh) {
    const Mesh& mesh = MeshOf(BuildTenLong());
    const auto& v = mesh.GetVertices();
    const auto& n = mesh.GetNormals();
    ASSERT_EQ(v.size(), 172u);
    ASSERT_EQ(n.size(), 172u);
    ASSERT_EQ(mesh.GetUV().size(), 172u);
    // The first ring fixes the corner order that the index checks rely on: top left, top right,
    // bottom left, bottom right. The width of 3 is measured from the centre line to each edge, so
    // the slab is 6 across.
    EXPECT_EQ(v[0], Vector3(-3, 0, 0));
    EXPECT_EQ(v[1], Vector3(3, 0, 0));
    EXPECT_EQ(v[2], Vector3(-3, -5, 0));
    EXPECT_EQ(v[3], Vector3(3, -5, 0));

    // Vertices 4 to 7 of a ring repeat the positions of 0 to 3 but carry sideways normals. Sharing
    // one set would blend the normals of top and sides and round off the edges in the lighting.
    for (size_t k = 0; k < 21; ++k) {
        SCOPED_TRACE(k);
        const size_t r = 8 * k;
        EXPECT_VEC_NEAR(n[r + 0], Vector3(0, 1, 0), kEps);
        EXPECT_VEC_NEAR(n[r + 1], Vector3(0, 1, 0), kEps);
        EXPECT_VEC_NEAR(n[r + 2], Vector3(0, -1, 0), kEps);
        EXPECT_VEC_NEAR(n[r + 4], Vector3(-1, 0, 0), kEps);
        EXPECT_VEC_NEAR(n[r + 5], Vector3(1, 0, 0), kEps);
        EXPECT_EQ(v[r + 4], v[r + 0]);
        EXPECT_EQ(v[r + 7], v[r + 3]);
        // v runs k ÷ 21: it never reaches 1.
        EXPECT_FLOAT_EQ(mesh.GetUV()[r + 0].y, static_cast<float>(k) / 21.0f);
        EXPECT_FLOAT_EQ(mesh.GetUV()[r + 1].x, 1);
    }
    // The cap repeats the first ring's four corners as vertices of its own, after the 168 of the
    // rings, so that it can have a normal different from both the top and the sides.
    for (size_t j = 168; j < 172; ++j) {
        EXPECT_EQ(v[j], v[j - 168]);
        EXPECT_VEC_NEAR(n[j], Vector3(0, 0, 1), kEps);
    }

    ASSERT_EQ(mesh.GetSubMeshCount(), 3);
    const auto& surface = mesh.GetTriangles(0);
    const auto& walls = mesh.GetTriangles(1);
    // The 20 gaps between 21 samples take two triangles each on the surface, 20 × 6 = 120 indices,
    // and the cap adds 6. The walls take four triangles per gap, 20 × 12 = 240, followed by 6
    // zeros.
    ASSERT_EQ(surface.size(), 126u);
    ASSERT_EQ(walls.size(), 246u);
    EXPECT_EQ(std::vector<int>(surface.begin(), surface.begin() + 6), (std::vector<int>{0, 8, 1, 1, 8, 9}));
    EXPECT_EQ(std::vector<int>(surface.end() - 6, surface.end()), (std::vector<int>{168, 169, 170, 169, 171, 170}));
    // Indices 12 to 23 belong to the second gap, between the rings starting at vertices 8 and 16.
    // The values 12 to 15 and 20 to 23 show that the walls use the second half of each ring, the
    // vertices with sideways normals.
    EXPECT_EQ(std::vector<int>(walls.begin() + 12, walls.begin() + 24),
              (std::vector<int>{12, 14, 22, 20, 12, 22, 13, 23, 15, 21, 23, 13}));
    // Six zeros are two triangles with all corners on vertex 0. They cover no area and draw
    // nothing, but they count towards the index total.
    EXPECT_EQ(std::vector<int>(walls.end() - 6, walls.end()), std::vector<int>(6, 0));
    EXPECT_EQ(mesh.GetTriangles(2), std::vector<int>(6, 0));

    // The surface faces up, the walls outwards and the start cap backwards, away from the road.
    EXPECT_VEC_NEAR(FaceNormal(mesh, 0, 0), Vector3(0, 1, 0), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 0, 3), Vector3(0, 1, 0), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 0, 120), Vector3(0, 0, -1), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 0, 123), Vector3(0, 0, -1), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 1, 0), Vector3(-1, 0, 0), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 1, 3), Vector3(-1, 0, 0), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 1, 6), Vector3(1, 0, 0), kEps);
    EXPECT_VEC_NEAR(FaceNormal(mesh, 1, 9), Vector3(1, 0, 0), kEps);

    // The mesh ends at z = 10, the last sample, although the reported length is 10.5.
    EXPECT_VEC_NEAR(mesh.GetBounds().Min(), Vector3(-3, -5, 0), kEps);
    EXPECT_VEC_NEAR(mesh.GetBounds().Max(), Vector3(3, 0, 10), kEps);
}

// The sign of the width must not swap the sides: vertex 0 stays on the left at −1.5. With left and
// right exchanged, the same index order would turn the surface to face down.
TEST_F(SolidRoadTest, SurfaceUpVectorsAreKeptPerSampleAndANegativeWidthActsAsItsSize) {
    SolidRoad* segment = MakeStraight("Narrow", 10);
    segment->Width = -1.5f;
    segment->thickness = 2;
    segment->Init();
    ASSERT_EQ(segment->normals.size(), 21u);
    for (const Vector3& up : segment->normals) EXPECT_VEC_NEAR(up, Vector3(0, 1, 0), kEps);
    const auto& v = MeshOf(segment).GetVertices();
    EXPECT_EQ(v[0], Vector3(-1.5f, 0, 0));
    EXPECT_EQ(v[3], Vector3(1.5f, -2, 0));
}

// Three control points give a straight piece, a curve round the middle point and another straight
// piece. The curve replaces the last 2 units before the corner and the first 2 after it: the
// incoming piece stops at z = 8, and the curve is aimed at (2, 0, 10).
TEST_F(SolidRoadTest, CornerJoinsTheStretchesHalfAUnitApart) {
    SolidRoad* segment = MakeSegment("Corner", {Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 10)});
    segment->CreateRoad();
    ASSERT_EQ(segment->paths.size(), 3u);
    auto* first = dynamic_cast<RoadCreator::LinearPath*>(segment->paths[0].get());
    auto* corner = dynamic_cast<RoadCreator::CurvePath*>(segment->paths[1].get());
    auto* last = dynamic_cast<RoadCreator::LinearPath*>(segment->paths[2].get());
    ASSERT_TRUE(first && corner && last);

    EXPECT_EQ(first->EvenlyPoints().front(), Vector3(0, 0, 0));
    EXPECT_VEC_NEAR(first->EvenlyPoints().back(), Vector3(0, 0, 8), kEps);
    ASSERT_EQ(corner->points.size(), 3u);
    EXPECT_VEC_NEAR(corner->points[0], Vector3(0, 0, 8.5f), kEps);
    EXPECT_EQ(corner->points[1], Vector3(0, 0, 10));
    EXPECT_VEC_NEAR(corner->points[2], Vector3(2, 0, 10), kEps);
    // Each piece begins half a unit on from the previous piece's last sample, along its last step.
    const auto& arc = corner->EvenlyPoints();
    // With fewer than two samples, arc.size() - 2 would wrap round to a huge index, so the test
    // has to stop here.
    ASSERT_GE(arc.size(), 2u);
    const Vector3 arcEnd = arc.back(), arcStep = (arc.back() - arc[arc.size() - 2]).Normalized();
    EXPECT_VEC_NEAR(last->points[0], arcEnd + arcStep * 0.5f, kEps);
    EXPECT_EQ(last->EvenlyPoints().back(), Vector3(10, 0, 10));
    EXPECT_EQ(segment->evenlySpacedPoints.back(), Vector3(10, 0, 10));
    // The joined list is the three pieces end to end. No sample is dropped or added at the joints,
    // because each piece already starts one step after the one before it.
    EXPECT_EQ(segment->evenlySpacedPoints.size(), first->EvenlyPoints().size() + corner->EvenlyPoints().size() +
                                                      last->EvenlyPoints().size());
    EXPECT_EQ(segment->tangents.size(), segment->evenlySpacedPoints.size());
    EXPECT_FLOAT_EQ(segment->length, 0.5f * static_cast<float>(segment->evenlySpacedPoints.size()));
    EXPECT_VEC_NEAR(segment->currentDirection, Vector3(1, 0, 0), 0.01f);
}

// A fraction is scaled by the number of gaps, not by the reported length. For t = 0.525 that is
// 0.525 × 20 = 10.5, halfway between sample 10 at 5.0 and sample 11 at 5.5, so 5.25 along. The
// segment is moved after the build, so the lookups must apply the current transform instead of
// stored world positions.
TEST_F(SolidRoadTest, LookupsAnswerInWorldSpaceAtFractionsOfTheSampleList) {
    SolidRoad* segment = BuildTenLong();
    engine::Transform* transform = segment->GetTransform();
    transform->SetPosition(Vector3(5, 1, 2));
    transform->SetRotation(Quaternion::Euler(0, 90, 0));  // +z onto +x
    struct Case {
        float t;
        float along;  // distance along the centre line
    };
    const Case cases[] = {{0, 0}, {0.5f, 5}, {0.525f, 5.25f}, {0.999f, 9.99f}, {1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_VEC_NEAR(segment->GetPointAtTime(c.t), Vector3(5 + c.along, 1, 2), 1e-4f);
        EXPECT_SAME_ROTATION(segment->GetDirectionAtTime(c.t), transform->GetRotation(), 0.01f);
    }
    EXPECT_VEC_NEAR(segment->EndPoint(), Vector3(15, 1, 2), 1e-4f);
    EXPECT_VEC_NEAR(segment->OutDirection(), Vector3(1, 0, 0), kEps);
    EXPECT_FALSE(segment->IsAirLine());
}

TEST_F(SolidRoadTest, DirectionLookupRunsOneSampleAhead) {
    // Along +z, then a corner to +x: at t = 0 the rotation already uses tangent 1.
    SolidRoad* segment = MakeSegment("Turn", {Vector3(0, 0, 0), Vector3(0, 0, 0.5f), Vector3(5, 0, 0.5f)});
    segment->smooth = 0;
    segment->Init();
    ASSERT_GE(segment->tangents.size(), 3u);
    const Quaternion atStart = segment->GetDirectionAtTime(0);
    // Forward and up are checked separately, since a rotation that also rolled about the road's
    // direction would pass the first check alone.
    EXPECT_VEC_NEAR(atStart * Vector3::Forward(), segment->tangents[1].Normalized(), 1e-4f);
    EXPECT_VEC_NEAR(atStart * Vector3::Up(), Vector3(0, 1, 0), 1e-4f);
}

// A direction needs two points, so without them the answer is a fixed world +z that ignores the
// object's rotation. The end point still goes through the transform: a quarter turn takes (4, 0,
// 4) to (4, 0, −4).
TEST_F(SolidRoadTest, OutDirectionOfASegmentWithOneControlPointOrNoneIsForward) {
    SolidRoad* one = MakeSegment("One", {Vector3(4, 0, 4)});
    one->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(one->OutDirection(), Vector3(0, 0, 1));
    EXPECT_VEC_NEAR(one->EndPoint(), Vector3(4, 0, -4), 1e-4f);
    EXPECT_EQ(MakeSegment("None", {})->OutDirection(), Vector3(0, 0, 1));
}

// The fixture adds nothing but the SolidRoad, so both render components must come with it, and the
// filter only once.
TEST_F(SolidRoadTest, CarriesAMeshFilterAndAMeshRenderer) {
    SolidRoad* segment = MakeStraight("Bare", 1);
    auto* filter = segment->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_NE(segment->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(segment->meshFilter.Get(), filter);
    EXPECT_EQ(segment->GetGameObject()->GetComponents<MeshFilter>().size(), 1u);

    segment->CreateRoad();
    // Holding the old mesh keeps its memory in use. Otherwise the second build could be given the
    // same address and the comparison below would see no difference.
    const std::shared_ptr<Mesh> first = filter->mesh;
    ASSERT_NE(first, nullptr);
    segment->CreateRoad();
    EXPECT_NE(filter->mesh, first);  // each build is a new mesh
    // A build appends to `paths`: one straight piece from each of the two builds.
    EXPECT_EQ(segment->paths.size(), 2u);
}

// --- Segments that cannot be built ------------------------------------------------------------------

TEST_F(SolidRoadTest, TooFewControlPointsOrSamplesGiveAnErrorNoMeshAndTheSegmentsOwnPlacement) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        const char* fragment;
    };
    // The third case has two control points but a distance of 0, which gives 0 ÷ 0.5 + 1 = 1
    // sample, too few to span a mesh. In the fourth, an infinite distance has no finite number of
    // samples, so it has to be turned down before sampling.
    const Case cases[] = {
        {"no control points", {}, "has 0 control point(s); a segment needs at least two"},
        {"one control point", {Vector3(0, 0, 3)}, "has 1 control point(s)"},
        {"two on one spot", {Vector3(1, 0, 1), Vector3(1, 0, 1)}, "make only 1 sample(s)"},
        {"a point at infinity", {Vector3(0, 0, 0), Vector3(0, 0, std::numeric_limits<float>::infinity())},
         "control point 1 is not a finite position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolidRoad* segment = MakeSegment("Broken", c.points);
        segment->GetTransform()->SetPosition(Vector3(7, 0, 7));
        segment->GetTransform()->SetRotation(Quaternion::Euler(0, 30, 0));
        GroupElement* group = MakeGroup("Gate", 2, segment->GetGameObject());
        LogCapture capture;
        segment->Init();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "SolidRoad 'Broken'"));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.fragment));
        EXPECT_EQ(segment->GetComponent<MeshFilter>()->mesh, nullptr);
        // A failed build still counts as initialized.
        EXPECT_TRUE(segment->Initialized());

        // Dropping the build's own messages leaves the lookups to be counted alone: three
        // fractions with two lookups each make the 6 errors below.
        capture.Clear();
        for (float t : {0.0f, 0.5f, 1.0f}) {
            EXPECT_EQ(segment->GetPointAtTime(t), Vector3(7, 0, 7));
            EXPECT_SAME_ROTATION(segment->GetDirectionAtTime(t), Quaternion::Euler(0, 30, 0), 0.01f);
        }
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 6u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "SolidRoad 'Broken' has"));
        // An element on a broken segment ends up at the segment's own placement.
        EXPECT_VEC_NEAR(group->GetTransform()->GetPosition(), Vector3(7, 0, 7), kEps);
        segment->GetGameObject()->SetActive(false);
    }
}

// The sampling step fills the points and tangents, while the surface normals come only with the
// mesh. A direction needs both lists, so it falls back to the identity rotation, but a position
// needs just the points and works already.
TEST_F(SolidRoadTest, DirectionLookupBeforeTheMeshBuildIsRefusedNotReadPastTheNormals) {
    SolidRoad* segment = MakeStraight("Sampled", 10);
    segment->CalculateEvenlySpacedPoints();
    ASSERT_EQ(segment->tangents.size(), 21u);
    ASSERT_TRUE(segment->normals.empty());
    LogCapture capture;
    EXPECT_EQ(segment->GetDirectionAtTime(0.5f), Quaternion::Identity());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "has 21 tangent(s) and 0 surface normal(s)"));
    EXPECT_VEC_NEAR(segment->GetPointAtTime(0.5f), Vector3(0, 0, 5), kEps);
}

// Fractions are clamped, not wrapped or extrapolated: 1.01 gives the end at z = 10, not 10.1, and
// the direction stays usable too.
TEST_F(SolidRoadTest, FractionsOutsideZeroToOneStayOnTheSegment) {
    SolidRoad* segment = BuildTenLong();
    for (float t : {-3.0f, -0.01f, 1.01f, 40.0f}) {
        SCOPED_TRACE(t);
        const Vector3 p = segment->GetPointAtTime(t);
        EXPECT_VEC_NEAR(p, Vector3(0, 0, t < 0 ? 0.0f : 10.0f), kEps);
        EXPECT_SAME_ROTATION(segment->GetDirectionAtTime(t), Quaternion::Identity(), 0.01f);
    }
}

TEST_F(SolidRoadTest, AMissingMeshFilterIsReportedInsteadOfDereferenced) {
    SolidRoad* segment = MakeStraight("NoFilter", 5);
    engine::Destroy(segment->GetComponent<MeshFilter>());
    // Destruction is deferred, so without the flush Init would still find the filter.
    world.FlushDestroyed();
    LogCapture capture;
    segment->Init();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "SolidRoad 'NoFilter' has no MeshFilter"));
    // Sampling does not depend on the filter: 11 samples × 0.5 = 5.5 is reported even though there
    // is nowhere to put a mesh.
    EXPECT_FLOAT_EQ(segment->Length(), 5.5f);
}

// Uses the built mesh as ground, with the character above the middle of the slab, whose top is at
// y = 0.
TEST_F(SolidRoadTest, TheCharacterStandsOnTheBuiltSlab) {
    SolidRoad* segment = MakeStraight("Segment", 10);
    segment->Init();  // the road builds its segments like this on its first frame
    world.Frame(1.0 / 60.0);
    engine::GameObject* character = engine::GameObject::Create("Character");
    character->GetTransform()->SetPosition({0, 2, 5});
    auto* capsule = character->AddComponent<engine::CharacterController>();
    for (int i = 0; i < 120; ++i) {
        // A constant step of 0.1635 down per frame, not a growing speed. Unhindered, 120 steps
        // would cover 19.62 and end at y = −17.62, far below the limit checked afterwards.
        capsule->Move({0, -9.81f / 60.0f, 0});
        world.Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(capsule->IsGrounded());
    EXPECT_GT(character->GetTransform()->GetPosition().y, -0.5f) << "it did not fall through the road";
}
