/*
 * Checks the paint on a road segment: a stripe along each edge and a dashed line in the middle,
 * built as one mesh on a child object. The markings read the samples of the segment above them, so
 * the segment has to be built first. In a running world the road does that earlier in the frame
 * and the markings follow in the late pass; a test without a road calls Init and then Build
 * itself. An unbuilt segment leaves the mesh null.
 */
#include "track/RoadMarkings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "track/Road.h"
#include "track/TrackFixture.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;
using engine::MeshFilter;
using engine::Vector3;
using RoadCreator::RoadMarkings;
using RoadCreator::SolidRoad;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

struct RoadMarkingsTest : tracktest::TrackFixture {
    RoadMarkings* AddMarkings(SolidRoad* segment) {
        GameObject* go = GameObject::Create("Markings");
        go->SetParent(segment->GetGameObject(), false);
        return go->AddComponent<RoadMarkings>();
    }

    // Null until Build has made a mesh. The filter itself is read without a check, so the
    // markings' object must have one from the start.
    static const Mesh* MeshOf(const RoadMarkings* markings) {
        return markings->GetComponent<MeshFilter>()->mesh.get();
    }
};

}  // namespace

TEST_F(RoadMarkingsTest, AStraightSegmentGetsTwoEdgeStripesAndADashedCentreLineFacingUp) {
    // Built by the road on its first frame; the paint follows in the same frame's late pass.
    GameObject* roadObject = GameObject::Create("Road");
    // This component is what builds the segment during the frame; without it the markings would
    // keep waiting.
    roadObject->AddComponent<Road>();
    SolidRoad* segment = MakeStraight("Ten", 10, roadObject);  // 21 samples, 20 pieces of 0.5
    // Set before the frame, because the build reads it. Width counts from the centre line to the
    // edge, so the stripe's outer side lies 0.4 inside the edge at 3.
    segment->Width = 3;
    RoadMarkings* markings = AddMarkings(segment);
    EXPECT_EQ(MeshOf(markings), nullptr);
    world.Frame(kFrame);
    ASSERT_TRUE(markings->IsBuilt());
    const Mesh* mesh = MeshOf(markings);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);

    // Three strips of 21 sample pairs; the left stripe (the segment's left is −x) spans 2.6 to 2.3 in.
    const std::vector<Vector3>& v = mesh->GetVertices();
    // A strip has two vertices per sample, 42 in all, so the left stripe starts at index 0, the
    // right one at 42 and the centre line at 84.
    ASSERT_EQ(v.size(), 3u * 42u);
    EXPECT_VEC_NEAR(v[0], Vector3(-2.6f, 0.03f, 0), kEps);
    EXPECT_VEC_NEAR(v[1], Vector3(-2.3f, 0.03f, 0), kEps);
    EXPECT_VEC_NEAR(v[42], Vector3(2.3f, 0.03f, 0), kEps);
    EXPECT_VEC_NEAR(v[43], Vector3(2.6f, 0.03f, 0), kEps);
    // The centre line is 0.3 wide and lies evenly about x = 0.
    EXPECT_VEC_NEAR(v[84], Vector3(-0.15f, 0.03f, 0), kEps);

    // Two stripes of 20 pieces, each piece made of two triangles with three indices: 240.
    EXPECT_EQ(mesh->GetTriangles(0).size(), 2u * 20u * 6u);
    // Dashes of 2.5 every 6: the pieces starting at 0 … 2 and at 6 … 8 along, five each.
    const std::vector<int>& dashes = mesh->GetTriangles(1);
    // The centre strip has vertices at all 21 samples, and the gaps come from leaving triangles
    // out: ten of the 20 pieces are drawn.
    ASSERT_EQ(dashes.size(), 10u * 6u);
    // The last drawn piece starts at 8 and ends at 8.5, where the second dash stops: 6 + 2.5.
    EXPECT_NEAR(v[dashes.back()].z, 8.5f, kEps);
    for (int subMesh : {0, 1}) {
        const std::vector<int>& t = mesh->GetTriangles(subMesh);
        for (size_t i = 0; i < t.size(); i += 3) {
            // The order of a triangle's corners decides which side is its front; a positive y here
            // means that it faces up.
            const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            ASSERT_GT(face.y, 0) << "sub-mesh " << subMesh << ", triangle " << i / 3;
        }
    }
}

TEST_F(RoadMarkingsTest, OnACurvedSegmentTheStripesKeepTheirDistanceFromTheCentreLine) {
    SolidRoad* segment = MakeSegment("Bend", {Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 10)});
    segment->Width = 3;
    // Moved away from the origin to show that the vertices stay in the segment's own space; the
    // comparison below uses its local samples.
    segment->GetTransform()->SetPosition(Vector3(5, 1, 20));
    RoadMarkings* markings = AddMarkings(segment);
    markings->centreWidth = 0;  // no centre line at all
    segment->Init();
    markings->Build();

    const Mesh* mesh = MeshOf(markings);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->GetTriangles(1).empty());
    const std::vector<Vector3>& centre = segment->evenlySpacedPoints;
    const std::vector<Vector3>& v = mesh->GetVertices();
    // Only the two edge stripes remain, two vertices each per sample. With a centre width of 0 its
    // vertices are left out too, not just its triangles.
    ASSERT_EQ(v.size(), 4 * centre.size());
    for (size_t k = 0; k < centre.size(); ++k) {
        // Vertex 2k is the left stripe's outer corner at sample k; taking off the height of 0.03
        // leaves the sideways distance.
        const Vector3 flat = v[2 * k] - Vector3(0, 0.03f, 0) - centre[k];
        ASSERT_NEAR(flat.Magnitude(), 2.6f, 1e-3f) << "sample " << k;
    }
}

TEST_F(RoadMarkingsTest, WithoutABuiltSegmentAboveItPaintsNothingAndSaysSo) {
    GameObject* loose = GameObject::Create("Loose");
    auto* alone = loose->AddComponent<RoadMarkings>();
    SolidRoad* unbuilt = MakeStraight("Unbuilt", 10);
    RoadMarkings* early = AddMarkings(unbuilt);

    LogCapture capture;
    // One has no segment above it, the other has one that was not built yet; both must return
    // without making a mesh.
    alone->Build();
    early->Build();
    EXPECT_EQ(MeshOf(alone), nullptr);
    EXPECT_EQ(MeshOf(early), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "RoadMarkings 'Loose' finds no built road segment"));
    // Left alone by the late pass while the segment is unbuilt: no warning every frame.
    LogCapture quiet;
    RoadMarkings* waiting = AddMarkings(MakeStraight("Later", 10));
    // No object here has a Road, so the segments stay unbuilt. The two earlier markings go through
    // this frame as well and have to keep quiet too.
    world.Frame(kFrame);
    EXPECT_FALSE(waiting->IsBuilt());
    EXPECT_FALSE(quiet.Contains(LogLevel::Warning, "RoadMarkings"));
}
