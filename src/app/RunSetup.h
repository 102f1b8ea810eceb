#pragma once
// What every run mode shares before its first frame: the checks of the command line's flags and the
// files they name, the window, and the process's services (application paths, log file, preferences,
// content, game types, random seed); and what hands them back afterwards.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Window.h"

namespace app {

constexpr const char* PROGRAM_NAME = "formula-runner";

/// The one line a user sees when a run cannot start (or, after it, why it failed), on stderr.
void PrintError(std::string_view line);
/// 'path', for log and error lines.
std::string Quoted(const std::filesystem::path& path);

/// The files and objects a run is given once its command line and folders were checked.
struct RunInputs {
    LaunchOptions options;
    /// --capture-skins' folder made absolute (and made); empty without the flag.
    std::filesystem::path captureFolder;
    /// The --input script, read whole; nullptr without the flag.
    std::unique_ptr<engine::ScriptedInputSource> script;
    /// The --record file, open for writing; nullptr without the flag.
    std::unique_ptr<std::ofstream> recordFile;
    /// The window, or nullptr for a headless run.
    std::unique_ptr<engine::Window> window;
    WorldSetup setup;
};

/// Checks the flags and the files they name, opens the window (not for headless runs or
/// --verify-levels), then sets up the services and logs the run's first lines. Empty when the run
/// cannot start, after one line on stderr; `exitCode` then says why. The window's pause changes go to
/// `onPauseChanged`.
std::optional<RunInputs> SetUpRun(const LaunchOptions& options, const WorldSetup& setup,
                                  std::function<void(bool paused)> onPauseChanged, int& exitCode);

/// Turns SIGINT and SIGTERM into a quit request for as long as it lives, so an interrupted run still
/// runs its quit hooks and saves. Repeated signals only repeat the request: wrappers such as timeout(1)
/// send one to the process and one to its group, and the first must not be undone by the second.
/// SIGQUIT and SIGKILL still stop a run that hangs on the way out.
class QuitOnSignals {
public:
    QuitOnSignals();
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace app
