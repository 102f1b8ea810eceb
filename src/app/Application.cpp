#include "app/Application.h"

#include <unistd.h>  // access

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/LevelVerifier.h"
#include "app/RunReport.h"
#include "app/Soak.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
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
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiRenderer.h"
#include "frame/GameConst.h"
#include "frame/SceneID.h"
#include "playerdata/Profile.h"
#include "services/CaptureSkin.h"

namespace app {

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr const char* PROGRAM_NAME = "formula-runner";
constexpr const char* LOG_FILE_NAME = "formula-runner.log";
/// The data folder's subfolder for what the run writes besides the saves: the log and analytics.
constexpr const char* STATE_FOLDER_NAME = "state";
/// The previous run's log, kept so a crash report can still be read after restarting.
constexpr const char* PREVIOUS_LOG_FILE_NAME = "formula-runner.log.1";
/// Frames per second a window run is held to when the game sets no target frame rate.
constexpr int DEFAULT_WINDOW_FRAME_RATE = 60;
/// Headless and offscreen frames are always exactly this long, so a run is the same on every machine.
constexpr double HEADLESS_FRAME_SECONDS = 1.0 / 60.0;
/// The scene --capture-skins runs, and the folder below its DIR that receives the pictures.
constexpr const char* CAPTURE_SCENE = "CaptureSkin";
/// Frames a --capture-skins run may take at most without --frames: a skin takes two, so this only
/// stops a capture that can never finish.
constexpr uint64_t CAPTURE_MAX_FRAMES = 3600;
/// The scene loaded before the gameplay scene at start-up: what the game starts once per run.
constexpr const char* STARTUP_SCENE = "Startup";
/// Frames after which a capture scene that still shows no CaptureSkin is taken to have none.
constexpr uint64_t CAPTURE_START_FRAMES = 30;

/// The one line a user sees when a run cannot start.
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

/// Turns SIGINT and SIGTERM into a quit request for as long as it lives, so an interrupted run still
/// runs its quit hooks and saves. Repeated signals only repeat the request: wrappers such as timeout(1)
/// send one to the process and one to its group, and the first must not be undone by the second.
/// SIGQUIT and SIGKILL still stop a run that hangs on the way out.
class QuitOnSignals {
public:
    QuitOnSignals() {
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previousInterrupt_);
        sigaction(SIGTERM, &action, &previousTerminate_);
    }
    ~QuitOnSignals() {
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGTERM, &previousTerminate_, nullptr);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static void OnSignal(int) { engine::Application::Quit(); }

    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

/// Hands back the process-wide services as a later run (or test) expects to find them.
void HandBackServices() {
    engine::Prefs::SetStore(nullptr);
    engine::AnalyticsSdk::SetCurrent(nullptr);
    engine::AdsSdk::SetCurrent(nullptr);
    engine::AnalyticsService::SetCurrent(nullptr);
    engine::AnalyticsSink::CloseShared();
    engine::Resources::ClearCache();
    // Kept apart from the content cache; a later run in this process may have other content.
    GameConst::ClearCache();
    engine::Screen::Reset();
    Log::OpenFile({});
}

/// Runs before each frame, and says whether the run is over (nothing more to see).
using BeforeFrame = std::function<bool()>;

/// Follows a --capture-skins run: finds the scene's CaptureSkin, asks the run to stop once it is done,
/// and says how it went.
class CaptureWatch {
public:
    /// Called before each frame.
    void Check(engine::World& world) {
        if (done_) return;
        ++frames_;
        CaptureSkin* capture = capture_.Get();
        if (!capture) capture = world.FindObjectOfType<CaptureSkin>(true);
        if (!capture) {
            if (frames_ > CAPTURE_START_FRAMES)
                Stop(std::string("the scene '") + CAPTURE_SCENE + "' has no CaptureSkin to capture the skins with");
            return;
        }
        capture_ = capture;
        if (!capture->Finished()) return;
        if (!capture->Succeeded())
            Stop("the capture stopped with " + std::to_string(capture->WrittenCount()) + " of " +
                 std::to_string(capture->SkinCount()) + " skin pictures written (see the errors above)");
        else
            Stop({});
        written_ = capture->WrittenCount();
    }
    bool Done() const { return done_; }
    int Written() const { return written_; }
    /// Why the capture failed; empty after a capture that wrote every picture.
    const std::string& Error() const { return error_; }

private:
    void Stop(std::string error) {
        done_ = true;
        error_ = std::move(error);
        engine::Application::Quit();
    }

