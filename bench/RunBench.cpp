// A whole autoplayed run of level 1, headless, as the game runs it: simulated frames per second of
// wall time (start-up and shut-down included, since a player's run has them too).

#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"

namespace {

void BM_AutoplayedRunOfLevel1(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "fr-run-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary data folder");
        return;
    }
    const std::string report = folder + "/report.json";
    int64_t frames = 0;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/prefs.json");  // every run starts as a first run at level 1
        std::vector<const char*> argv = {"formula-runner", "--headless", "--autoplay", "--level", "1", "--frames",
                                         "3600",           "--report",   report.c_str(), "--data-dir", folder.c_str()};
        if (app::RunApplication(static_cast<int>(argv.size()), argv.data()) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        const size_t at = body.find("\"frames\":");
        if (at != std::string::npos) frames += std::stoll(body.substr(at + 9));
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AutoplayedRunOfLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
