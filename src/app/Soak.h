#pragma once
// Follows a --soak run: many runs of the game one after another in one process, the bot playing each
// and collecting on its result screen (Autoplay::SetPlaysOn). A run counts as played once its result
// screen has opened and the gameplay scene has been loaded again after it (collect, or a reward skin
// claimed, then the next run). Every SAMPLE_RUNS runs, and once before the first, the process's
// resident memory is sampled and written as one line:
//
//   soak: run 100 of 1000, level 67, 98 won: VmRSS 61234 kB, heap in use 30211 kB, 1570 objects
//
// The heap in use (what malloc has handed out and not had back) and the engine's live objects tell a
// leak from memory the allocator keeps for reuse when the resident memory grows.
//
// The run is asked to stop once every run was played, or when one run takes more than MAX_RUN_FRAMES
// frames (the bot is stuck somewhere), which is an error.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"

namespace engine {
class Scene;
}

namespace app {

class Soak {
public:
    /// Runs between two memory samples.
    static constexpr int SAMPLE_RUNS = 100;
    /// Frames one run (level, result screen, reward skin) may take at most: a minute of game time
    /// plays any level to its end, so four are only reached by a run that will never end.
    static constexpr uint64_t MAX_RUN_FRAMES = 4 * 60 * 60;

    struct Sample {
        /// Runs played when it was taken.
        int run = 0;
        /// Resident memory in kB.
        long residentKb = 0;
    };

    /// Starts counting for a soak of `runs` (≥ 1) runs; the sample lines go to `out` (flushed each time).
    Soak(int runs, std::FILE* out);
    ~Soak();
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    /// Called before each frame: takes the first sample, and stops a run that takes too long.
    void Check();
    /// Every run was played, or the soak stopped with an error.
    bool Done() const { return done_; }
    int RunsPlayed() const { return played_; }
    int RunsWon() const { return won_; }
    const std::vector<Sample>& Samples() const { return samples_; }
    /// Why the soak stopped early; empty while it goes well.
    const std::string& Error() const { return error_; }

    /// This process's resident memory in kB (VmRSS in /proc/self/status); 0 when it cannot be read.
    static long ResidentKilobytes();
    /// Heap memory handed out by malloc and not yet freed, in kB.
    static long HeapInUseKilobytes();

private:
    void OnSceneLoaded(engine::Scene& scene);
    void TakeSample();
    void Stop(std::string error);

    int runs_;
    std::FILE* out_;
    int listener_ = 0;
    int played_ = 0;
    int won_ = 0;
    /// A result screen has opened since the last run was counted.
    bool resultShown_ = false;
    uint64_t framesThisRun_ = 0;
    bool started_ = false;
    bool done_ = false;
    std::vector<Sample> samples_;
    std::string error_;
};

}  // namespace app
