// Whether a frame's cost follows the work near the character or the whole level: level 1 against a
// level 50 times as long, made here from level 1 (app::RepeatLevel; never shipped), both played
// headless by the autoplay bot.
//
//   LongLevelRun/1, /50        a whole run, start-up and shut-down included: wall time per frame
//                              played (us_per_frame), which stays flat if the run's cost grows
//                              linearly with the level's length
//   LongLevelFrameHeadless/1, /50
//                              a run's median frame after the first ones (as Level1FrameHeadless)
//   LongLevelBotShare/1, /50   the bot's share of a headless frame (see there)
//   LongLevelUnload/1, /50     the frame that unloads the gameplay scene, per object it held
//                              (us_per_object), which stays flat if unloading is proportional to size
//
// Run in Release: ./build/bench-run/bench/engine_bench --benchmark_filter=LongLevel

#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/LongLevel.h"
#include "app/RunReport.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;

/// A frame limit well past the bot's finish of each length (level 1 is won near frame 1,300).
std::string FramesFor(int times) { return std::to_string(1600 * times + 1000); }

/// A scratch folder for the benchmark's data and generated content, removed with it.
class Scratch {
public:
    Scratch() {
        std::string folder = (fs::temp_directory_path() / "fr-long-level-bench-XXXXXX").string();
        if (mkdtemp(folder.data())) path = folder;
    }
    ~Scratch() {
        if (!path.empty()) fs::remove_all(path);
    }
    /// The content folder with level 1 `times` as long (the shipped one for 1), made once.
    std::string Content(int times) {
        if (times == 1) return FR_DEFAULT_CONTENT_DIR;
        auto& made = contents_[times];
        if (made.empty())
            made = app::WriteLongLevelContent(FR_DEFAULT_CONTENT_DIR, fs::path(path) / ("x" + std::to_string(times)),
                                              "Levels/Level01", times)
                       .string();
        return made;
    }
    /// A data folder of a first start: the saves of an earlier run removed.
    std::string FreshData() {
        const fs::path data = fs::path(path) / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        return data.string();
    }

    std::string path;

private:
    std::map<int, std::string> contents_;
};

/// One headless run of level 1 `times` as long, by the bot unless `extra` gives another way to play
/// (an --input script); false when it failed.
bool Run(Scratch& scratch, int times, const std::string& report, const app::WorldSetup& setup = {},
         const std::string& frames = {}, const std::vector<std::string>& extra = {"--autoplay"}) {
    const std::string content = scratch.Content(times), data = scratch.FreshData();
    const std::string limit = frames.empty() ? FramesFor(times) : frames;
    std::vector<const char*> argv = {"formula-runner", "--headless", "--level", "1", "--frames", limit.c_str(),
                                     "--content", content.c_str(), "--data-dir", data.c_str()};
    for (const std::string& arg : extra) argv.push_back(arg.c_str());
    if (!report.empty()) {
        argv.push_back("--report");
        argv.push_back(report.c_str());
    }
    return app::RunApplication(static_cast<int>(argv.size()), argv.data(), setup) == 0;
}

/// The frames a run's report says were played to the result screen.
int64_t FramesPlayed(const std::string& report) {
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    const size_t at = body.find("\"frames\":");
    return at == std::string::npos ? 0 : std::stoll(body.substr(at + 9));
}

void BM_LongLevelRun(benchmark::State& state) {
    Scratch scratch;
    const int times = static_cast<int>(state.range(0));
    const std::string report = scratch.path + "/report.json";
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Run(scratch, times, report)) {
            state.SkipWithError("the run failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += FramesPlayed(report);
    }
    if (frames > 0) state.counters["us_per_frame"] = seconds * 1e6 / static_cast<double>(frames);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_LongLevelRun)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// Wall time between consecutive ends of frame, from `from` on.
