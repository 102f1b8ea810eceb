/*
 * Parses a slab template whose MeshRenderer has its materials written inline, then instantiates it
 * twice. The first copy shows how the entries were read, with a null entry keeping its slot and
 * omitted fields keeping their defaults. The second is compared with it by pointer.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestWorld.h"

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;

TEST(MaterialTest, ContentGivesMaterialsInPlaceAndCopiesShareThem) {
    test::TestWorld world;
    auto slab = engine::Template::Parse("Props/Slab", R"({"name": "Slab", "components": [
        {"type": "MeshRenderer", "fields": {"materials": [
            {"color": [0.25, 0.5, 1], "texture": "Textures/Road"}, null, {"transparent": true}]}}]})",
                                        "Props/Slab.json");
    ASSERT_NE(slab, nullptr);

    GameObject* a = slab->Instantiate();
    GameObject* b = slab->Instantiate();
    const auto& materials = a->GetComponent<MeshRenderer>()->materials;
    ASSERT_EQ(materials.size(), 3u);
    ASSERT_NE(materials[0], nullptr);
    EXPECT_EQ(materials[0]->color, Color(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(materials[0]->texture, "Textures/Road");
    EXPECT_FALSE(materials[0]->transparent);
    EXPECT_EQ(materials[1], nullptr);
    ASSERT_NE(materials[2], nullptr);
    EXPECT_TRUE(materials[2]->transparent);
    EXPECT_EQ(materials[2]->color, Color::White());
    // Equal pointers, not just equal values: a change made through one copy's material shows on
    // the other.
    EXPECT_EQ(b->GetComponent<MeshRenderer>()->materials[0], materials[0]);
}
