#include "app/RunSetup.h"

#include <unistd.h>  // access

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/AppTypes.h"
#include "engine/content/Resources.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/AdsSdk.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Random.h"
#include "frame/GameConst.h"

namespace app {

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr const char* LOG_FILE_NAME = "formula-runner.log";
/// The data folder's subfolder for what the run writes besides the saves: the log and analytics.
constexpr const char* STATE_FOLDER_NAME = "state";
/// The previous run's log, kept so a crash report can still be read after restarting.
constexpr const char* PREVIOUS_LOG_FILE_NAME = "formula-runner.log.1";

/// The folder a flag names, made absolute so log lines and later working-folder changes do not depend
/// on where the run started; as given if the working folder cannot be read.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

/// $XDG_DATA_HOME/formula-runner, else ~/.local/share/formula-runner; empty when neither is known.
fs::path DefaultDataFolder() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg) / PROGRAM_NAME;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / PROGRAM_NAME;
    return {};
}

/// Creates the data folder if missing; an error line, or empty.
std::string PrepareDataFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the data folder " + Quoted(folder) + ": " + ec.message() + " (use --data-dir DIR)";
    if (!fs::is_directory(folder, ec))
        return "the data folder " + Quoted(folder) + " is not a folder (use --data-dir DIR)";
    return {};
}

/// Whether the run can write its saves into the data folder. One that cannot (read-only, or not the
/// user's) is still played, without saving and with a notice: found only as failed saves, it would
/// lose the player's progress without a word.
bool CanWriteDataFolder(const fs::path& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    Log::Warning("cannot write to the data folder " + Quoted(folder) + ": " +
                 std::error_code(errno, std::generic_category()).message() +
                 "; playing without saving (use --data-dir DIR for a folder that can be written)");
    return false;
}

/// The data folder's state folder (the log, analytics), made if missing; empty, with a warning, when
/// something other than a folder has its name. A link there would take every write of the run out
/// of the data folder.
fs::path PrepareStateFolder(const fs::path& dataFolder) {
    const fs::path folder = dataFolder / STATE_FOLDER_NAME;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (status.type() == fs::file_type::not_found) {
        fs::create_directory(folder, ec);
        if (!ec) return folder;
    } else if (fs::is_directory(status)) {
        return folder;
    }
    Log::Warning("the state folder " + Quoted(folder) + " is " +
                 (fs::is_symlink(status) ? std::string("a link, which is not followed")
                  : ec                   ? "not usable (" + ec.message() + ")"
                                         : std::string("not a folder")) +
                 "; the log goes to stderr only and analytics are not kept (remove it to have them again)");
    return {};
}

/// Starts this run's log file in the state folder, keeping the previous run's beside it. A log file
/// that cannot be opened is not fatal: the lines still go to stderr.
void OpenLogFile(const fs::path& stateFolder) {
    if (stateFolder.empty()) return;
    fs::path current = stateFolder / LOG_FILE_NAME;
    std::error_code ec;
    // A link under the log's name is moved aside with the old log, never written through.
    if (fs::symlink_status(current, ec).type() != fs::file_type::not_found)
        fs::rename(current, stateFolder / PREVIOUS_LOG_FILE_NAME, ec);
    if (!Log::OpenFile(current)) Log::Warning("could not open the log file " + Quoted(current) + "; logging to stderr only");
}

/// The run's preferences store on the data folder. One that will not save says so on screen as
/// well as in the log: a player who cannot see the log would otherwise lose the run's progress
/// without a word.
std::unique_ptr<engine::FilePrefsStore> OpenStore(const fs::path& dataFolder, bool writable) {
    auto store = std::make_unique<engine::FilePrefsStore>(dataFolder, writable);
    switch (store->NotSavingBecause()) {
        case engine::FilePrefsStore::NotSaving::No: break;
        case engine::FilePrefsStore::NotSaving::NewerVersion:
            engine::DesktopToast::Show("Progress is not saved: the saved game is from a newer version");
            break;
        case engine::FilePrefsStore::NotSaving::ReadOnlyFolder:
            engine::DesktopToast::Show("Progress is not saved: the save folder cannot be written");
            break;
    }
    return store;
}

