#pragma once
// The smallest level the player tests need, from the real content: a flat road, a main camera looking
// down the track, and the character root (capsule, movement controller, tag) with a skin loader below
// it that brings in "Skins/Default". The pointer is set by hand.

#include <gtest/gtest.h>

#include "support/GameWorld.h"

#include "engine/physics/PhysicsFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "game/GameTypes.h"
#include "level/FinishLine.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "player/PlayerLoader.h"

namespace playertest {

using engine::GameObject;
using engine::Vector3;

constexpr double FRAME = 1.0 / 60.0;

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(7);
        auto source = std::make_unique<engine::ManualInputSource>();
        input = source.get();
        world.GetOrAddSubsystem<engine::InputSystem>().SetSource(std::move(source));
    }

    void Frames(int n, double frame = FRAME) {
        for (int i = 0; i < n; ++i) world.Frame(frame);
    }

    /// A flat road at y = 0 along +z from z = −5, x in [−8, 8], solid for the capsule.
    GameObject* MakeRoad(float length = 200) {
        std::shared_ptr<engine::Mesh> mesh = physicstest::RoadMesh(length, 8, -5);
        GameObject* road = GameObject::Create("Road");
        road->AddComponent<engine::MeshFilter>()->mesh = mesh;
        road->AddComponent<engine::MeshCollider>();
        return road;
    }

    /// The main camera behind and above the start, looking along +z (screen x is world x).
    engine::Camera* MakeCamera() {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        go->GetTransform()->SetPosition({0, 6, -8});
        return go->AddComponent<engine::Camera>();
    }

    /// The character root at the origin: capsule (feet at the object's origin), controller, player tag,
    /// and below it a skin loader that brings in the selected skin.
    PlayerController* MakeCharacter() {
        GameObject* root = GameObject::Create("Character");
        root->SetTag("Player");
        auto* capsule = root->AddComponent<engine::CharacterController>();
        capsule->SetCenter({0, 1, 0});
        controller = root->AddComponent<PlayerController>();
        GameObject* loaderObject = GameObject::Create("Loader");
        loaderObject->SetParent(root, false);
        loader = loaderObject->AddComponent<PlayerLoader>();
        return controller;
    }

    Vector3 Position() const { return controller->GetTransform()->GetPosition(); }

    /// Pixel x of the screen centre, and a pixel height in the lower half where the finger rests.
    static constexpr float CENTER_X = 540;
    static constexpr float FINGER_Y = 500;

    void Press(float x) {
        input->pointerDown = true;
        input->pointerPosition = {x, FINGER_Y};
    }
    void MoveFinger(float x) { input->pointerPosition = {x, FINGER_Y}; }
    void Release() { input->pointerDown = false; }

    /// Loaded scenes named `name`.
    static int LoadedScenes(const std::string& name) {
        int count = 0;
        for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) count += scene->GetName() == name;
        return count;
    }

    test::GameWorld world;
    engine::ManualInputSource* input = nullptr;
    PlayerController* controller = nullptr;
    PlayerLoader* loader = nullptr;
};

}  // namespace playertest
