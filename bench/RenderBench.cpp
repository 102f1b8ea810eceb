// Rendering benchmark: one lit, fogged frame of about 20k triangles under a sky at the phone's
// 1080×1920, drawn offscreen on Mesa's llvmpipe with 2 threads (the CI machine's floor). Each iteration
// is a whole frame (world frame, render, finish). The median_ms counter is the median frame.
// Run in Release: ./build/bench/bench/engine_bench --benchmark_filter=Render

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "OffscreenWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr double FRAME_SECONDS = 1.0 / 60.0;

/// A sphere of radius 0.5 with `rings` × `segments` quads (2 triangles each) and smooth normals,
/// front faces outwards.
std::shared_ptr<Mesh> MakeSphere(int rings, int segments) {
    std::vector<Vector3> vertices, normals;
    constexpr float PI = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float polar = PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2 * PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
            normals.push_back(n);
            vertices.push_back(n * 0.5f);
        }
    }
    std::vector<int> triangles;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(triangles), 0);
    mesh->RecalculateBounds();
    return mesh;
}

void BM_RenderFrame20kTrianglesPhoneSize(benchmark::State& state) {
    std::unique_ptr<Window> window = bench::OpenOffscreenWindow(state, Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    if (!window) return;
    {
        World world;
        Renderer& renderer = world.GetOrAddSubsystem<Renderer>();

        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->GetTransform()->SetPosition({0, 6, -8});
        cameraObject->GetTransform()->SetEulerAngles({20, 0, 0});
        cameraObject->AddComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;
        GameObject::Create("Sun")->AddComponent<Light>()->GetTransform()->SetEulerAngles({50, -30, 0});
        RenderSettings::fog = true;
        RenderSettings::fogMode = FogMode::Linear;
        RenderSettings::fogStartDistance = 20;
        RenderSettings::fogEndDistance = 120;

        // 100 objects of 200 triangles: a level's worth of props, gates and gems, one draw each.
        std::shared_ptr<Mesh> sphere = MakeSphere(10, 10);
        for (int i = 0; i < 100; ++i) {
            GameObject* prop = GameObject::Create("Prop");
            const float x = static_cast<float>(i % 5) * 2.5f - 5.0f, z = static_cast<float>(i / 5) * 4.0f;
            prop->GetTransform()->SetPosition({x, 0.5f, z});
            prop->GetTransform()->SetLocalScale({1.6f, 1.6f, 1.6f});
            prop->AddComponent<MeshFilter>()->mesh = sphere;
            auto material = std::make_shared<Material>();
            material->color = Color(0.3f + 0.007f * static_cast<float>(i), 0.5f, 0.9f - 0.006f * static_cast<float>(i), 1);
            prop->AddComponent<MeshRenderer>()->materials.push_back(material);
        }
        // The first frame uploads the meshes and compiles the shaders; what is measured is the steady frame.
        world.Frame(FRAME_SECONDS);
        window->SwapBuffers();

        std::vector<double> frameMs;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Frame(FRAME_SECONDS);
            window->SwapBuffers();  // offscreen: waits for the frame to be finished
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(frameMs.begin(), frameMs.end());
        state.counters["median_ms"] = frameMs.empty() ? 0 : frameMs[frameMs.size() / 2];
        state.counters["triangles"] = static_cast<double>(renderer.GetTriangleCount());
        state.counters["draw_calls"] = renderer.GetDrawCallCount();
        RenderSettings::Reset();
    }
    window.reset();
    Screen::Reset();
}
BENCHMARK(BM_RenderFrame20kTrianglesPhoneSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
