#pragma once
// The smallest scenes the physics tests need: a flat road mesh, boxes, a character capsule walking
// at 60 fps, and a component that records the trigger enters it receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathTestUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "support/TestWorld.h"

namespace physicstest {

using engine::Vector3;

constexpr double FRAME = 1.0 / 60.0;

/// Records "receiver<other" for every OnTriggerEnter into a shared log.
struct EnterLog : engine::Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(engine::Collider& other) override { log->push_back(GetName() + "<" + other.GetName()); }
};

/// Moves its controller once per frame, with the world gravity added whole (as the game's movement does).
struct Walker : engine::Component {
    Vector3 step;
    bool addGravity = true;
    void Update() override {
        auto* controller = GetComponent<engine::CharacterController>();
        Vector3 motion = step;
        if (addGravity) motion += engine::World::Current()->GetOrAddSubsystem<engine::PhysicsWorld>().GetGravity();
        controller->Move(motion);
    }
};

/// A flat road at y = 0: a strip of unit quads along +z from z = startZ, x in [−halfWidth, halfWidth],
/// facing up.
inline std::shared_ptr<engine::Mesh> RoadMesh(float length, float halfWidth, float startZ = -2) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "road";
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    const int quads = static_cast<int>(length);
    for (int i = 0; i <= quads; ++i) {
        vertices.push_back({-halfWidth, 0, startZ + i});
        vertices.push_back({halfWidth, 0, startZ + i});
    }
    for (int i = 0; i < quads; ++i) {
        const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // (c − a) × (b − a) points up: a, c, b and b, c, d face +y.
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

/// A mesh of quads, each given by its corners in order round the quad.
inline std::shared_ptr<engine::Mesh> QuadMesh(const std::vector<std::vector<Vector3>>& quads) {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (const auto& quad : quads) {
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), quad.begin(), quad.end());
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

struct PhysicsFixture : ::testing::Test {
    test::TestWorld world;
    engine::PhysicsWorld& physics = world.GetOrAddSubsystem<engine::PhysicsWorld>();
    std::vector<std::string> enters;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(FRAME);
    }

    engine::GameObject* MakeRoad(float length = 400, float halfWidth = 4) {
        engine::GameObject* road = engine::GameObject::Create("Road");
        road->AddComponent<engine::MeshFilter>()->mesh = RoadMesh(length, halfWidth);
        road->AddComponent<engine::MeshCollider>();
        return road;
    }

    engine::MeshCollider* MakeMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
        return go->AddComponent<engine::MeshCollider>();
    }

    /// A box whose centre is at `position`; a trigger records its enters in `enters`.
    engine::BoxCollider* MakeBox(const std::string& name, Vector3 position, Vector3 size, bool trigger = false) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        if (trigger) go->AddComponent<EnterLog>()->log = &enters;
        return box;
    }

    /// The default capsule (height 2, radius 0.5) standing with its bottom at `feet`.
    engine::CharacterController* MakeCharacter(Vector3 feet, Vector3 step = {}) {
        engine::GameObject* go = engine::GameObject::Create("Player");
        go->SetTag("Player");
        go->GetTransform()->SetPosition(feet);
        auto* controller = go->AddComponent<engine::CharacterController>();
        controller->SetCenter({0, 1, 0});
        go->AddComponent<Walker>()->step = step;
        go->AddComponent<EnterLog>()->log = &enters;
        return controller;
    }

    static Vector3 Feet(engine::CharacterController* controller) {
        return controller->GetTransform()->GetPosition();
    }
};

}  // namespace physicstest
