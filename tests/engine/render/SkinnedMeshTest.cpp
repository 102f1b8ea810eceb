#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

using engine::BoneWeight;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;
using engine::Quaternion;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;

namespace {

// A small column: foot, head and a point halfway up at the side, with a girth and a height shape. The
// skeleton under the body is Hips at the foot and Spine one unit up: the foot follows Hips, the head
// Spine, and the side point both equally.
struct SkinnedMeshTest : ::testing::Test {
    SkinnedMeshTest() {
        mesh->name = "Column";
        mesh->SetVertices({{0, 0, 0}, {0, 2, 0}, {1, 1, 0}});
        mesh->SetNormals({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}});
        mesh->SetUV({{0, 0}, {0, 1}, {1, 0.5f}});
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles({0, 1, 2}, 0);
        EXPECT_TRUE(mesh->AddBlendShape("girth", {{1, 0, 0}, {2, 0, 0}, {0, 0, 4}}));
        EXPECT_TRUE(mesh->AddBlendShape("tall", {{0, 1, 0}, {0, 2, 0}, {0, 0, 0}}));

        body = GameObject::Create("Body");
        renderer = body->AddComponent<SkinnedMeshRenderer>();
        renderer->sharedMesh = mesh;
    }

    /// Binds the column to Hips and Spine in their current placement.
    void Skin() {
        GameObject* hipsObject = GameObject::Create("Hips");
        hipsObject->SetParent(body, false);
        GameObject* spineObject = GameObject::Create("Spine");
        spineObject->SetParent(hipsObject, false);
        hips = hipsObject->GetTransform();
        spine = spineObject->GetTransform();
        spine->SetLocalPosition({0, 1, 0});
        renderer->bones = {hips, spine};
        renderer->rootBone = hips;
        BoneWeight foot, head, side;
        foot.weight = {1, 0, 0, 0};
        head.boneIndex = {1, 0, 0, 0};
        head.weight = {1, 0, 0, 0};
        side.boneIndex = {0, 1, 0, 0};
        side.weight = {2, 2, 0, 0};  // not normalised: the renderer divides by the sum
        ASSERT_TRUE(mesh->SetBoneWeights({foot, head, side}));
        mesh->SetBindPoses(renderer->CalculateBindPoses());
    }

    std::vector<Vector3> Baked() { return renderer->GetBakedMesh()->GetVertices(); }

    test::TestWorld world;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    GameObject* body = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* hips = nullptr;
    Transform* spine = nullptr;
};

}  // namespace

