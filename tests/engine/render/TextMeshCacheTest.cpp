// The meshes behind TextMesh components, without GL: built once, rebuilt only when what they show
// changes, anchored as the component says, and forgotten with their components.

#include "engine/render/TextMeshCache.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextMesh.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Each test starts with a new world, an empty cache and one text of three glyphs at size 48, which
// the expected counts and heights below rely on.
class TextMeshCacheTest : public ::testing::Test {
protected:
    // The world has to exist before GameObject::Create, which is given no world to work in.
    void SetUp() override {
        world = std::make_unique<test::TestWorld>();
        text = GameObject::Create("Text")->AddComponent<TextMesh>();
        text->text = "+20";
        text->fontSize = 48;
    }
    // The text goes with its world, before the cache that built its mesh.
    void TearDown() override { world.reset(); }

    // Held by pointer so that TearDown can end it early. Left to member destruction, which runs in
    // reverse order of declaration, the cache would go first.
    std::unique_ptr<test::TestWorld> world;
    TextMesh* text = nullptr;
    TextMeshCache cache;
};

TEST_F(TextMeshCacheTest, AMeshIsRebuiltOnlyWhenTheTextSizeOrAnchorChange) {
    const TextMeshCache::Entry* entry = cache.Prepare(*text);
    ASSERT_NE(entry, nullptr);
    const std::shared_ptr<Mesh> mesh = entry->mesh;
    EXPECT_EQ(mesh->GetVertices().size(), 12u) << "four corners for each of three glyphs";
    // Two triangles per glyph with three indices each: 3 × 6 = 18.
    EXPECT_EQ(mesh->GetTriangles(0).size(), 18u);
    EXPECT_EQ(mesh->GetUV().size(), 12u);
    ASSERT_EQ(entry->materials.size(), 1u);
    EXPECT_TRUE(entry->materials[0]->unlit);
    EXPECT_TRUE(entry->materials[0]->transparent);
    EXPECT_NE(entry->atlas, nullptr);

    uint64_t version = mesh->GetVersion();
    text->color = Color::Red();
    // Each pass stands for a frame. The entry survives the sweep because it was prepared since the
    // previous one, and the same pointer must come back.
    for (int frame = 0; frame < 3; ++frame) {
        cache.Sweep();
        ASSERT_EQ(cache.Prepare(*text), entry);
    }
    EXPECT_EQ(mesh->GetVersion(), version) << "a steady text is not laid out again";
    EXPECT_EQ(entry->materials[0]->color, Color::Red()) << "the colour follows without a rebuild";

    // Applies one change and expects a new version in the same mesh object. The version is then
    // stored again, so each later change is measured against the one before it and not against the
    // start.
    auto changes = [&](const char* what, auto change) {
        SCOPED_TRACE(what);
        change();
        ASSERT_EQ(cache.Prepare(*text), entry);
        EXPECT_EQ(entry->mesh, mesh) << "the same mesh, refilled";
        EXPECT_NE(mesh->GetVersion(), version);
        version = mesh->GetVersion();
    };
    changes("text", [&] { text->text = "+200"; });
    // The fourth glyph adds four corners: 4 × 4 = 16.
    EXPECT_EQ(mesh->GetVertices().size(), 16u);
    changes("size", [&] { text->fontSize = 24; });
    changes("anchor", [&] { text->anchor = TextAnchor::UpperLeft; });
}

TEST_F(TextMeshCacheTest, TheAnchorsPointSitsAtTheOriginAndTheTextFacesMinusZ) {
    // Laying out the same text at the same size independently gives the reference positions; the
    // mesh should equal them shifted by minus the anchor point.
    auto font = Font::Load(Font::DEFAULT_NAME);
    TextLayout layout;
    font->Layout(text->text, static_cast<float>(text->fontSize), layout);
    for (TextAnchor anchor : {TextAnchor::LowerLeft, TextAnchor::MiddleCenter, TextAnchor::UpperRight}) {
        SCOPED_TRACE(static_cast<int>(anchor));
        text->anchor = anchor;
        const Mesh& mesh = *cache.Prepare(*text)->mesh;
        const Vector2 shift = layout.AnchorPoint(anchor);
        const Bounds& bounds = mesh.GetBounds();
        // The text is one line running left to right, so the first and last quads hold its
        // horizontal extremes.
        EXPECT_NEAR(bounds.Min().x, layout.quads.front().min.x - shift.x, 1e-4f);
        EXPECT_NEAR(bounds.Max().x, layout.quads.back().max.x - shift.x, 1e-4f);
        EXPECT_NEAR(bounds.Min().z, 0, 1e-6f);
        EXPECT_NEAR(bounds.Max().z, 0, 1e-6f);
        // The glyphs fill the box vertically: about its height, around the anchor's row.
        EXPECT_NEAR(bounds.Max().y - bounds.Min().y, 0.75f * 48, 0.15f * 48);
        EXPECT_LE(bounds.Max().y, layout.ascent - shift.y + 1);
        EXPECT_GE(bounds.Min().y, layout.descent - shift.y - 1);
    }
    // Each quad's first triangle faces −z, towards a camera behind the text looking along +z.
    const Mesh& mesh = *cache.Prepare(*text)->mesh;
    const std::vector<int>& triangles = mesh.GetTriangles(0);
    const auto& v = mesh.GetVertices();
    // The cross product of two edges gives the side the winding faces. All corners lie at z = 0,
    // so its x and y are exactly zero and only the sign of z matters.
    const Vector3 facing = Vector3::Cross(v[triangles[1]] - v[triangles[0]], v[triangles[2]] - v[triangles[0]]);
    EXPECT_LT(facing.z, 0);
    EXPECT_EQ(facing.x, 0);
    EXPECT_EQ(facing.y, 0);
}

TEST_F(TextMeshCacheTest, EmptyTextDrawsNothingAndSweepsForgetComponentsNotDrawn) {
    TextMesh* other = GameObject::Create("Other")->AddComponent<TextMesh>();
    other->text = "   ";
    EXPECT_EQ(cache.Prepare(*other), nullptr) << "spaces leave nothing to draw";
    ASSERT_NE(cache.Prepare(*text), nullptr);
    // The blank text counts as well: it has an entry although Prepare returned null for it.
    EXPECT_EQ(cache.GetEntryCount(), 2u);

    // Both texts were prepared before this sweep, so both stay. Only one is prepared again, and
    // the next sweep drops the other.
    cache.Sweep();
    cache.Prepare(*text);
    cache.Sweep();
    EXPECT_EQ(cache.GetEntryCount(), 1u) << "the text not drawn last frame is let go";

    // Nothing was prepared since the last sweep, so the remaining entry goes too.
    cache.Sweep();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST_F(TextMeshCacheTest, AFontThatCannotBeLoadedDrawsNothing) {
    // The capture begins after construction and still sees the error, so the font is loaded on
    // first use and not in the constructor.
    TextMeshCache broken("Fonts/NoSuchFont");
    LogCapture capture;
    EXPECT_EQ(broken.Prepare(*text), nullptr);
    EXPECT_EQ(broken.Prepare(*text), nullptr);
    // Two attempts give one error: the failure is remembered, and a missing font does not fill the
    // log frame after frame.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
}

}  // namespace
