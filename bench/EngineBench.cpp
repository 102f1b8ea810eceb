// Engine benchmarks: the per-frame cost of the hook lists and the cost of instantiating a template.
// Run in Release: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench
// --target engine_bench && ./build/bench/bench/engine_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/content/FieldCode.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

/// The least a per-frame behaviour can do, so the figure is the engine's cost of calling it.
class CountingBehaviour : public engine::Component {
public:
    void Update() override { ++updates; }
    uint64_t updates = 0;
};

/// One frame over N objects that each carry one component with an Update hook.
void BM_FrameWithUpdateHooks(benchmark::State& state) {
    const int64_t components = state.range(0);
    engine::World world;
    for (int64_t i = 0; i < components; ++i) engine::GameObject::Create("Counter")->AddComponent<CountingBehaviour>();
    // The first frame runs every Start; what is measured is the steady frame of a running game.
    world.Frame(FRAME_SECONDS);
    for (auto _ : state) world.Frame(FRAME_SECONDS);
    state.SetItemsProcessed(state.iterations() * components);
    // Seconds per component per frame (shown in ns): the total time divided by iterations × N.
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(components),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdateHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// The fixed cost of a frame with nothing enrolled: what the per-component figure sits on top of.
void BM_EmptyFrame(benchmark::State& state) {
    engine::World world;
    world.Frame(FRAME_SECONDS);
    for (auto _ : state) world.Frame(FRAME_SECONDS);
}
BENCHMARK(BM_EmptyFrame);

/// A typical prop of a level template: a few designer-set values and a reference into the template,
/// which every copy has to point at its own copy.
class BenchProp : public engine::Component {
public:
    float speed = 1;
    int value = 0;
    std::string label;
    engine::Handle<engine::Transform> anchor;

    void Update() override {}
    static void Reflect(engine::TypeInfo<BenchProp>& t) {
        t.Field("speed", &BenchProp::speed)
            .Field("value", &BenchProp::value)
            .Field("label", &BenchProp::label)
            .Field("anchor", &BenchProp::anchor);
    }
};

constexpr int TEMPLATE_OBJECTS = 500;

/// A level-like template of exactly TEMPLATE_OBJECTS objects: a root, groups of up to 20 objects
/// (the group and its props), each prop placed and carrying a BenchProp that references its group.
std::string LevelTemplateJson() {
    std::string json = R"({"name": "Level", "children": [)";
    int objects = 1;
    for (int group = 0; objects < TEMPLATE_OBJECTS; ++group) {
        const std::string groupName = "Group" + std::to_string(group);
        json += (group ? ", " : "") + std::string(R"({"name": ")") + groupName + R"(", "children": [)";
        ++objects;
        for (int prop = 0; prop < 19 && objects < TEMPLATE_OBJECTS; ++prop, ++objects) {
            json += (prop ? ", " : "") + std::string(R"({"name": "Prop)") + std::to_string(prop) +
                    R"(", "transform": {"position": [)" + std::to_string(prop) + R"(, 0, )" +
                    std::to_string(group * 10) +
                    R"(]}, "components": [{"type": "BenchProp", "fields": {"speed": 2.5, "value": )" +
                    std::to_string(objects) + R"(, "label": "prop", "anchor": {"ref": ")" + groupName + R"("}}}]})";
        }
        json += "]}";
    }
    return json + "]}";
}

size_t CountObjects(engine::GameObject& root) {
    size_t count = 0;
    root.ForEachInHierarchy([&](engine::GameObject&) { ++count; });
    return count;
}

/// Instantiating a 500-object template into the world (copy, reference remap, attach with Awake and
/// OnEnable). Destroying the copy is left out of the time.
void BM_InstantiateTemplate(benchmark::State& state) {
    engine::World world;
    engine::TypeRegistry::Register<BenchProp>();
    std::shared_ptr<engine::Template> level = engine::Template::Parse("Bench/Level", LevelTemplateJson(), "bench/Level.json");
    if (!level) {
        state.SkipWithError("the bench template did not load (see the error line)");
        return;
    }
    if (size_t count = CountObjects(const_cast<engine::GameObject&>(level->GetRoot())); count != TEMPLATE_OBJECTS) {
        state.SkipWithError(("the bench template has " + std::to_string(count) + " objects").c_str());
        return;
    }
    for (auto _ : state) {
        engine::GameObject* copy = level->Instantiate();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        engine::Destroy(copy);
        world.FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["per_object"] = benchmark::Counter(
        TEMPLATE_OBJECTS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