class FrameTimes final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    void EndOfFrame() override {
        const auto now = std::chrono::steady_clock::now();
        if (++frames_ > from && out) out->push_back(std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    std::vector<double>* out = nullptr;
    int from = 120;

private:
    std::chrono::steady_clock::time_point last_;
    int frames_ = 0;
};

void BM_LongLevelFrameHeadless(benchmark::State& state) {
    Scratch scratch;
    const int times = static_cast<int>(state.range(0));
    const std::string report = scratch.path + "/report.json";
    for (auto _ : state) {
        std::vector<double> seconds;
        const bool ok = Run(scratch, times, report, [&](engine::World& world) {
            world.GetOrAddSubsystem<FrameTimes>().out = &seconds;
            engine::SceneManager::LoadScene("Gameplay");
        });
        // Only the frames of the run itself: the result screen's are another workload.
        const auto played = static_cast<size_t>(std::max<int64_t>(0, FramesPlayed(report) - 120));
        if (!ok || played == 0) {
            state.SkipWithError("the run failed");
            break;
        }
        seconds.resize(std::min(seconds.size(), played));
        std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2),
                         seconds.end());
        state.SetIterationTime(seconds[seconds.size() / 2]);
    }
}
BENCHMARK(BM_LongLevelFrameHeadless)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

/// The median of a run's frames from the 120th to the last one played (the result screen's are
/// another workload); empty when the run failed.
std::optional<double> MedianPlayedFrame(Scratch& scratch, int times, const std::vector<std::string>& play) {
    const std::string report = scratch.path + "/report.json";
    std::vector<double> seconds;
    const bool ok = Run(
        scratch, times, report,
        [&](engine::World& world) {
            world.GetOrAddSubsystem<FrameTimes>().out = &seconds;
            engine::SceneManager::LoadScene("Gameplay");
        },
        {}, play);
    const auto played = static_cast<size_t>(std::max<int64_t>(0, FramesPlayed(report) - 120));
    if (!ok || played == 0 || seconds.empty()) return std::nullopt;
    seconds.resize(std::min(seconds.size(), played));
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
    return seconds[seconds.size() / 2];
}

// The bot's share of a headless frame: the bot's run against the same run replayed from the pointer
// it recorded, which takes the same gates and gems on the same frames with no bot at all.
void BM_LongLevelBotShare(benchmark::State& state) {
    Scratch scratch;
    const int times = static_cast<int>(state.range(0));
    const std::string script = scratch.path + "/bot.jsonl";
    std::vector<double> shares;
    for (auto _ : state) {
        const std::optional<double> bot = MedianPlayedFrame(scratch, times, {"--autoplay", "--record", script});
        const std::optional<double> replayed = MedianPlayedFrame(scratch, times, {"--input", script});
        if (!bot || !replayed) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(*bot);
        shares.push_back(1 - *replayed / *bot);
    }
    if (!shares.empty()) {
        std::sort(shares.begin(), shares.end());
        state.counters["bot_share"] = shares[shares.size() / 2];
    }
}
BENCHMARK(BM_LongLevelBotShare)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

/// What the unload clock measured; it outlives the world.
struct Unload {
    size_t objects = 0;
    double seconds = 0;
};

/// Unloads the gameplay scene at the end of frame `at` and times the frame that carries it out.
class UnloadClock final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    void EndOfFrame() override {
        const auto now = std::chrono::steady_clock::now();
        ++frames_;
        if (world && out && frames_ == at) {
            before_ = app::RunReport::ObjectCount(*world);
            engine::SceneManager::UnloadScene("Gameplay");
        } else if (world && out && frames_ == at + 1) {
            out->seconds = std::chrono::duration<double>(now - last_).count();
            out->objects = before_ - app::RunReport::ObjectCount(*world);
        }
        last_ = now;
    }
    engine::World* world = nullptr;
    Unload* out = nullptr;
    int at = 200;

private:
    std::chrono::steady_clock::time_point last_;
    size_t before_ = 0;
    int frames_ = 0;
};

void BM_LongLevelUnload(benchmark::State& state) {
    Scratch scratch;
    const int times = static_cast<int>(state.range(0));
    Unload unload;
    double total = 0;
    for (auto _ : state) {
        unload = {};
        const bool ok = Run(
            scratch, times, {},
            [&](engine::World& world) {
                UnloadClock& clock = world.GetOrAddSubsystem<UnloadClock>();
                clock.world = &world;
                clock.out = &unload;
                engine::SceneManager::LoadScene("Gameplay");
            },
            "202");
        if (!ok || unload.objects == 0) {
            state.SkipWithError("the run failed or unloaded nothing");
            break;
        }
        state.SetIterationTime(unload.seconds);
        total += unload.seconds;
    }
    if (unload.objects > 0) {
        state.counters["objects"] = static_cast<double>(unload.objects);
        state.counters["us_per_object"] =
            total * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(unload.objects);
    }
}
BENCHMARK(BM_LongLevelUnload)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