/// The process's services, all before the world exists: application paths, the log file (and the run's
/// first lines), preferences, content, game types and the random seed.
void StartServices(const LaunchOptions& options, const fs::path& dataFolder, bool dataWritable,
                   const fs::path& contentFolder, bool headless, const engine::ScriptedInputSource* script,
                   bool recording) {
    engine::Application::Reset();
    engine::Application::SetHeadless(headless);
    engine::Application::SetPersistentDataPath(dataFolder);
    // A folder that cannot be written keeps no log file and no analytics either.
    engine::Application::SetStatePath(dataWritable ? PrepareStateFolder(dataFolder) : fs::path());
    OpenLogFile(engine::Application::StatePath());
    // Without --seed a run still uses a fixed seed, so two plain headless runs are the same run.
    const uint32_t seed = options.seed.value_or(engine::Random::DEFAULT_SEED);
    const char* mode = options.verifyLevels ? "verifying the levels"
                       : options.headless   ? "headless"
                       : options.offscreen ? "offscreen"
                       : options.fullscreen ? "fullscreen"
                                            : "windowed";
    Log::Info(std::string(PROGRAM_NAME) + ": " + mode + ", " +
              (options.frames ? std::to_string(*options.frames) + " frames" : std::string("until quit")) +
              ", seed " + std::to_string(seed) + ", data " + Quoted(dataFolder) + ", content " +
              Quoted(contentFolder));
    engine::Prefs::SetStore(OpenStore(dataFolder, dataWritable));
    engine::Resources::SetRoot(contentFolder);
    RegisterAppTypes();
    engine::Random::InitState(seed);
    if (script)
        Log::Info(std::string(PROGRAM_NAME) + ": replaying input from " + Quoted(options.inputFile) + " (" +
                  std::to_string(script->GetEntries().size()) + " changes)");
    if (recording) Log::Info(std::string(PROGRAM_NAME) + ": recording input to " + Quoted(options.recordFile));
}

}  // namespace

void PrintError(std::string_view line) {
    std::fprintf(stderr, "%s: %.*s\n", PROGRAM_NAME, static_cast<int>(line.size()), line.data());
}

// Appended piecewise: GCC 12 gives a false -Wrestrict warning on "'" + path.string() + "'" at -O2.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.native();
    quoted += '\'';
    return quoted;
}

