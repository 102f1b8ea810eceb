/*
 * Checks which camera Camera::Main() returns when several carry the main tag: the first in
 * hierarchy order that is enabled and on an active object, or null if there is none. The tests
 * switch cameras and objects on and off between calls, so the answer has to follow their current
 * state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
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