TEST_F(SkinnedMeshTest, EachWeightAddsItsShareOfTheShapesDelta) {
    struct Case {
        float girth, tall;
        std::vector<Vector3> vertices;
    };
    const std::vector<Case> cases = {
        {0, 0, {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}}},
        {100, 0, {{1, 0, 0}, {2, 2, 0}, {1, 1, 4}}},
        {50, 0, {{0.5f, 0, 0}, {1, 2, 0}, {1, 1, 2}}},
        {100, 50, {{1, 0.5f, 0}, {2, 3, 0}, {1, 1, 4}}},
        {16, 0, {{0.16f, 0, 0}, {0.32f, 2, 0}, {1, 1, 0.64f}}},
        // Outside 0–100 the shape extrapolates: the death shrink drives girth to −30.
        {-30, 0, {{-0.3f, 0, 0}, {-0.6f, 2, 0}, {1, 1, -1.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "girth " << c.girth << ", tall " << c.tall);
        renderer->SetBlendShapeWeight(0, c.girth);
        renderer->SetBlendShapeWeight(1, c.tall);
        EXPECT_EQ(renderer->GetBlendShapeWeight(0), c.girth);
        EXPECT_EQ(renderer->GetBlendShapeWeight(1), c.tall);
        std::vector<Vector3> baked = Baked();
        ASSERT_EQ(baked.size(), 3u);
        for (size_t v = 0; v < 3; ++v) EXPECT_VEC_NEAR(baked[v], c.vertices[v], 1e-6f) << "vertex " << v;
    }

    // The shared mesh is untouched and the drawable copy keeps its topology and fits its bounds.
    EXPECT_EQ(mesh->GetVertices()[1], Vector3(0, 2, 0));
    std::shared_ptr<const Mesh> baked = renderer->GetBakedMesh();
    EXPECT_EQ(baked->name, "Column");
    EXPECT_EQ(baked->GetTriangles(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(baked->GetUV(), mesh->GetUV());
    EXPECT_EQ(baked->GetBlendShapeCount(), 0);
    EXPECT_VEC_NEAR(baked->GetBounds().Min(), Vector3(-0.6f, 0, -1.2f), 1e-6f);
    EXPECT_VEC_NEAR(baked->GetBounds().Max(), Vector3(1, 2, 0), 1e-6f);

    Mesh out;
    renderer->BakeMesh(out);
    EXPECT_EQ(out.GetVertices(), baked->GetVertices());
    EXPECT_EQ(out.GetNormals(), baked->GetNormals());
    EXPECT_EQ(out.GetTriangles(0), baked->GetTriangles(0));
    EXPECT_EQ(out.GetBounds(), baked->GetBounds());
}

TEST_F(SkinnedMeshTest, NormalDeltasTurnTheNormalsWhichStayUnitLength) {
    ASSERT_TRUE(mesh->AddBlendShape("lean", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                    {{-1, 1, 0}, {0, 0, 0}, {0, 0, 0}}));
    renderer->SetBlendShapeWeight(2, 100);
    EXPECT_VEC_NEAR(renderer->GetBakedMesh()->GetNormals()[0], Vector3(0, 1, 0), 1e-6f);
    renderer->SetBlendShapeWeight(2, 50);
    EXPECT_VEC_NEAR(renderer->GetBakedMesh()->GetNormals()[0], Vector3(0.70710678f, 0.70710678f, 0), 1e-6f);
    // Shapes without normal deltas leave normals exactly as authored.
    renderer->SetBlendShapeWeight(2, 0);
    renderer->SetBlendShapeWeight(0, 100);
    EXPECT_EQ(renderer->GetBakedMesh()->GetNormals(), mesh->GetNormals());
}

TEST_F(SkinnedMeshTest, AWeightOfAShapeTheMeshLacksIsAnErrorAndChangesNothing) {
    renderer->SetBlendShapeWeight(0, 40);
    renderer->SetBlendShapeWeight(1, 60);
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        LogCapture capture;
        renderer->SetBlendShapeWeight(index, 99);
        EXPECT_EQ(renderer->GetBlendShapeWeight(index), 0);
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 2u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "blend shape " + std::to_string(index) +
                                                          ", but mesh 'Column' has 2 blend shapes"));
    }
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 40);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 60);

    // Without a mesh there are no shapes at all, and nothing to draw.
    renderer->sharedMesh = nullptr;
    LogCapture capture;
    renderer->SetBlendShapeWeight(0, 100);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "its missing mesh has 0 blend shapes"));
    EXPECT_EQ(renderer->GetBakedMesh(), nullptr);
    Mesh out;
    out.SetVertices({{1, 1, 1}});
    renderer->BakeMesh(out);
    EXPECT_TRUE(out.GetVertices().empty());
}

TEST_F(SkinnedMeshTest, TurningABoneMovesTheVerticesBoundToIt) {
    Skin();
    // In the bind pose the skin changes nothing.
    std::vector<Vector3> rest = Baked();
    for (size_t v = 0; v < 3; ++v) EXPECT_VEC_NEAR(rest[v], mesh->GetVertices()[v], 1e-6f);

    const Quaternion turn = Quaternion::AngleAxis(90, Vector3::Forward());
    spine->SetLocalRotation(turn);
    std::vector<Vector3> bent = Baked();
    const Vector3 pivot{0, 1, 0};
    EXPECT_VEC_NEAR(bent[0], Vector3(0, 0, 0), 1e-6f);                           // Hips only
    EXPECT_VEC_NEAR(bent[1], pivot + turn * Vector3(0, 1, 0), 1e-6f);            // Spine only
    EXPECT_VEC_NEAR(bent[2], (Vector3(1, 1, 0) + pivot + turn * Vector3(1, 0, 0)) * 0.5f, 1e-6f);  // half each
    EXPECT_VEC_NEAR(renderer->GetBakedMesh()->GetNormals()[1], turn * Vector3(1, 0, 0), 1e-6f);

    // Blend shapes act first, in the mesh's rest space, and the bones carry the result.
    renderer->SetBlendShapeWeight(0, 100);
    EXPECT_VEC_NEAR(Baked()[1], pivot + turn * Vector3(2, 1, 0), 1e-6f);

    // The result is in the body's own space: moving the body with its skeleton changes nothing in it,
    // moving a bone inside the body does.
    std::vector<Vector3> before = Baked();
    body->GetTransform()->SetPositionAndRotation({5, 0, 3}, Quaternion::Euler(0, 90, 0));
    std::vector<Vector3> carried = Baked();
    for (size_t v = 0; v < 3; ++v) EXPECT_VEC_NEAR(carried[v], before[v], 1e-5f);
    hips->SetLocalPosition({0, 0.5f, 0});
    EXPECT_VEC_NEAR(Baked()[0], Vector3(1, 0.5f, 0), 1e-5f);
}

