#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

using engine::Camera;
using engine::GameObject;
using engine::World;

namespace {

struct CameraTest : ::testing::Test {
    Camera* AddCamera(const std::string& name, const std::string& tag, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        if (parent) go->SetParent(parent);
        return go->AddComponent<Camera>();
    }

    World world;
};

}  // namespace

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::Main(), nullptr);
    AddCamera("Untagged", "Untagged");
    EXPECT_EQ(Camera::Main(), nullptr);

    Camera* disabled = AddCamera("Disabled", Camera::MAIN_CAMERA_TAG);
    disabled->SetEnabled(false);
    Camera* hidden = AddCamera("Hidden", Camera::MAIN_CAMERA_TAG);
    hidden->GetGameObject()->SetActive(false);
    GameObject* rig = GameObject::Create("Rig");
    Camera* nested = AddCamera("Nested", Camera::MAIN_CAMERA_TAG, rig);
    Camera* later = AddCamera("Later", Camera::MAIN_CAMERA_TAG);
    // Hierarchy order: Rig (a root before Later) holds Nested.
    EXPECT_EQ(Camera::Main(), nested);

    // Nested's own object stays active; switching off its parent is enough to rule it out.
    rig->SetActive(false);
    EXPECT_EQ(Camera::Main(), later);
    // Disabled was created before Later, so once enabled it comes first again.
    disabled->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), disabled);
}

TEST_F(CameraTest, MainFindsACameraKeptAcrossSceneLoads) {
    Camera* kept = AddCamera("Kept", Camera::MAIN_CAMERA_TAG);
    world.KeepAcrossLoads(kept->GetGameObject());
    EXPECT_EQ(Camera::Main(), kept);
}

// The view offset moves what the camera draws from, in its own axes, and nothing else: its object,
// and the screen conversions taps go through, stay where the unshaken camera is.
TEST_F(CameraTest, TheViewOffsetMovesTheViewOnly) {
    Camera* camera = AddCamera("Camera", Camera::MAIN_CAMERA_TAG);
    camera->GetTransform()->SetPosition({1, 2, 3});
    camera->GetTransform()->SetEulerAngles({0, 90, 0});  // looking down +x: its right is −z
    const engine::Vector3 ahead{11, 2, 3};
    const engine::Vector3 screenBefore = camera->WorldToScreenPoint(ahead);
    camera->viewOffset = {0.5f, 0.25f, 0};
    EXPECT_EQ(camera->GetTransform()->GetPosition(), (engine::Vector3{1, 2, 3}));
    const engine::Vector3 from = camera->GetViewPosition();
    EXPECT_NEAR(from.x, 1, 1e-5);
    EXPECT_NEAR(from.y, 2.25f, 1e-5);
    EXPECT_NEAR(from.z, 2.5f, 1e-5);
    // The view space's origin is the moved eye, and the camera-to-world matrix undoes it.
    const engine::Vector3 eye = camera->GetWorldToCameraMatrix().MultiplyPoint3x4(from);
    EXPECT_NEAR(eye.SqrMagnitude(), 0, 1e-8);
    const engine::Vector3 back = camera->GetCameraToWorldMatrix().MultiplyPoint3x4({0, 0, 0});
    EXPECT_NEAR((back - from).SqrMagnitude(), 0, 1e-8);
    const engine::Vector3 screenAfter = camera->WorldToScreenPoint(ahead);
    EXPECT_EQ(screenAfter, screenBefore);
}
