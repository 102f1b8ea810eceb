// Frame time of level 1 as the game plays it (the autoplay bot running it): rendered at the phone's
// 1080×1920 offscreen on Mesa's llvmpipe with 2 threads, and headless (the CPU side alone). A frame is
// measured from one end of frame to the next, so the offscreen figure includes the GPU finish of the
// swap. The first frames (shader builds, first uploads) are left out. Each iteration is one run; its
// time is that run's median frame, and the p90_ms counter is its 90th percentile.
//
// The screen cases time the same run under a screen: the result screen as the game opens it once the
// run is won (only frames with it open count), and the shop, loaded over the level at a fixed frame
// (as if opened from the main screen), whose opaque backdrop hides the level.
// Run in Release: ./build/bench/bench/engine_bench --benchmark_filter=Level1

#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp, setenv

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiRenderer.h"

namespace {

constexpr int WARM_UP_FRAMES = 120;

bool IsLoaded(const std::string& scene) {
    for (const engine::Scene* loaded : engine::SceneManager::GetLoadedScenes())
        if (loaded->GetName() == scene) return true;
    return false;
}

/// Wall time between consecutive ends of frame.
class FrameClock final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    using Clock = std::chrono::steady_clock;

    void EndOfFrame() override {
        const Clock::time_point now = Clock::now();
        ++frames_;
        if (!openScene.empty() && frames_ == openAtFrame)
            engine::SceneManager::LoadScene(openScene, engine::LoadSceneMode::Additive);
        // The frame that loads a screen builds it: counting starts on the one after.
        const bool shown = whileLoaded.empty() || IsLoaded(whileLoaded);
        if (frames_ > WARM_UP_FRAMES && out && shown && shownBefore_) {
            out->push_back(std::chrono::duration<double>(now - last_).count());
            const engine::World* world = engine::World::Current();
            const engine::Renderer* renderer = world ? world->FindSubsystem<engine::Renderer>() : nullptr;
            if (renderer && triangles && drawCalls) {
                triangles->push_back(static_cast<double>(renderer->GetTriangleCount()));
                drawCalls->push_back(renderer->GetDrawCallCount());
            }
        }
        shownBefore_ = shown;
        last_ = now;
    }

    /// Where the frame times go; it outlives the world.
    std::vector<double>* out = nullptr;
    /// The 3D pass's triangles and draw calls of each timed frame (none headless); they outlive the world.
    std::vector<double>* triangles = nullptr;
    std::vector<double>* drawCalls = nullptr;
    /// Only frames while a scene of this name is loaded count (empty: every frame).
    std::string whileLoaded;
    /// A scene loaded over the level at the end of frame `openAtFrame` (empty: none).
    std::string openScene;
    int openAtFrame = 0;

private:
    Clock::time_point last_;
    int frames_ = 0;
    bool shownBefore_ = false;
};

/// What lies over the level while it is timed.
struct Overlay {
    /// The scene loaded (or waited for); empty for the level alone.
    std::string scene;
    /// Loaded by the bench at this frame; 0 when the game opens it itself.
    int openAtFrame = 0;
    /// A screen's dim drawn as a quad over the frame rather than mixed in as it is drawn (what that saves).
    bool dimAsQuad = false;
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void RunLevel1(benchmark::State& state, std::vector<const char*> mode, const Overlay& overlay = {},
               const char* frames = "1200") {
    // Read by llvmpipe when the first context is made: set before anything touches GL.
    setenv("LP_NUM_THREADS", "2", 1);
    std::string folder = (std::filesystem::temp_directory_path() / "fr-frame-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary data folder");
        return;
    }
    double p90 = 0;
    std::vector<double> triangles, drawCalls;
    for (auto _ : state) {
        // Each run starts from a new player: the store falls back to its previous copy when the file is gone.
        std::filesystem::remove(folder + "/prefs.json");
        std::filesystem::remove(folder + "/prefs.json.bak");
        std::vector<const char*> argv = {"formula-runner", "--autoplay", "--level", "1", "--frames", frames,
                                         "--data-dir",     folder.c_str()};
        argv.insert(argv.end(), mode.begin(), mode.end());
        std::vector<double> seconds;
        const int code = app::RunApplication(static_cast<int>(argv.size()), argv.data(), [&](engine::World& world) {
            FrameClock& clock = world.GetOrAddSubsystem<FrameClock>();
            clock.out = &seconds;
            clock.triangles = &triangles;
            clock.drawCalls = &drawCalls;
            clock.whileLoaded = overlay.scene;
            if (overlay.openAtFrame > 0) {
                clock.openScene = overlay.scene;
                clock.openAtFrame = overlay.openAtFrame;
            }
            if (overlay.dimAsQuad) world.GetOrAddSubsystem<engine::UiRenderer>().SetHandsOverScreenDim(false);
            engine::SceneManager::LoadScene("Gameplay");
        });
        if (code != 0) {
            state.SkipWithError("the run failed (no offscreen GL context?)");
            break;
        }
        if (seconds.empty()) {
            state.SkipWithError(("no frame was timed with '" + overlay.scene + "' open").c_str());
            break;
        }
        state.SetIterationTime(Percentile(seconds, 0.5));
        p90 = std::max(p90, Percentile(seconds, 0.9));
    }
    state.counters["p90_ms"] = p90 * 1000;
    // What the reference program draws to stand for this frame (bench/run passes them on).
    if (!triangles.empty()) {
        state.counters["triangles"] = Percentile(triangles, 0.5);
        state.counters["draw_calls"] = Percentile(drawCalls, 0.5);
    }
    std::filesystem::remove_all(folder);
}

void BM_Level1FrameOffscreen1080x1920(benchmark::State& state) { RunLevel1(state, {"--offscreen", "--size", "1080x1920"}); }
BENCHMARK(BM_Level1FrameOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The bot wins level 1 around frame 1300; the result screen then stays open until someone taps.
void BM_Level1ResultFrameOffscreen1080x1920(benchmark::State& state) {
    RunLevel1(state, {"--offscreen", "--size", "1080x1920"}, {"Result", 0}, "1800");
}
BENCHMARK(BM_Level1ResultFrameOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Level1ResultFrameDimAsQuadOffscreen1080x1920(benchmark::State& state) {
    RunLevel1(state, {"--offscreen", "--size", "1080x1920"}, {"Result", 0, true}, "1800");
}
BENCHMARK(BM_Level1ResultFrameDimAsQuadOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Level1ShopFrameOffscreen1080x1920(benchmark::State& state) {
    RunLevel1(state, {"--offscreen", "--size", "1080x1920"}, {"Shop", 60}, "600");
}
BENCHMARK(BM_Level1ShopFrameOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Level1FrameHeadless(benchmark::State& state) { RunLevel1(state, {"--headless"}); }
BENCHMARK(BM_Level1FrameHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
