#pragma once
// --verify-levels: instead of playing, every level of the gameplay host is loaded headless, played by
// the bot and searched through (LevelVerifier), and a table printed.

#include "app/CommandLine.h"

namespace app {

/// Runs the verification on the services SetUpRun prepared and hands them back; the exit code:
/// EXIT_CODE_OK when every level checked loads and can be won, EXIT_CODE_FAILED otherwise.
int VerifyLevels(const LaunchOptions& options);

}  // namespace app
