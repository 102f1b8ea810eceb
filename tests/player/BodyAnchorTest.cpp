#include "player/BodyAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "player/ProceduralBody.h"

using engine::GameObject;
using engine::Vector3;

namespace {

/// A body of radius 0.4 from y 0.5 (its hip bone) up to a stretch handle at y 1.5, skinned like a skin's,
/// with an anchor halfway up on its left.
class BodyAnchorTest : public testing::Test {
protected:
    void SetUp() override {
        GameObject* root = world.CreateGameObject("Skin");
        auto bodyObject = GameObject::CreateDetached("Body");
        bodyObject->GetTransform()->SetLocalPosition({0, 0.5f, 0});
        auto hipObject = GameObject::CreateDetached("Hips");
        hips = hipObject->GetTransform();
        bodyObject->AddChild(std::move(hipObject));
        auto shoulder = GameObject::CreateDetached("Shoulder");
        anchor = shoulder->AddComponent<BodyAnchor>();
        bodyObject->AddChild(std::move(shoulder));
        auto stretchObject = GameObject::CreateDetached("Stretch");
        stretchObject->GetTransform()->SetLocalPosition({0, 1.5f, 0});
        stretch = stretchObject->GetTransform();

        renderer = bodyObject->AddComponent<engine::SkinnedMeshRenderer>();
        renderer->bones = {hips, stretch};
        auto* body = bodyObject->AddComponent<ProceduralBody>();
        body->radius = 0.4f;
        body->top = stretch;
        anchor->body = body;
        anchor->height = 0.5f;
        anchor->side = {-1, 0, 0};
        // Both children first, so the body's Awake finds its top where it is.
        root->AddChild(std::move(stretchObject));
        root->AddChild(std::move(bodyObject));
    }
    Vector3 AnchorAfterFrame() {
        world.Frame(1.0 / 60.0);
        return anchor->GetTransform()->GetPosition();
    }

    engine::World world;
    BodyAnchor* anchor = nullptr;
    engine::SkinnedMeshRenderer* renderer = nullptr;
    engine::Transform* hips = nullptr;
    engine::Transform* stretch = nullptr;
};

TEST_F(BodyAnchorTest, SitsOnTheSkinAsTheBodyStretchesSwellsAndBobs) {
    Vector3 p = AnchorAfterFrame();
    EXPECT_NEAR(p.x, -0.4f, 1e-4f) << "halfway up, the widest ring";
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);

    stretch->SetLocalPosition({0, 2.5f, 0});
    renderer->SetBlendShapeWeight(0, 50);  // girth 1: 1.5 × the radius
    p = AnchorAfterFrame();
    EXPECT_NEAR(p.x, -0.6f, 1e-4f);
    EXPECT_NEAR(p.y, 1.5f, 1e-4f) << "halfway between the bottom at 0.5 and the new top at 2.5";

    hips->SetLocalPosition({0, 0.2f, 0});  // the body's bottom bobs up with its lower bone
    anchor->height = 0.75f;
    anchor->inset = 0.1f;
    p = AnchorAfterFrame();
    EXPECT_NEAR(p.y, 0.7f + 0.75f * 1.8f, 1e-4f);
    EXPECT_NEAR(p.x, -(0.4f * 2 * std::sqrt(0.75f * 0.25f) * 1.5f - 0.1f), 1e-4f);
}

}  // namespace
