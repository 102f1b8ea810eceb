// Track benchmarks: building a level's road at level start (centre-line samples, slab meshes,
// element placement). Run in Release: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release
// -DFR_BUILD_TESTS=OFF && cmake --build build/bench --target engine_bench &&
// ./build/bench/bench/engine_bench --benchmark_filter=Track

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "track/GroupElement.h"
#include "track/Road.h"
#include "track/SolidRoad.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int SEGMENTS = 4;
constexpr int GROUPS_PER_SEGMENT = 5;  // each holding two inner groups: 15 elements a segment, 60 in all

/// Control points of the four 75-unit segments: straight, one bend, two bends, straight.
std::vector<Vector3> SegmentPoints(int index) {
    switch (index) {
        case 1: return {{0, 0, 0}, {0, 0, 40}, {2, 0, 75}};
        case 2: return {{0, 0, 0}, {0, 0, 25}, {-2, 0, 50}, {0, 0, 75}};
        default: return {{0, 0, 0}, {0, 0, 75}};
    }
}

/// A road of four segments laid end to end, with 60 group elements below them.
Road* MakeRoad() {
    GameObject* roadObject = GameObject::Create("Road");
    Road* road = roadObject->AddComponent<Road>();
    for (int s = 0; s < SEGMENTS; ++s) {
        GameObject* segmentObject = GameObject::Create("Segment" + std::to_string(s));
        segmentObject->SetParent(roadObject, false);
        segmentObject->GetTransform()->SetLocalPosition(Vector3(0, 0, 75.5f * static_cast<float>(s)));
        segmentObject->AddComponent<RoadCreator::SolidRoad>()->points = SegmentPoints(s);
        for (int g = 0; g < GROUPS_PER_SEGMENT; ++g) {
            GameObject* groupObject = GameObject::Create("Group" + std::to_string(g));
            groupObject->SetParent(segmentObject, false);
            groupObject->AddComponent<GroupElement>()->position = 5.0f + 14.0f * static_cast<float>(g);
            for (int e = 0; e < 2; ++e) {
                GameObject* elementObject = GameObject::Create("Element" + std::to_string(e));
                elementObject->SetParent(groupObject, false);
                elementObject->AddComponent<GroupElement>()->position = 3.0f * static_cast<float>(e + 1);
            }
        }
    }
    return road;
}

/// Road::Init on a fresh 300-unit road: every segment's samples, mesh and element placement.
/// Making and destroying the objects is left out of the time.
void BM_TrackBuildRoad(benchmark::State& state) {
    engine::World world;
    double length = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Road* road = MakeRoad();
        state.ResumeTiming();
        road->Init();
        length = road->Length();
        state.PauseTiming();
        engine::Destroy(road->GetGameObject());
        world.FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["road_length"] = length;
}
BENCHMARK(BM_TrackBuildRoad)->Unit(benchmark::kMicrosecond);

}  // namespace