TEST_F(SkinnedMeshTest, TheBakedMeshIsRebuiltOnlyWhenAnInputChanged) {
    Skin();
    std::shared_ptr<const Mesh> baked = renderer->GetBakedMesh();
    uint64_t seen = baked->GetVersion();
    auto rebuilt = [&] {
        EXPECT_EQ(renderer->GetBakedMesh(), baked);  // one object for the renderer's life
        bool moved = baked->GetVersion() != seen;
        seen = baked->GetVersion();
        return moved;
    };
    GameObject* bystander = GameObject::Create("Bystander");

    EXPECT_FALSE(rebuilt());
    renderer->SetBlendShapeWeight(0, 0);  // the value it already had
    EXPECT_FALSE(rebuilt());
    bystander->GetTransform()->SetLocalPosition({1, 2, 3});
    EXPECT_FALSE(rebuilt());
    renderer->SetBlendShapeWeight(0, 10);
    EXPECT_TRUE(rebuilt());
    EXPECT_FALSE(rebuilt());
    spine->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    EXPECT_TRUE(rebuilt());
    hips->SetLocalPosition({0, 0.1f, 0});  // Spine's parent: Spine moves too
    EXPECT_TRUE(rebuilt());
    mesh->SetVertices({{0, 0, 0}, {0, 3, 0}, {1, 1, 0}});
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(renderer->GetBakedMesh()->GetVertices().size(), 3u);
    {
        LogCapture capture;  // the head's influence now names a bone the renderer lacks
        renderer->bones.pop_back();
        EXPECT_TRUE(rebuilt());
    }

    // A different mesh is a rebuild with its own geometry.
    auto other = std::make_shared<Mesh>();
    other->name = "Pebble";
    other->SetVertices({{4, 4, 4}});
    renderer->sharedMesh = other;
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(renderer->GetBakedMesh()->name, "Pebble");
    EXPECT_EQ(renderer->GetBakedMesh()->GetVertices(), (std::vector<Vector3>{{4, 4, 4}}));

    // Without a skin the result does not depend on where anything is.
    renderer->bones.clear();
    EXPECT_TRUE(rebuilt());
    body->GetTransform()->SetLocalPosition({0, 0, 9});
    EXPECT_FALSE(rebuilt());
}

TEST_F(SkinnedMeshTest, ABrokenSkinIsReportedAndTheRestStillDrawn) {
    Skin();
    spine->SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Forward()));
    {
        // A destroyed bone: its vertices go back to where the bind pose put them.
        LogCapture capture;
        world.Destroy(spine->GetGameObject());
        world.FlushDestroyed();
        EXPECT_VEC_NEAR(Baked()[1], Vector3(0, 2, 0), 1e-6f);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "bone 1 is missing"));
        Baked();
        EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1u);  // said once, not every frame
    }
    {
        // An influence on a bone the renderer does not have is left out.
        LogCapture capture;
        BoneWeight stray;
        stray.boneIndex = {7, 0, 0, 0};
        stray.weight = {1, 0, 0, 0};
        BoneWeight foot;
        foot.weight = {1, 0, 0, 0};
        ASSERT_TRUE(mesh->SetBoneWeights({foot, stray, foot}));
        hips->SetLocalPosition({0, 1, 0});
        std::vector<Vector3> baked = Baked();
        EXPECT_VEC_NEAR(baked[0], Vector3(0, 1, 0), 1e-6f);
        EXPECT_VEC_NEAR(baked[1], Vector3(0, 2, 0), 1e-6f);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "vertex 1 is weighted to bone 7 but the renderer has 2 bones"));
    }
    {
        LogCapture capture;
        mesh->SetBindPoses({});
        Baked();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "0 bind poses for 2 bones"));
    }
    {
        // New vertices leave the old shapes and skin behind: drawn plain, with one line each.
        LogCapture capture;
        renderer->SetBlendShapeWeight(0, 100);
        mesh->SetVertices({{0, 0, 0}, {0, 1, 0}});
        std::vector<Vector3> baked = Baked();
        EXPECT_EQ(baked, mesh->GetVertices());
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "blend shape 'girth' has 3 deltas for 2 vertices"));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "3 bone weights for 2 vertices"));
    }
}

