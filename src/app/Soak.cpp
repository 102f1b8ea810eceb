/*
 * Counts runs from scene loads and reports memory as it goes. Two paths drive it: Check adds to
 * the frame count before each frame, while the scene listener notes a result screen and, at the
 * next gameplay load, counts the run and clears the frame count. Either path can set done_ and ask
 * the application to quit, after which both ignore further calls.
 */
#include "app/Soak.h"

#include <fstream>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeapUse.h"
#include "frame/SceneID.h"
#include "level/FinishLine.h"
#include "playerdata/Profile.h"

namespace app {

// The listener captures this, so the object must stay at its address and the destructor has to
// unregister it.
Soak::Soak(int runs, std::FILE* out) : runs_(runs), out_(out) {
    listener_ = engine::SceneManager::AddSceneLoadedListener(
        [this](engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene); });
}

Soak::~Soak() { engine::SceneManager::RemoveSceneLoadedListener(listener_); }

long Soak::ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmRSS:")) continue;
        try {
            // The six characters of the label are cut off; stol skips the padding and stops at the
            // unit, so "VmRSS:   61234 kB" gives 61234.
            return std::stol(line.substr(6));
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

void Soak::Check() {
    if (done_) return;
    if (!started_) {
        started_ = true;
        TakeSample();
    }
    // The count covers the level and its result screen together. The limit is 4 * 60 * 60 = 14400,
    // so frame 14401 stops the soak.
    if (++framesThisRun_ > MAX_RUN_FRAMES)
        Stop("run " + std::to_string(played_ + 1) + " did not reach the next run within " +
             std::to_string(MAX_RUN_FRAMES) + " frames");
}

void Soak::OnSceneLoaded(engine::Scene& scene) {
    if (done_) return;
    const std::string_view name = scene.GetName();
    if (name == SceneName(SceneID::Result)) {
        // The outcome is settled as the result screen opens (as the run report reads it).
        if (!resultShown_ && FinishLine::Finished) ++won_;
        resultShown_ = true;
        return;
    }
    // A gameplay load with no result screen before it, such as the first level or a reload, counts
    // nothing.
    if (name != SceneName(SceneID::Gameplay) || !resultShown_) return;
    resultShown_ = false;
    ++played_;
    framesThisRun_ = 0;
    // A soak of 250 runs samples after 100, 200 and 250; one of 200 samples its last run once.
    if (played_ % SAMPLE_RUNS == 0 || played_ == runs_) TakeSample();
    if (played_ < runs_) return;
    done_ = true;
    engine::Application::Quit();
}

long Soak::HeapInUseKilobytes() { return static_cast<long>(engine::HeapInUseBytes() / 1024); }

void Soak::TakeSample() {
    const Sample sample{played_, ResidentKilobytes()};
    samples_.push_back(sample);
    const Profile* profile = Profile::Instance();
    const std::string line = "soak: run " + std::to_string(sample.run) + " of " + std::to_string(runs_) + ", level " +
                             std::to_string(profile ? profile->Level() : 0) + ", " + std::to_string(won_) +
                             " won: VmRSS " + std::to_string(sample.residentKb) + " kB, heap in use " +
                             std::to_string(HeapInUseKilobytes()) + " kB, " +
                             std::to_string(engine::Object::LiveCount()) + " objects";
    engine::Log::Info(line);
    if (out_) {
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }
}

void Soak::Stop(std::string error) {
    done_ = true;
    error_ = std::move(error);
    engine::Log::Error("soak: " + error_);
    engine::Application::Quit();
}

}  // namespace app
