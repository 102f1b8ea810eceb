// Physics benchmark: what the character costs per frame in a level-sized world. Run in Release:
// cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFR_BUILD_TESTS=OFF && cmake --build build/bench
// --target engine_bench && ./build/bench/bench/engine_bench --benchmark_filter=Physics

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/time/Time.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int SEGMENTS = 20;
constexpr float SEGMENT_LENGTH = 10;
constexpr float ROAD_HALF_WIDTH = 4;

/// Takes trigger enters the way a gate or gem does: looks at the other collider's tag.
class TagCheck : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override { hits += other.CompareTag("Player") ? 1 : 0; }
    int hits = 0;
};

/// One road segment's mesh: unit quads across the road, facing up.
std::shared_ptr<engine::Mesh> SegmentMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    const int rows = static_cast<int>(SEGMENT_LENGTH);
    for (int i = 0; i <= rows; ++i)
        for (float x : {-ROAD_HALF_WIDTH, 0.0f, ROAD_HALF_WIDTH}) vertices.push_back({x, 0, static_cast<float>(i)});
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < 2; ++j) {
            const int a = 3 * i + j, b = a + 1, c = a + 3, d = a + 4;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(std::move(vertices));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

GameObject* Place(const std::string& name, Vector3 position) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    return go;
}

/// A level's worth of colliders (300): 20 road meshes, 40 gate triggers across the road, 120 gem
/// triggers, 100 side walls and posts, 20 barrels resting on the road as dynamic bodies.
int BuildLevel() {
    int colliders = 0;
    std::shared_ptr<engine::Mesh> segment = SegmentMesh();
    for (int i = 0; i < SEGMENTS; ++i) {
        // As a road segment carries it: the collider takes the mesh its MeshFilter shows.
        GameObject* go = Place("Segment", {0, 0, i * SEGMENT_LENGTH});
        go->AddComponent<engine::MeshFilter>()->mesh = segment;
        go->AddComponent<engine::MeshCollider>();
        ++colliders;
    }
    const float length = SEGMENTS * SEGMENT_LENGTH;
    for (int i = 0; i < 40; ++i) {
        GameObject* gate = Place("Gate", {0, 1.5f, 5 + i * (length - 10) / 40});
        auto* box = gate->AddComponent<engine::BoxCollider>();
        box->SetSize({2 * ROAD_HALF_WIDTH, 3, 0.1f});
        box->SetIsTrigger(true);
        gate->AddComponent<TagCheck>();
        ++colliders;
    }
    for (int i = 0; i < 120; ++i) {
        GameObject* gem = Place("Gem", {-3.0f + (i % 7), 0.5f, 3 + i * (length - 6) / 120});
        auto* sphere = gem->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.3f);
        sphere->SetIsTrigger(true);
        gem->AddComponent<TagCheck>();
        ++colliders;
    }
    for (int i = 0; i < 100; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        Place("Wall", {side * (ROAD_HALF_WIDTH + 0.5f), 1, 1 + (i / 2) * (length / 50)})
            ->AddComponent<engine::BoxCollider>()
            ->SetSize({1, 2, length / 50 - 0.2f});
        ++colliders;
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* barrel = Place("Barrel", {i % 2 ? 3.0f : -3.0f, 0.5f, 8 + i * (length - 16) / 20});
        barrel->AddComponent<engine::BoxCollider>();
        barrel->AddComponent<engine::Rigidbody>();
        ++colliders;
    }
    return colliders;
}

/// One character Move (running forward with gravity, as the movement code does every frame) plus one
/// fixed physics step with its contact dispatch, in a 300-collider level. The character walks the
/// road end to end, passing gates and gems, and is put back at the start when it reaches the end.
void BM_PhysicsMoveAndStep(benchmark::State& state) {
    engine::World world;
    engine::PhysicsWorld& physics = world.GetOrAddSubsystem<engine::PhysicsWorld>();
    const int colliders = BuildLevel();
    GameObject* player = Place("Player", {0, 0, 0});
    player->SetTag("Player");
    auto* controller = player->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    // Let the barrels settle and fall asleep, as they would long before the character reaches them.
    for (int i = 0; i < 200; ++i) physics.FixedStep(engine::Time::FixedDeltaTime());
    const Vector3 motion = Vector3{0.15f, 0, 0.12f} + physics.GetGravity();
    const float end = SEGMENTS * SEGMENT_LENGTH - 2;
    int64_t laps = 0;
    float sideways = 1;
    for (auto _ : state) {
        controller->Move({motion.x * sideways, motion.y, motion.z});
        physics.FixedStep(engine::Time::FixedDeltaTime());
        physics.DispatchContacts();
        const Vector3 feet = player->GetTransform()->GetPosition();
        if (feet.x > 1.8f || feet.x < -1.8f) sideways = -sideways;  // weave between the gems, short of the barrels
        if (feet.z > end) {
            state.PauseTiming();
            player->GetTransform()->SetPosition({0, 0, 0});
            ++laps;
            state.ResumeTiming();
        }
    }
    state.counters["colliders"] = colliders;
    state.counters["laps"] = static_cast<double>(laps);
}
BENCHMARK(BM_PhysicsMoveAndStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
