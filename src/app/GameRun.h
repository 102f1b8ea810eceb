#pragma once
// One run of the game, from the world's creation to the exit code, driven one frame at a time by the
// platform's main loop: headless (fixed frames, nothing drawn), offscreen (fixed frames, drawn without
// a display) or in a window (real frame times, paced to the target frame rate). What the command line
// adds to playing (RunMode: replay or record, autoplay and report, soak, skin capture) it calls at
// fixed points. It lives on the heap: in the browser the loop outlives the call that started it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/RunMode.h"
#include "app/RunSetup.h"
#include "engine/core/Handle.h"
#include "engine/platform/MainLoop.h"

namespace engine {
class Camera;
class Renderer;
class Window;
class World;
}  // namespace engine

namespace app {

class GameRun {
public:
    explicit GameRun(RunInputs inputs);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Where the window's pause events go: the world once there is one, nothing before.
    void OnPauseChanged(bool paused);

    /// Creates the world, its subsystems, the modes' parts and the first scenes.
    void Start();
    /// One pass of the loop.
    engine::FrameOutcome Frame();
    /// After the last frame: the modes' reports, quit hooks, the final save, then the world and the
    /// window go and the services are handed back. The run's exit code.
    int Finish();

    /// A window someone looks at is held to the frame rate, fixed frames or not; offscreen runs go
    /// as fast as the CPU allows.
    bool Paced() const;

private:
    /// Offscreen and autoplayed runs have frames of exactly 1/60 s, so they are the same run on every
    /// machine (and in the browser as on the desktop).
    bool FixedFrames() const;
    /// The frames the run is held to: --frames, or a mode's cap.
    std::optional<uint64_t> FrameLimit() const;
    /// The start-up scene, then the gameplay scene (or --scene's).
    void LoadGameScenes();
    /// Runs before each frame, and says whether the run is over (nothing more to see).
    bool BeforeFrame();
    /// Lets the world's looping tweens beyond what the main camera can draw rest this frame.
    void FocusTweens();
    engine::FrameOutcome HeadlessFrame();
    engine::FrameOutcome WindowFrame();
    void TakeShot();

    RunInputs in_;
    const LaunchOptions& options_;
    /// In the order their hooks run.
    std::vector<std::unique_ptr<RunMode>> modes_;
    std::unique_ptr<QuitOnSignals> quitOnSignals_;
    std::unique_ptr<engine::World> world_;
    engine::Renderer* renderer_ = nullptr;
    engine::Handle<engine::Camera> focusCamera_;
    bool windowLoop_ = false;
    uint64_t frame_ = 0;
    std::chrono::steady_clock::time_point last_;
    bool shotTaken_ = false;
    bool screenshotWritten_ = true;
};

}  // namespace app
