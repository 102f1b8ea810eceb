/*
 * Builds small groups of one-triangle sources under a MeshBatch and checks the single mesh it
 * leaves on the group. The fixture makes the group and its world, AddSource hangs renderers below
 * it, and a build runs either through the first world frame or by a direct Build call. The results
 * are then read from the group's own MeshFilter and MeshRenderer, while the sources are checked
 * for having been switched off or left alone.
 */
#include "engine/render/MeshBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathTestUtil.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshBatch;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

/// One triangle whose front faces −z, as its stored normals say.
std::shared_ptr<Mesh> Triangle() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)});
    mesh->SetNormals({Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)});
    mesh->SetSubMeshCount(1);
    // (0, 1, 0) × (1, 0, 0) = (0, 0, −1), so this winding agrees with the stored normals. The
    // mirroring test depends on that agreement.
    mesh->SetTriangles({0, 1, 2}, 0);
    return mesh;
}

std::shared_ptr<Material> MakeMaterial(Color color, bool unlit = false) {
    auto material = std::make_shared<Material>();
    material->color = color;
    material->unlit = unlit;
    return material;
}

// Works the normal out from the winding alone, so it can be compared with the stored normals. Each
// triangle takes three indices: triangle 1 reads entries 3, 4 and 5.
Vector3 FaceNormal(const Mesh& mesh, int subMesh, size_t triangle) {
    const std::vector<int>& t = mesh.GetTriangles(subMesh);
    const std::vector<Vector3>& v = mesh.GetVertices();
    const Vector3 a = v[t[triangle * 3]], b = v[t[triangle * 3 + 1]], c = v[t[triangle * 3 + 2]];
    return Vector3::Cross(b - a, c - a).Normalized();
}

struct MeshBatchTest : ::testing::Test {
    MeshBatchTest() {
        group = GameObject::Create("Group");
        // Away from the origin, so positions left in world space would show up as 100 too far
        // along z.
        group->GetTransform()->SetPosition(Vector3(0, 0, 100));
        batch = group->AddComponent<MeshBatch>();
    }

    /// A child of the group drawing Triangle() with `material`.
    MeshRenderer* AddSource(const std::string& name, std::shared_ptr<Material> material, Vector3 position,
                            GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent ? parent : group, false);
        go->GetTransform()->SetLocalPosition(position);
        go->AddComponent<MeshFilter>()->mesh = Triangle();
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->materials = {std::move(material)};
        return renderer;
    }

    // Call only after a build: neither the filter nor its mesh is checked for null.
    const Mesh& Batched() const { return *group->GetComponent<MeshFilter>()->mesh; }

    // Members are initialised before the constructor's body runs, so the world exists by the time
    // that body creates objects.
    engine::World world;
    GameObject* group;
    MeshBatch* batch;
};

}  // namespace

