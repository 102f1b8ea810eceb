/*
 * Exercises the path from a Shape's kind, size and segment count to the mesh in its MeshFilter.
 * Templates are parsed from JSON and instantiated, or a Shape is added in code and rebuilt, and
 * the resulting mesh pointers are compared to show whether a mesh was shared or built anew. The
 * static cache functions are also called directly, without a component, to vary one argument at a
 * time and to clear what was stored.
 */
#include "engine/render/Shape.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/MathTestUtil.h"
#include "engine/render/MeshFilter.h"
#include "support/TestWorld.h"

using engine::GameObject;
using engine::MeshFilter;
using engine::Shape;
using engine::ShapeKind;
using engine::Vector3;

namespace {

struct ShapeTest : ::testing::Test {
    static std::shared_ptr<engine::Template> Parse(const char* json) {
        return engine::Template::Parse("Props/Post", json, "Props/Post.json");
    }

    test::TestWorld world;
};

}  // namespace

TEST_F(ShapeTest, ContentShapesGetAMeshFilterAndIdenticalShapesShareOneMesh) {
    // The MeshFilter is listed after the Shape in one, missing in the other: each ends with exactly one.
    auto listed = Parse(R"({"name": "Post", "components": [
        {"type": "Shape", "fields": {"kind": "Cylinder", "size": [0.2, 2, 0.2], "segments": 12}},
        {"type": "MeshFilter"}, {"type": "MeshRenderer"}]})");
    auto bare = Parse(R"({"name": "Post", "components": [
        {"type": "Shape", "fields": {"kind": "Cylinder", "size": [0.2, 2, 0.2], "segments": 12}}]})");
    ASSERT_TRUE(listed && bare);
    GameObject* a = listed->Instantiate();
    GameObject* b = listed->Instantiate();
    GameObject* c = bare->Instantiate();
    for (GameObject* go : {a, b, c}) EXPECT_EQ(go->GetComponents<MeshFilter>().size(), 1u);

    std::shared_ptr<engine::Mesh> mesh = a->GetComponent<MeshFilter>()->mesh;
    ASSERT_NE(mesh, nullptr);
    // The size is the full extent and the shape is centred on its origin, so [0.2, 2, 0.2] reaches
    // 0.1, 1 and 0.1.
    EXPECT_VEC_NEAR(mesh->GetBounds().Max(), Vector3(0.1f, 1, 0.1f), 1e-5f);
    EXPECT_EQ(b->GetComponent<MeshFilter>()->mesh, mesh);
    EXPECT_EQ(c->GetComponent<MeshFilter>()->mesh, mesh);

    // Made in code with the same fields: the same mesh again; any field different: another one.
    auto* coded = GameObject::Create("Coded")->AddComponent<Shape>();
    coded->kind = ShapeKind::Cylinder;
    coded->size = {0.2f, 2, 0.2f};
    coded->segments = 12;
    // Assigning the fields does not by itself bring the filter up to date here; each group of
    // changes is followed by Rebuild, which looks the mesh up again.
    coded->Rebuild();
    EXPECT_EQ(coded->GetComponent<MeshFilter>()->mesh, mesh);
    coded->segments = 16;
    coded->Rebuild();
    EXPECT_NE(coded->GetComponent<MeshFilter>()->mesh, mesh);
    // A height difference of 0.0001 must still select another mesh, so the cache key cannot round
    // sizes that coarsely.
    EXPECT_NE(Shape::SharedMesh(ShapeKind::Cylinder, {0.2f, 2.0001f, 0.2f}, 12), mesh);
    EXPECT_NE(Shape::SharedMesh(ShapeKind::Cone, {0.2f, 2, 0.2f}, 12), mesh);
    // The box has no segments, so every count names the same box.
    EXPECT_EQ(Shape::SharedMesh(ShapeKind::Box, {1, 2, 3}, 4), Shape::SharedMesh(ShapeKind::Box, {1, 2, 3}, 32));
}

TEST_F(ShapeTest, ClearingTheCacheOrTheNamedMeshesBuildsAFreshMeshNextTime) {
    std::shared_ptr<engine::Mesh> first = Shape::SharedMesh(ShapeKind::Torus, {1, 0.2f, 1}, 16);
    EXPECT_EQ(engine::Mesh::Find(Shape::CacheName(ShapeKind::Torus, {1, 0.2f, 1}, 16)), first);
    Shape::ClearCache();
    std::shared_ptr<engine::Mesh> second = Shape::SharedMesh(ShapeKind::Torus, {1, 0.2f, 1}, 16);
    // Holding first keeps its address in use, so a differing pointer really means a new mesh.
    EXPECT_NE(second, first);
    // Only the named meshes are cleared this time; the shape cache must not keep handing out
    // second.
    engine::Mesh::ClearRegistered();
    EXPECT_NE(Shape::SharedMesh(ShapeKind::Torus, {1, 0.2f, 1}, 16), second);
}

TEST_F(ShapeTest, AnUnknownKindIsALoadError) {
    engine::LogCapture capture;
    // The bad kind fails the whole template while parsing, before anything is instantiated.
    EXPECT_EQ(Parse(R"({"name": "Post", "components": [{"type": "Shape", "fields": {"kind": "Pyramid"}}]})"),
              nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "expected one of Box, Sphere, Capsule"));
}