    engine::Handle<CaptureSkin> capture_;
    uint64_t frames_ = 0;
    bool done_ = false;
    int written_ = 0;
    std::string error_;
};

/// Fixed-length frames as fast as the CPU allows, until `frames` ran, a quit was requested or
/// `beforeFrame` (may be empty) says the run is over.
void RunHeadlessLoop(engine::World& world, std::optional<uint64_t> frames, const BeforeFrame& beforeFrame) {
    for (uint64_t frame = 0; !frames || frame < *frames; ++frame) {
        if (engine::Application::IsQuitRequested()) break;
        if (beforeFrame && beforeFrame()) break;
        world.Frame(HEADLESS_FRAME_SECONDS);
        engine::Prefs::Tick(engine::Time::UnscaledTime());
    }
}

/// What a run with a window (or offscreen) is asked to show and keep.
struct WindowRun {
    engine::Window& window;
    engine::Renderer& renderer;
    std::optional<uint64_t> frames;
    /// Empty: no screenshot.
    fs::path screenshot;
    /// Runs before each frame; may be empty. Its answer is ignored: a window stays until closed.
    BeforeFrame beforeFrame;
};

/// Frames until `frames` ran or a quit was requested: events, the frame (real time in a window, fixed
/// 1/60 s offscreen), the screenshot of the last frame before it is swapped away, the swap, then pacing
/// to the target frame rate. While the window is paused (unfocused or minimised) no frames run. False
/// when the screenshot could not be written.
bool RunWindowLoop(engine::World& world, const WindowRun& run) {
    using Clock = std::chrono::steady_clock;
    const bool fixedFrames = run.window.IsOffscreen();
    bool shotTaken = false, shotWritten = true;
    auto takeShot = [&] {
        shotTaken = true;
        shotWritten = run.renderer.SaveScreenshot(run.screenshot);
    };
    Clock::time_point last = Clock::now();
    uint64_t frame = 0;
    while (!run.frames || frame < *run.frames) {
        run.window.PollEvents();
        if (engine::Application::IsQuitRequested()) break;
        if (run.window.IsPaused()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Time spent away is not game time.
            last = Clock::now();
            continue;
        }
        const Clock::time_point start = Clock::now();
        // The first frame has no previous one to measure from: it counts as one at 60 fps.
        const double dt = fixedFrames || frame == 0 ? HEADLESS_FRAME_SECONDS
                                                    : std::chrono::duration<double>(start - last).count();
        last = start;
        if (run.beforeFrame) run.beforeFrame();
        world.Frame(dt);
        engine::Prefs::Tick(engine::Time::UnscaledTime());
        ++frame;
        const bool lastFrame = engine::Application::IsQuitRequested() || (run.frames && frame >= *run.frames);
        if (lastFrame && !run.screenshot.empty()) takeShot();
        run.window.SwapBuffers();
        if (lastFrame) break;
        // Vsync normally sets the pace; where it does nothing (a virtual display, a driver that
        // ignores it) the target frame rate caps the loop, 60 when the game has set none.
        const int target = engine::Application::GetTargetFrameRate();
        const int fps = target > 0 ? target : DEFAULT_WINDOW_FRAME_RATE;
        if (!fixedFrames)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(1.0 / fps)));
    }
    if (!run.screenshot.empty() && !shotTaken) {
        // The quit came between frames (closing the window, a signal): the last frame was swapped
        // away, so draw the unchanged world once more.
        run.renderer.Render();
        takeShot();
    }
    return shotWritten;
}

}  // namespace

void SetApplicationPaused(engine::World& world, bool paused) {
    world.SetApplicationPaused(paused);
    if (paused) engine::Prefs::Save();
}

