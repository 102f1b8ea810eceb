#include "app/Application.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "app/RunSetup.h"
#include "app/VerifyLevelsMode.h"
#include "engine/core/World.h"
#include "engine/platform/MainLoop.h"
#include "engine/prefs/Prefs.h"

namespace app {

void SetApplicationPaused(engine::World& world, bool paused) {
    world.SetApplicationPaused(paused);
    if (paused) engine::Prefs::Save();
}

int RunApplication(int argc, const char* const* argv, const WorldSetup& setup) {
    const CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.Ok()) {
        PrintError(parsed.error);
        return EXIT_CODE_USAGE;
    }
    const LaunchOptions& options = parsed.options;
    if (options.help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return EXIT_CODE_OK;
    }

    // Init: the flags' files, the window and the services; then the mode that does not play.
    // The window's pause events reach the run once it exists (the slot outlives this call in the browser).
    auto pauseTarget = std::make_shared<GameRun*>(nullptr);
    int exitCode = EXIT_CODE_FAILED;
    std::optional<RunInputs> inputs = SetUpRun(options, setup, [pauseTarget](bool paused) {
        if (*pauseTarget) (*pauseTarget)->OnPauseChanged(paused);
    }, exitCode);
    if (!inputs) return exitCode;
    if (options.verifyLevels) return VerifyLevels(options);

    // Loop, then shut down: frame by frame from the platform's main loop, which ends the run.
    auto run = std::make_shared<GameRun>(std::move(*inputs));
    *pauseTarget = run.get();
    run->Start();
    auto finished = std::make_shared<int>(EXIT_CODE_FAILED);
    engine::RunMainLoop([run] { return run->Frame(); },
                        [run, finished, pauseTarget] {
                            *finished = run->Finish();
                            *pauseTarget = nullptr;
                        },
                        engine::MainLoopOptions{.paced = run->Paced()});
    return *finished;
}

}  // namespace app
