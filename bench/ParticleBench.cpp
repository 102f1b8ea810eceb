// Particle benchmarks: ten pickup-sized bursts (24 particles each, played again every 0.6 s so they
// never run out) on screen at once. The CPU case is what the renderer adds per frame for them
// (simulation and mesh building); the offscreen case is a whole frame of them at the phone's
// 1080×1920 on Mesa's llvmpipe with 2 threads, its median frame the figure.
// Run in Release: ./build/bench/bench/engine_bench --benchmark_filter=Particle

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "OffscreenWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr int BURSTS = 10;

/// Ten bursts shaped like the gem's, spread across what a camera at (0, 3, −8) looking down +z sees.
std::vector<ParticleSystem*> AddBursts() {
    std::vector<ParticleSystem*> bursts;
    for (int i = 0; i < BURSTS; ++i) {
        GameObject* go = GameObject::Create("Burst");
        go->GetTransform()->SetPosition({static_cast<float>(i % 5) * 2.0f - 4.0f, 1.5f, static_cast<float>(i / 5) * 4.0f});
        auto* emitter = go->AddComponent<ParticleSystem>();
        emitter->burst = 24;
        emitter->maxParticles = 24;
        emitter->loop = true;
        emitter->duration = 0.6f;
        emitter->lifetime = 0.6f;
        emitter->lifetimeRandom = 0.3f;
        emitter->speed = 11;
        emitter->speedRandom = 0.4f;
        emitter->spreadAngle = 85;
        emitter->radius = 0.3f;
        emitter->startSize = 0.7f;
        emitter->endSize = 0.25f;
        emitter->startColor = {0.35f, 1, 0.85f, 1};
        emitter->endColor = {0.7f, 1, 0.95f, 0};
        emitter->gravity = 14;
        emitter->seed = i;
        emitter->Play();
        bursts.push_back(emitter);
    }
    return bursts;
}

void BM_ParticleTenBurstsSimulateAndBuild(benchmark::State& state) {
    World world;
    std::vector<ParticleSystem*> bursts = AddBursts();
    const Vector3 right = Vector3::Right(), up = Vector3::Up();
    // Warm: the storage and the meshes reach their size, so what is timed is the steady frame.
    for (int i = 0; i < 60; ++i)
        for (ParticleSystem* burst : bursts) {
            burst->Simulate(FRAME_SECONDS);
            burst->BuildMesh(right, up);
        }
    int64_t particles = 0;
    for (auto _ : state) {
        for (ParticleSystem* burst : bursts) {
            burst->Simulate(FRAME_SECONDS);
            benchmark::DoNotOptimize(burst->BuildMesh(right, up));
            particles += burst->GetParticleCount();
        }
    }
    state.counters["particles_per_frame"] =
        static_cast<double>(particles) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ParticleTenBurstsSimulateAndBuild)->Unit(benchmark::kMicrosecond);

void BM_ParticleTenBurstsFrameOffscreen1080x1920(benchmark::State& state) {
    std::unique_ptr<Window> window = bench::OpenOffscreenWindow(state, 1080, 1920);
    if (!window) return;
    {
        World world;
        Renderer& renderer = world.GetOrAddSubsystem<Renderer>();
        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->GetTransform()->SetPosition({0, 3, -8});
        cameraObject->GetTransform()->SetEulerAngles({10, 0, 0});
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        AddBursts();
        for (int i = 0; i < 60; ++i) {
            world.Frame(FRAME_SECONDS);
            window->SwapBuffers();
        }
        std::vector<double> frameSeconds;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Frame(FRAME_SECONDS);
            window->SwapBuffers();  // offscreen: waits for the frame to be finished
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            frameSeconds.push_back(seconds);
        }
        std::sort(frameSeconds.begin(), frameSeconds.end());
        state.counters["median_ms"] = frameSeconds.empty() ? 0 : frameSeconds[frameSeconds.size() / 2] * 1000;
        state.counters["draw_calls"] = renderer.GetDrawCallCount();
    }
    window.reset();
    Screen::Reset();
}
BENCHMARK(BM_ParticleTenBurstsFrameOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