int RunApplication(int argc, const char* const* argv, const WorldSetup& setup) {
    // --- Command line ----------------------------------------------------------------------------
    CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.Ok()) {
        PrintError(parsed.error);
        return EXIT_CODE_USAGE;
    }
    const LaunchOptions& options = parsed.options;
    if (options.help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return EXIT_CODE_OK;
    }
    const bool capturing = !options.captureSkinsDir.empty();
    if (capturing && !options.offscreen && !engine::Window::HasDisplay()) {
        PrintError("--capture-skins needs a window and there is no display (DISPLAY and WAYLAND_DISPLAY are unset): "
                   "add --offscreen to render without one");
        return EXIT_CODE_USAGE;
    }
    if (!options.headless && !options.offscreen && !options.verifyLevels && !engine::Window::HasDisplay()) {
        PrintError("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): run with --offscreen to "
                   "render without one, or --headless to run without rendering");
        return EXIT_CODE_USAGE;
    }

    // --- Folders (checked before anything is created) ---------------------------------------------
    fs::path contentFolder = options.contentDir.empty() ? fs::path(FR_DEFAULT_CONTENT_DIR)
                                                        : Absolute(options.contentDir);
    if (!options.contentDir.empty() && !fs::is_directory(contentFolder)) {
        PrintError("--content needs an existing folder, got " + Quoted(options.contentDir));
        return EXIT_CODE_USAGE;
    }
    // A script is read whole before the run: a mistake in it stops the run before its first frame
    // rather than part-way through a replay.
    std::unique_ptr<engine::ScriptedInputSource> script;
    if (!options.inputFile.empty()) {
        std::string why;
        script = engine::ScriptedInputSource::Load(options.inputFile, why);
        if (!script) {
            PrintError("--input " + Quoted(options.inputFile) + ": " + why);
            return EXIT_CODE_USAGE;
        }
    }
    fs::path dataFolder = options.dataDir.empty() ? DefaultDataFolder() : Absolute(options.dataDir);
    if (dataFolder.empty()) {
        PrintError("cannot find a data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)");
        return EXIT_CODE_FAILED;
    }
    if (std::string error = PrepareDataFolder(dataFolder); !error.empty()) {
        PrintError(error);
        return EXIT_CODE_FAILED;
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
            return EXIT_CODE_FAILED;
        }
    }
    if (const fs::path folder = options.screenshotFile.parent_path(); !folder.empty() && !fs::is_directory(folder)) {
        PrintError("--screenshot cannot write " + Quoted(options.screenshotFile) + ": there is no folder " +
                   Quoted(folder));
        return EXIT_CODE_USAGE;
    }

    // The window opens before the log or the record file is touched, so a machine that cannot show one
    // loses nothing. Its pause events reach the world once there is one.
    engine::Screen::Reset();
    engine::World* pauseTarget = nullptr;
    std::unique_ptr<engine::Window> window;
    // Verifying the levels plays them headless.
    const bool headless = options.headless || options.verifyLevels;
    if (!headless) {
        engine::WindowOptions windowOptions;
        windowOptions.offscreen = options.offscreen;
        windowOptions.fullscreen = options.fullscreen;
        if (options.width > 0) windowOptions.width = options.width;
        if (options.height > 0) windowOptions.height = options.height;
        windowOptions.onPauseChanged = [&pauseTarget](bool paused) {
            if (pauseTarget) SetApplicationPaused(*pauseTarget, paused);
        };
        std::string error;
        window = engine::Window::Open(std::move(windowOptions), error);
        if (!window) {
            PrintError(error + (options.offscreen ? std::string("; --headless runs without rendering")
                                                  : std::string("; run with --offscreen to render without a display, "
                                                                "or --headless to run without rendering")));
            return EXIT_CODE_USAGE;
        }
    }

    if (const fs::path folder = options.reportFile.parent_path(); !folder.empty() && !fs::is_directory(folder)) {
        PrintError("--report cannot write " + Quoted(options.reportFile) + ": there is no folder " + Quoted(folder));
        return EXIT_CODE_USAGE;
    }

    // Opened after the script was read, so recording a replay over its own script still works.
    std::ofstream recordFile;
    if (!options.recordFile.empty()) {
        recordFile.open(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!recordFile) {
            PrintError("--record cannot write " + Quoted(options.recordFile) + ": " +
                       std::error_code(errno, std::generic_category()).message());
            return EXIT_CODE_USAGE;
        }
    }

    // --- Engine services, all before the world exists --------------------------------------------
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
    RegisterGameTypes();
    engine::Random::InitState(seed);
    if (script)
        Log::Info(std::string(PROGRAM_NAME) + ": replaying input from " + Quoted(options.inputFile) + " (" +
                  std::to_string(script->GetEntries().size()) + " changes)");
    if (recordFile.is_open()) Log::Info(std::string(PROGRAM_NAME) + ": recording input to " + Quoted(options.recordFile));

    if (options.verifyLevels) {
        int verified = EXIT_CODE_FAILED;
        {
            QuitOnSignals quitOnSignals;
            // Each level's many info lines would bury the table; warnings and errors still show.
            Log::SetMinimumLevel(engine::LogLevel::Warning);
            verified = LevelVerifier::Run(options.frames.value_or(LevelVerifier::DEFAULT_MAX_FRAMES),
                                          options.firstLevel, options.lastLevel);
            Log::SetMinimumLevel(engine::LogLevel::Info);
        }
        HandBackServices();
        return verified == 0 ? EXIT_CODE_OK : EXIT_CODE_FAILED;
    }

    // --- The run ---------------------------------------------------------------------------------
    bool saved = false;
    bool screenshotWritten = true;
    bool reportWritten = true;
    std::string captureError;
    std::string soakError;
    {
        QuitOnSignals quitOnSignals;
        engine::World world;
        engine::InputSystem& input = world.GetOrAddSubsystem<engine::InputSystem>();
        // Right after the input: a press on the screen UI is the UI's before any game code reads it.
        world.GetOrAddSubsystem<engine::UiEvents>();
        std::unique_ptr<Autoplay> bot;
        if (options.autoplay) {
            bot = std::make_unique<Autoplay>(input);
            bot->SetPlaysOn(options.soak.has_value());
        } else if (script)
            input.SetSource(std::move(script));
        else if (window && !window->IsOffscreen())
            input.SetSource(window->CreateInputSource());
        if (recordFile.is_open()) input.SetRecorder(std::make_unique<engine::InputRecorder>(recordFile));
        // Headless runs keep the null backend, which records what would have sounded.
        if (!options.headless) world.GetOrAddSubsystem<engine::AudioSystem>().OpenDevice();
        // Before anything reads the profile: the level host picks its template from it on start-up.
        if (options.level) Profile::Instance()->Level(*options.level);
        std::unique_ptr<RunReport> report;
        if (!options.reportFile.empty()) {
            const Profile* profile = Profile::Instance();
            report = std::make_unique<RunReport>(world, profile ? profile->PlayLevel() : 1, options.reportFile);
        }
        CaptureWatch captureWatch;
        std::unique_ptr<Soak> soak;
        if (options.soak) soak = std::make_unique<Soak>(*options.soak, stdout);
        if (setup) {
            setup(world);
        } else if (capturing) {
            CaptureSkin::SetPictureRoot(captureFolder);
            Log::Info(std::string(PROGRAM_NAME) + ": capturing the skins into " + Quoted(captureFolder));
            if (engine::Resources::Exists(std::string("Scenes/") + CAPTURE_SCENE))
                engine::SceneManager::LoadScene(CAPTURE_SCENE);
            else
                Log::Error(std::string("no scene file 'Scenes/") + CAPTURE_SCENE +
                           ".json' in the content folder; nothing to capture the skins with");
        } else {
            // The start-up scene's components keep themselves across loads (GameManager starts
            // analytics); the gameplay scene then takes its place, and its level host opens the rest.
            if (engine::Resources::Exists(std::string("Scenes/") + STARTUP_SCENE))
                engine::SceneManager::LoadScene(STARTUP_SCENE);
            // --scene starts with another scene in the gameplay scene's place (a screen to look at).
            const std::string firstScene = options.scene.empty() ? std::string(SceneName(SceneID::Gameplay)) : options.scene;
            if (engine::Resources::Exists("Scenes/" + firstScene))
                engine::SceneManager::LoadScene(firstScene);
            else
                Log::Warning("no scene file 'Scenes/" + firstScene +
                             ".json' in the content folder; starting with no scene");
        }
        BeforeFrame beforeFrame;
        // An input script may go on through the screens (collect, replay, the shop): it runs to --frames.
        // A soak goes on until it has played its runs.
        const bool playsOn = !options.inputFile.empty() || soak;
        if (bot || report || capturing)
            beforeFrame = [&] {
                if (capturing) captureWatch.Check(world);
                if (soak) soak->Check();
                if (bot) bot->Steer(world);
                // Headless, the result screen is where the run ends: there is nobody to look at it.
                return report && report->Written() && !playsOn;
            };
        if (window) {
            pauseTarget = &world;
            engine::Renderer& renderer = world.GetOrAddSubsystem<engine::Renderer>();
            // The screen UI over the 3D frame, and the developer overlay over both.
            world.GetOrAddSubsystem<engine::UiRenderer>();
            world.GetOrAddSubsystem<engine::DebugGui>().AttachWindow(*window);
            const std::optional<uint64_t> frames =
                capturing && !options.frames ? std::optional<uint64_t>(CAPTURE_MAX_FRAMES) : options.frames;
            screenshotWritten = RunWindowLoop(world, {*window, renderer, frames, options.screenshotFile, beforeFrame});
            pauseTarget = nullptr;
        } else {
            RunHeadlessLoop(world, options.frames, beforeFrame);
        }
        if (report && !report->Finish()) reportWritten = false;
        if (capturing) {
            if (!captureWatch.Done())
                captureError = "the capture did not finish within " + std::to_string(engine::Time::FrameCount()) +
                               " frames";
            else
                captureError = captureWatch.Error();
            // A failure is the run's last line (below), once the log is closed.
            if (captureError.empty())
                Log::Info(std::string(PROGRAM_NAME) + ": wrote " + std::to_string(captureWatch.Written()) +
                          " skin pictures into " + Quoted(captureFolder));
            CaptureSkin::SetPictureRoot({});
        }
        if (soak) {
            soakError = !soak->Done() ? "stopped after " + std::to_string(soak->RunsPlayed()) + " of " +
                                            std::to_string(*options.soak) + " runs"
                                      : soak->Error();
            if (soakError.empty())
                Log::Info(std::string(PROGRAM_NAME) + ": soak of " + std::to_string(soak->RunsPlayed()) +
                          " runs done, " + std::to_string(soak->RunsWon()) + " won");
            soak.reset();
        }
        Log::Info(std::string(PROGRAM_NAME) + ": quitting after " + std::to_string(engine::Time::FrameCount()) +
                  " frames");
        world.Quit();
        saved = engine::Prefs::Save();
        // Every report so far, the quit hooks' included, is on disk before the run ends.
        engine::AnalyticsSink::CloseShared();
    }  // the world is destroyed here: OnDisable and OnDestroy of everything left, and the renderer
    window.reset();  // after the renderer, whose GL objects need the window's context

    bool recorded = true;
    if (recordFile.is_open()) {
        recordFile.flush();
        recorded = static_cast<bool>(recordFile);
        if (!recorded) Log::Error("the input record " + Quoted(options.recordFile) + " could not be written in full");
        recordFile.close();
    }

    // Hand back the process-wide services as a later run (or test) expects to find them. What
    // OnDestroy hooks changed after the final save is not kept: saving on the way out belongs in
    // OnApplicationQuit.
    HandBackServices();
    if (!captureError.empty()) PrintError("--capture-skins: " + captureError);
    if (!soakError.empty()) PrintError("--soak: " + soakError);
    return saved && recorded && screenshotWritten && reportWritten && captureError.empty() && soakError.empty()
               ? EXIT_CODE_OK
               : EXIT_CODE_FAILED;
}

}  // namespace app
