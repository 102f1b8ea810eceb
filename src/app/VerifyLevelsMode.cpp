#include "app/VerifyLevelsMode.h"

#include "app/Application.h"
#include "app/LevelVerifier.h"
#include "app/RunSetup.h"
#include "engine/log/Log.h"

namespace app {

int VerifyLevels(const LaunchOptions& options) {
    int verified = EXIT_CODE_FAILED;
    {
        QuitOnSignals quitOnSignals;
        // Each level's many info lines would bury the table; warnings and errors still show.
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
        verified = LevelVerifier::Run(options.frames.value_or(LevelVerifier::DEFAULT_MAX_FRAMES), options.firstLevel,
                                      options.lastLevel);
        engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    }
    return verified == 0 ? EXIT_CODE_OK : EXIT_CODE_FAILED;
}

}  // namespace app
