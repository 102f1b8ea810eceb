/*
 * Checks the two ways a MeshFilter could get its mesh: cloning an object hands the copy the same
 * shared mesh, while naming one in a template makes the parse return null and log an error.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/ObjectCloner.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/MeshFilter.h"
#include "support/TestWorld.h"

using engine::GameObject;
using engine::MeshFilter;

TEST(MeshFilterTest, ACopyOfAnObjectSharesItsMesh) {
    test::TestWorld world;
    GameObject* original = GameObject::Create("Slab");
    auto mesh = std::make_shared<engine::Mesh>();
    original->AddComponent<MeshFilter>()->mesh = mesh;

    GameObject* copy = engine::Instantiate(original);
    // Compares pointers, so a clone holding an equal but separate mesh would fail.
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh, mesh);
}

TEST(MeshFilterTest, ContentCannotNameAMesh) {
    test::TestWorld world;
    engine::LogCapture capture;
    EXPECT_EQ(engine::Template::Parse("Props/Bad", R"({"name": "Bad", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "Cube"}}]})", "Props/Bad.json"),
              nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "meshes are built at run time"));
}
