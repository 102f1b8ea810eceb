// Frame time of level 1 as the game plays it (the autoplay bot running it): rendered at the phone's
// 1080×1920 offscreen on Mesa's llvmpipe with 2 threads, and headless (the CPU side alone). A frame is
// measured from one end of frame to the next, so the offscreen figure includes the GPU finish of the
// swap. The first frames (shader builds, first uploads) are left out. Each iteration is one run; its
// time is that run's median frame, and the p90_ms counter is its 90th percentile.
// Run in Release: ./build/bench/bench/engine_bench --benchmark_filter=Level1

#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp, setenv

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr int WARM_UP_FRAMES = 120;

/// Wall time between consecutive ends of frame.
class FrameClock final : public engine::WorldSubsystem {
public:
    using Clock = std::chrono::steady_clock;

    void EndOfFrame() override {
        const Clock::time_point now = Clock::now();
        if (frames_++ > WARM_UP_FRAMES && out) out->push_back(std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

    /// Where the frame times go; it outlives the world.
    std::vector<double>* out = nullptr;

private:
    Clock::time_point last_;
    int frames_ = 0;
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void RunLevel1(benchmark::State& state, std::vector<const char*> mode) {
    // Read by llvmpipe when the first context is made: set before anything touches GL.
    setenv("LP_NUM_THREADS", "2", 1);
    std::string folder = (std::filesystem::temp_directory_path() / "fr-frame-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary data folder");
        return;
    }
    double p90 = 0;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/prefs.json");
        std::vector<const char*> argv = {"formula-runner", "--autoplay", "--level", "1", "--frames", "1200",
                                         "--data-dir",     folder.c_str()};
        argv.insert(argv.end(), mode.begin(), mode.end());
        std::vector<double> seconds;
        const int code = app::RunApplication(static_cast<int>(argv.size()), argv.data(), [&](engine::World& world) {
            world.GetOrAddSubsystem<FrameClock>().out = &seconds;
            engine::SceneManager::LoadScene("Gameplay");
        });
        if (code != 0) {
            state.SkipWithError("the run failed (no offscreen GL context?)");
            break;
        }
        state.SetIterationTime(Percentile(seconds, 0.5));
        p90 = std::max(p90, Percentile(seconds, 0.9));
    }
    state.counters["p90_ms"] = p90 * 1000;
    std::filesystem::remove_all(folder);
}

void BM_Level1FrameOffscreen1080x1920(benchmark::State& state) { RunLevel1(state, {"--offscreen", "--size", "1080x1920"}); }
BENCHMARK(BM_Level1FrameOffscreen1080x1920)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Level1FrameHeadless(benchmark::State& state) { RunLevel1(state, {"--headless"}); }
BENCHMARK(BM_Level1FrameHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