TEST_F(SkinnedMeshTest, MeshDataThatDoesNotFitIsRefused) {
    LogCapture capture;
    const uint64_t version = mesh->GetVersion();
    EXPECT_FALSE(mesh->AddBlendShape("short", {{1, 0, 0}}));
    EXPECT_FALSE(mesh->AddBlendShape("bent", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 0}}));
    EXPECT_FALSE(mesh->AddBlendShape("girth", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "already has a blend shape 'girth'"));
    BoneWeight negative;
    negative.weight = {-0.5f, 0, 0, 0};
    BoneWeight badIndex;
    badIndex.boneIndex = {-1, 0, 0, 0};
    badIndex.weight = {1, 0, 0, 0};
    EXPECT_FALSE(mesh->SetBoneWeights({BoneWeight{}}));
    EXPECT_FALSE(mesh->SetBoneWeights({negative, BoneWeight{}, BoneWeight{}}));
    EXPECT_FALSE(mesh->SetBoneWeights({badIndex, BoneWeight{}, BoneWeight{}}));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 6u);
    EXPECT_EQ(mesh->GetVersion(), version);
    EXPECT_EQ(mesh->GetBlendShapeCount(), 2);
    EXPECT_TRUE(mesh->GetBoneWeights().empty());

    EXPECT_EQ(mesh->GetBlendShapeIndex("tall"), 1);
    EXPECT_EQ(mesh->GetBlendShapeIndex("wide"), -1);
    EXPECT_EQ(mesh->GetBlendShapeName(0), "girth");

    mesh->Clear();
    EXPECT_EQ(mesh->GetBlendShapeCount(), 0);
}

TEST_F(SkinnedMeshTest, ContentNamesTheMeshAndGivesWeightsAndBones) {
    Mesh::Register("Meshes/Column", mesh);
    auto skin = engine::Template::Parse("Skins/Test", R"({"name": "Skin",
        "components": [{"type": "SkinnedMeshRenderer", "fields": {
            "meshName": "Meshes/Column", "blendShapeWeights": [16],
            "bones": [{"ref": "Hips"}, {"ref": "Hips/Spine"}], "rootBone": {"ref": "Hips"},
            "materials": [{"color": [1, 0, 0]}]}}],
        "children": [{"name": "Hips", "children": [{"name": "Spine", "transform": {"position": [0, 1, 0]}}]}]})",
                                        "Skins/Test.json");
    ASSERT_NE(skin, nullptr);

    GameObject* a = skin->Instantiate();
    GameObject* b = skin->Instantiate();
    auto* ra = a->GetComponent<SkinnedMeshRenderer>();
    auto* rb = b->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(ra->sharedMesh, mesh);
    EXPECT_EQ(rb->sharedMesh, mesh);
    EXPECT_EQ(ra->GetBlendShapeWeight(0), 16);
    EXPECT_EQ(ra->GetBlendShapeWeight(1), 0);
    ASSERT_EQ(rb->bones.size(), 2u);
    EXPECT_EQ(rb->bones[1].Get(), b->GetTransform()->GetChild(0)->GetChild(0));
    EXPECT_EQ(rb->rootBone.Get(), b->GetTransform()->GetChild(0));
    EXPECT_EQ(ra->materials.at(0), rb->materials.at(0));

    // Each copy has its own weights and its own deformed mesh.
    rb->SetBlendShapeWeight(0, 100);
    EXPECT_VEC_NEAR(ra->GetBakedMesh()->GetVertices()[1], Vector3(0.32f, 2, 0), 1e-6f);
    EXPECT_VEC_NEAR(rb->GetBakedMesh()->GetVertices()[1], Vector3(2, 2, 0), 1e-6f);

    // A name nobody registered is reported when the object is made.
    LogCapture capture;
    Mesh::ClearRegistered();
    GameObject* c = skin->Instantiate();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no mesh is registered as 'Meshes/Column'"));
    EXPECT_EQ(c->GetComponent<SkinnedMeshRenderer>()->GetBakedMesh(), nullptr);
}