TEST_F(MeshBatchTest, OnItsFirstFrameItMergesPlainSourcesIntoLitAndUnlitSubMeshesAndSwitchesThemOff) {
    MeshRenderer* red = AddSource("Red", MakeMaterial(Color(1, 0, 0, 1)), Vector3(2, 0, 0));
    MeshRenderer* glow = AddSource("Glow", MakeMaterial(Color(0, 1, 0, 1), true), Vector3(0, 3, 0));
    // A grandchild, turned and scaled through its parent: placed in the group's space all the same.
    GameObject* holder = GameObject::Create("Holder");
    // Passing false keeps the holder's local position at zero instead of its place in the world.
    // Otherwise it would sit at −100 along z in the group's space and the vertex checks below
    // would fail.
    holder->SetParent(group, false);
    holder->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    holder->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
    MeshRenderer* turned = AddSource("Turned", MakeMaterial(Color(0, 0, 1, 1)), Vector3(0, 0, 0), holder);

    // Left to draw themselves.
    auto textured = MakeMaterial(Color::White());
    textured->texture = "Textures/Road";
    MeshRenderer* withTexture = AddSource("Textured", textured, Vector3());
    auto blended = MakeMaterial(Color::White());
    blended->transparent = true;
    MeshRenderer* transparent = AddSource("Transparent", blended, Vector3());
    MeshRenderer* switchedOff = AddSource("Off", MakeMaterial(Color::White()), Vector3());
    switchedOff->SetEnabled(false);
    MeshRenderer* hidden = AddSource("Hidden", MakeMaterial(Color::White()), Vector3());
    hidden->GetGameObject()->SetActive(false);
    MeshRenderer* noNormals = AddSource("Flat", MakeMaterial(Color::White()), Vector3());
    // Triangle() makes a new mesh for each source, so dropping the normals here touches no other
    // one.
    noNormals->GetComponent<MeshFilter>()->mesh->SetNormals({});
    MeshRenderer* noMaterial = AddSource("Bare", nullptr, Vector3());

    world.Frame(kFrame);
    // Nine sources were added; red, glow and turned are the ones that qualify.
    EXPECT_EQ(batch->GetMergedCount(), 3);
    for (MeshRenderer* merged : {red, glow, turned}) EXPECT_FALSE(merged->IsEnabled()) << merged->GetName();
    for (MeshRenderer* kept : {withTexture, transparent, hidden, noNormals, noMaterial})
        EXPECT_TRUE(kept->IsEnabled()) << kept->GetName();
    // The test itself switched this one off, so the check says nothing about merging; it is the
    // count of 3 that shows it was left out.
    EXPECT_FALSE(switchedOff->IsEnabled());

    const Mesh& mesh = Batched();
    ASSERT_EQ(mesh.GetSubMeshCount(), 2);
    ASSERT_EQ(mesh.GetVertices().size(), 9u);
    EXPECT_EQ(mesh.GetTriangles(0).size(), 6u);  // red and turned
    EXPECT_EQ(mesh.GetTriangles(1).size(), 3u);  // glow
    const auto* renderer = group->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->materials.size(), 2u);
    EXPECT_FALSE(renderer->materials[0]->unlit);
    EXPECT_TRUE(renderer->materials[1]->unlit);
    // Vertex colours multiply the material's colour, so the shared material has to be white for
    // the baked colours to show unchanged.
    EXPECT_EQ(renderer->materials[0]->color, Color::White());

    // In hierarchy order: red, glow, turned; positions in the group's space, colours baked in.
    EXPECT_VEC_NEAR(mesh.GetVertices()[1], Vector3(2, 1, 0), kEps);
    // Vertices follow the hierarchy, not the sub-meshes: glow fills 3 to 5 although its triangle
    // is in sub-mesh 1. Its second corner is (0, 1, 0) + (0, 3, 0).
    EXPECT_VEC_NEAR(mesh.GetVertices()[4], Vector3(0, 4, 0), kEps);
    EXPECT_VEC_NEAR(mesh.GetVertices()[8], Vector3(0, 0, -2), kEps);  // (1, 0, 0) turned 90° about y, doubled
    // (0, 0, −1) turned 90° about y. The scale of 2 must not reach the normal's length.
    EXPECT_VEC_NEAR(mesh.GetNormals()[8], Vector3(-1, 0, 0), kEps);
    EXPECT_EQ(mesh.GetColors()[0], Color(1, 0, 0, 1));
    EXPECT_EQ(mesh.GetColors()[3], Color(0, 1, 0, 1));
    EXPECT_EQ(mesh.GetColors()[6], Color(0, 0, 1, 1));
    // The corners span x 0 to 3, y 0 to 4 and z −2 to 0, which also shows that the build fits the
    // bounds.
    EXPECT_VEC_NEAR(mesh.GetBounds().center, Vector3(1.5f, 2, -1), kEps);
}

TEST_F(MeshBatchTest, FacesKeepFacingTheirNormalsUnderMirroringAndUnevenScale) {
    MeshRenderer* mirrored = AddSource("Mirrored", MakeMaterial(Color::White()), Vector3());
    // Mirroring turns the triangle's winding to face +z while its normal stays (0, 0, −1), so the
    // build has to reverse the index order.
    mirrored->GetTransform()->SetLocalScale(Vector3(-1, 1, 1));
    // Turned, then stretched sideways by its parent: a normal carried like a direction would tilt.
    GameObject* stretch = GameObject::Create("Stretch");
    stretch->SetParent(group, false);
    stretch->GetTransform()->SetLocalScale(Vector3(4, 1, 1));
    MeshRenderer* squashed = AddSource("Squashed", MakeMaterial(Color::White()), Vector3(), stretch);
    squashed->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    batch->Build();

    const Mesh& mesh = Batched();
    for (size_t triangle = 0; triangle < 2; ++triangle) {
        const Vector3 face = FaceNormal(mesh, 0, triangle);
        // Each source brings its own three vertices in order, so triangle 1's normals begin at
        // vertex 3.
        const Vector3 stored = mesh.GetNormals()[triangle * 3];
        EXPECT_NEAR(stored.Magnitude(), 1, kEps);
        // For the stretched triangle the true normal is about (−0.24, 0, −0.97). Multiplying the
        // turned normal by the scale would give (−0.97, 0, −0.24), a dot product of only 0.47.
        EXPECT_GT(Vector3::Dot(face, stored), 0.99f) << "triangle " << triangle;
    }
}

TEST_F(MeshBatchTest, ASecondBuildKeepsWhatTheFirstMergedAndAddsNewSources) {
    AddSource("First", MakeMaterial(Color(1, 0, 0, 1)), Vector3());
    batch->Build();
    AddSource("Second", MakeMaterial(Color(0, 1, 0, 1)), Vector3(5, 0, 0));
    // The first build switched First's renderer off, and a disabled source is normally left out.
    // The batch must therefore remember what it merged itself, or this build would lose it.
    batch->Build();
    EXPECT_EQ(batch->GetMergedCount(), 2);
    EXPECT_EQ(Batched().GetVertices().size(), 6u);
    EXPECT_EQ(Batched().GetColors()[0], Color(1, 0, 0, 1));

    // Nothing left to merge: an empty mesh and no materials, so nothing is drawn twice or at all.
    GameObject* empty = GameObject::Create("Empty");
    auto* nothing = empty->AddComponent<MeshBatch>();
    nothing->Build();
    EXPECT_EQ(nothing->GetMergedCount(), 0);
    EXPECT_TRUE(empty->GetComponent<MeshRenderer>()->materials.empty());
}