std::optional<RunInputs> SetUpRun(const LaunchOptions& options, const WorldSetup& setup,
                                  std::function<void(bool paused)> onPauseChanged, int& exitCode) {
    auto fail = [&exitCode](int code) {
        exitCode = code;
        return std::optional<RunInputs>();
    };
    const bool capturing = !options.captureSkinsDir.empty();
    if (capturing && !options.offscreen && !engine::Window::HasDisplay()) {
        PrintError("--capture-skins needs a window and there is no display (DISPLAY and WAYLAND_DISPLAY are unset): "
                   "add --offscreen to render without one");
        return fail(EXIT_CODE_USAGE);
    }
    if (!options.headless && !options.offscreen && !options.verifyLevels && !engine::Window::HasDisplay()) {
        PrintError("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): run with --offscreen to "
                   "render without one, or --headless to run without rendering");
        return fail(EXIT_CODE_USAGE);
    }

    // --- Folders (checked before anything is created) ---------------------------------------------
    fs::path contentFolder = options.contentDir.empty() ? fs::path(FR_DEFAULT_CONTENT_DIR)
                                                        : Absolute(options.contentDir);
    if (!options.contentDir.empty() && !fs::is_directory(contentFolder)) {
        PrintError("--content needs an existing folder, got " + Quoted(options.contentDir));
        return fail(EXIT_CODE_USAGE);
    }
    // A script is read whole before the run: a mistake in it stops the run before its first frame
    // rather than part-way through a replay.
    std::unique_ptr<engine::ScriptedInputSource> script;
    if (!options.inputFile.empty()) {
        std::string why;
        script = engine::ScriptedInputSource::Load(options.inputFile, why);
        if (!script) {
            PrintError("--input " + Quoted(options.inputFile) + ": " + why);
            return fail(EXIT_CODE_USAGE);
        }
    }
    fs::path dataFolder = options.dataDir.empty() ? DefaultDataFolder() : Absolute(options.dataDir);
    if (dataFolder.empty()) {
        PrintError("cannot find a data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)");
        return fail(EXIT_CODE_FAILED);
    }
    if (std::string error = PrepareDataFolder(dataFolder); !error.empty()) {
        PrintError(error);
        return fail(EXIT_CODE_FAILED);
    }
    const bool dataWritable = CanWriteDataFolder(dataFolder);
    // The pictures' folder is not the data folder: prefs and the log stay where they always are.
    const fs::path captureFolder = capturing ? Absolute(options.captureSkinsDir) : fs::path();
    if (capturing) {
        std::error_code ec;
        fs::create_directories(captureFolder, ec);
        if (ec || !fs::is_directory(captureFolder, ec)) {
            PrintError("--capture-skins cannot use the folder " + Quoted(captureFolder) +
                       (ec ? ": " + ec.message() : std::string(": it is not a folder")));
            return fail(EXIT_CODE_FAILED);
        }
    }
    if (const fs::path folder = options.screenshotFile.parent_path(); !folder.empty() && !fs::is_directory(folder)) {
        PrintError("--screenshot cannot write " + Quoted(options.screenshotFile) + ": there is no folder " +
                   Quoted(folder));
        return fail(EXIT_CODE_USAGE);
    }

    // The window opens before the log or the record file is touched, so a machine that cannot show one
    // loses nothing. Its pause events reach the world once there is one.
    engine::Screen::Reset();
    std::unique_ptr<engine::Window> window;
    // Verifying the levels plays them headless.
    const bool headless = options.headless || options.verifyLevels;
    if (!headless) {
        engine::WindowOptions windowOptions;
        windowOptions.offscreen = options.offscreen;
        windowOptions.fullscreen = options.fullscreen;
        if (options.width > 0) windowOptions.width = options.width;
        if (options.height > 0) windowOptions.height = options.height;
        // Laid out for a portrait phone: a wider window shows the game as a centred column.
        windowOptions.columnAspect = static_cast<float>(engine::WindowOptions::DEFAULT_WIDTH) /
                                     static_cast<float>(engine::WindowOptions::DEFAULT_HEIGHT);
        windowOptions.onPauseChanged = std::move(onPauseChanged);
        std::string error;
        window = engine::Window::Open(std::move(windowOptions), error);
        if (!window) {
            PrintError(error + (options.offscreen ? std::string("; --headless runs without rendering")
                                                  : std::string("; run with --offscreen to render without a display, "
                                                                "or --headless to run without rendering")));
            return fail(EXIT_CODE_USAGE);
        }
    }

    if (const fs::path folder = options.reportFile.parent_path(); !folder.empty() && !fs::is_directory(folder)) {
        PrintError("--report cannot write " + Quoted(options.reportFile) + ": there is no folder " + Quoted(folder));
        return fail(EXIT_CODE_USAGE);
    }

    // Opened after the script was read, so recording a replay over its own script still works.
    std::unique_ptr<std::ofstream> recordFile;
    if (!options.recordFile.empty()) {
        recordFile = std::make_unique<std::ofstream>(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!*recordFile) {
            PrintError("--record cannot write " + Quoted(options.recordFile) + ": " +
                       std::error_code(errno, std::generic_category()).message());
            return fail(EXIT_CODE_USAGE);
        }
    }

    StartServices(options, dataFolder, dataWritable, contentFolder, headless, script.get(), recordFile != nullptr);

    return RunInputs{options, captureFolder, std::move(script), std::move(recordFile), std::move(window), setup};
}

QuitOnSignals::QuitOnSignals() {
    struct sigaction action {};
    action.sa_handler = [](int) { engine::Application::Quit(); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

QuitOnSignals::~QuitOnSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

}  // namespace app
