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
#include "engine/platform/MainLoop.h"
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

/// The files and objects a run is given once its command line and folders were checked.
struct RunInputs {
    LaunchOptions options;
    bool capturing = false;
    fs::path captureFolder;
    std::unique_ptr<engine::ScriptedInputSource> script;
    std::unique_ptr<std::ofstream> recordFile;
    WorldSetup setup;
};

/// One run of the game, from the world's creation to the exit code, driven one frame at a time by
/// the platform's main loop. It lives on the heap: in the browser the loop outlives the call that
/// started it.
class GameRun {
public:
    GameRun(RunInputs inputs, std::unique_ptr<engine::Window> window)
        : in_(std::move(inputs)), options_(in_.options), window_(std::move(window)) {}
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Where the window's pause events go: the world once there is one, nothing before.
    void OnPauseChanged(bool paused) {
        if (world_ && windowLoop_) SetApplicationPaused(*world_, paused);
    }

    /// Creates the world, its subsystems and the first scenes.
    void Start();
    /// One pass of the loop.
    engine::FrameOutcome Frame();
    /// After the last frame: reports, quit hooks, the final save, then the world and the window go
    /// and the services are handed back. The run's exit code.
    int Finish();

    /// A window someone looks at is held to the frame rate, fixed frames or not; offscreen runs go
    /// as fast as the CPU allows.
    bool Paced() const { return window_ && !window_->IsOffscreen(); }

private:
    /// Offscreen and autoplayed runs have frames of exactly 1/60 s, so they are the same run on every
    /// machine (and in the browser as on the desktop).
    bool FixedFrames() const { return !window_ || window_->IsOffscreen() || options_.autoplay; }
    /// The frames the run is held to: --frames, or the capture's cap.
    std::optional<uint64_t> FrameLimit() const {
        return in_.capturing && !options_.frames ? std::optional<uint64_t>(CAPTURE_MAX_FRAMES) : options_.frames;
    }
    /// Runs before each frame, and says whether the run is over (nothing more to see).
    bool BeforeFrame();
    engine::FrameOutcome HeadlessFrame();
    engine::FrameOutcome WindowFrame();
    void TakeShot() {
        shotTaken_ = true;
        screenshotWritten_ = renderer_->SaveScreenshot(options_.screenshotFile);
    }

    RunInputs in_;
    const LaunchOptions& options_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<QuitOnSignals> quitOnSignals_;
    std::unique_ptr<engine::World> world_;
    engine::Renderer* renderer_ = nullptr;
    bool windowLoop_ = false;
    std::unique_ptr<Autoplay> bot_;
    std::unique_ptr<RunReport> report_;
    CaptureWatch captureWatch_;
    std::unique_ptr<Soak> soak_;
    /// An input script may go on through the screens (collect, replay, the shop): it runs to --frames.
    /// A soak goes on until it has played its runs.
    bool playsOn_ = false;
    uint64_t frame_ = 0;
    std::chrono::steady_clock::time_point last_;
    bool shotTaken_ = false;
    bool screenshotWritten_ = true;
};

void GameRun::Start() {
    quitOnSignals_ = std::make_unique<QuitOnSignals>();
    world_ = std::make_unique<engine::World>();
    engine::World& world = *world_;
    engine::InputSystem& input = world.GetOrAddSubsystem<engine::InputSystem>();
    // Right after the input: a press on the screen UI is the UI's before any game code reads it.
    world.GetOrAddSubsystem<engine::UiEvents>();
    if (options_.autoplay) {
        bot_ = std::make_unique<Autoplay>(input);
        bot_->SetPlaysOn(options_.soak.has_value());
    } else if (in_.script)
        input.SetSource(std::move(in_.script));
    else if (window_ && !window_->IsOffscreen())
        input.SetSource(window_->CreateInputSource());
    if (in_.recordFile) input.SetRecorder(std::make_unique<engine::InputRecorder>(*in_.recordFile));
    // Headless runs keep the null backend, which records what would have sounded.
    if (!options_.headless) world.GetOrAddSubsystem<engine::AudioSystem>().OpenDevice();
    // Before anything reads the profile: the level host picks its template from it on start-up.
    if (options_.level) Profile::Instance()->Level(*options_.level);
    if (!options_.reportFile.empty()) {
        const Profile* profile = Profile::Instance();
        report_ = std::make_unique<RunReport>(world, profile ? profile->PlayLevel() : 1, options_.reportFile);
    }
    if (options_.soak) soak_ = std::make_unique<Soak>(*options_.soak, stdout);
    if (in_.setup) {
        in_.setup(world);
    } else if (in_.capturing) {
        CaptureSkin::SetPictureRoot(in_.captureFolder);
        Log::Info(std::string(PROGRAM_NAME) + ": capturing the skins into " + Quoted(in_.captureFolder));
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
        const std::string firstScene =
            options_.scene.empty() ? std::string(SceneName(SceneID::Gameplay)) : options_.scene;
        if (engine::Resources::Exists("Scenes/" + firstScene))
            engine::SceneManager::LoadScene(firstScene);
        else
            Log::Warning("no scene file 'Scenes/" + firstScene +
                         ".json' in the content folder; starting with no scene");
    }
    playsOn_ = !options_.inputFile.empty() || soak_;
    if (window_) {
        renderer_ = &world.GetOrAddSubsystem<engine::Renderer>();
        // The screen UI over the 3D frame, and the developer overlay over both.
        world.GetOrAddSubsystem<engine::UiRenderer>();
        world.GetOrAddSubsystem<engine::DebugGui>().AttachWindow(*window_);
        windowLoop_ = true;
    }
    last_ = std::chrono::steady_clock::now();
}

bool GameRun::BeforeFrame() {
    if (!bot_ && !report_ && !in_.capturing) return false;
    if (in_.capturing) captureWatch_.Check(*world_);
    if (soak_) soak_->Check();
    if (bot_) bot_->Steer(*world_);
    // Headless, the result screen is where the run ends: there is nobody to look at it.
    return report_ && report_->Written() && !playsOn_;
}

engine::FrameOutcome GameRun::Frame() { return window_ ? WindowFrame() : HeadlessFrame(); }

/// Fixed-length frames until --frames ran, a quit was requested or there is nothing more to see.
engine::FrameOutcome GameRun::HeadlessFrame() {
    const std::optional<uint64_t> limit = FrameLimit();
    if (limit && frame_ >= *limit) return engine::FrameOutcome::Over;
    if (engine::Application::IsQuitRequested()) return engine::FrameOutcome::Over;
    if (BeforeFrame()) return engine::FrameOutcome::Over;
    world_->Frame(HEADLESS_FRAME_SECONDS);
    engine::Prefs::Tick(engine::Time::UnscaledTime());
    ++frame_;
    return engine::FrameOutcome::Ran;
}

/// Events, the frame (real time in a window, fixed 1/60 s when FixedFrames), the screenshot of the
/// last frame before it is swapped away, then the swap. While the window is paused (unfocused or
/// minimised) no frames run. Its answer to BeforeFrame is ignored: a window stays until closed.
engine::FrameOutcome GameRun::WindowFrame() {
    using Clock = std::chrono::steady_clock;
    const std::optional<uint64_t> limit = FrameLimit();
    if (limit && frame_ >= *limit) return engine::FrameOutcome::Over;
    window_->PollEvents();
    if (engine::Application::IsQuitRequested()) return engine::FrameOutcome::Over;
    if (window_->IsPaused()) {
        // Time spent away is not game time.
        last_ = Clock::now();
        return engine::FrameOutcome::Idle;
    }
    const Clock::time_point start = Clock::now();
    // The first frame has no previous one to measure from: it counts as one at 60 fps.
    const double dt = FixedFrames() || frame_ == 0 ? HEADLESS_FRAME_SECONDS
                                                   : std::chrono::duration<double>(start - last_).count();
    last_ = start;
    BeforeFrame();
    world_->Frame(dt);
    engine::Prefs::Tick(engine::Time::UnscaledTime());
    ++frame_;
    const bool lastFrame = engine::Application::IsQuitRequested() || (limit && frame_ >= *limit);
    if (lastFrame && !options_.screenshotFile.empty()) TakeShot();
    window_->SwapBuffers();
    return lastFrame ? engine::FrameOutcome::Over : engine::FrameOutcome::Ran;
}

int GameRun::Finish() {
    engine::World& world = *world_;
    bool reportWritten = true;
    std::string captureError;
    std::string soakError;
    if (windowLoop_ && !options_.screenshotFile.empty() && !shotTaken_) {
        // The quit came between frames (closing the window, a signal): the last frame was swapped
        // away, so draw the unchanged world once more.
        renderer_->Render();
        TakeShot();
    }
    windowLoop_ = false;
    if (report_ && !report_->Finish()) reportWritten = false;
    if (in_.capturing) {
        if (!captureWatch_.Done())
            captureError =
                "the capture did not finish within " + std::to_string(engine::Time::FrameCount()) + " frames";
        else
            captureError = captureWatch_.Error();
        // A failure is the run's last line (below), once the log is closed.
        if (captureError.empty())
            Log::Info(std::string(PROGRAM_NAME) + ": wrote " + std::to_string(captureWatch_.Written()) +
                      " skin pictures into " + Quoted(in_.captureFolder));
        CaptureSkin::SetPictureRoot({});
    }
    if (soak_) {
        soakError = !soak_->Done() ? "stopped after " + std::to_string(soak_->RunsPlayed()) + " of " +
                                         std::to_string(*options_.soak) + " runs"
                                   : soak_->Error();
        if (soakError.empty())
            Log::Info(std::string(PROGRAM_NAME) + ": soak of " + std::to_string(soak_->RunsPlayed()) + " runs done, " +
                      std::to_string(soak_->RunsWon()) + " won");
        soak_.reset();
    }
    Log::Info(std::string(PROGRAM_NAME) + ": quitting after " + std::to_string(engine::Time::FrameCount()) +
              " frames");
    world.Quit();
    const bool saved = engine::Prefs::Save();
    // Every report so far, the quit hooks' included, is on disk before the run ends.
    engine::AnalyticsSink::CloseShared();
    bot_.reset();
    report_.reset();
    renderer_ = nullptr;
    // OnDisable and OnDestroy of everything left, and the renderer; then the window, whose context the
    // renderer's GL objects needed.
    world_.reset();
    window_.reset();
    quitOnSignals_.reset();

    bool recorded = true;
    if (in_.recordFile) {
        in_.recordFile->flush();
        recorded = static_cast<bool>(*in_.recordFile);
        if (!recorded) Log::Error("the input record " + Quoted(options_.recordFile) + " could not be written in full");
        in_.recordFile->close();
    }

    // Hand back the process-wide services as a later run (or test) expects to find them. What
    // OnDestroy hooks changed after the final save is not kept: saving on the way out belongs in
    // OnApplicationQuit.
    HandBackServices();
    if (!captureError.empty()) PrintError("--capture-skins: " + captureError);
    if (!soakError.empty()) PrintError("--soak: " + soakError);
    return saved && recorded && screenshotWritten_ && reportWritten && captureError.empty() && soakError.empty()
               ? EXIT_CODE_OK
               : EXIT_CODE_FAILED;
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
    // The window's pause events reach the run once it exists (the slot outlives this call in the browser).
    auto pauseTarget = std::make_shared<GameRun*>(nullptr);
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
        windowOptions.onPauseChanged = [pauseTarget](bool paused) {
            if (*pauseTarget) (*pauseTarget)->OnPauseChanged(paused);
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
    std::unique_ptr<std::ofstream> recordFile;
    if (!options.recordFile.empty()) {
        recordFile = std::make_unique<std::ofstream>(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!*recordFile) {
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
    if (recordFile) Log::Info(std::string(PROGRAM_NAME) + ": recording input to " + Quoted(options.recordFile));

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
    auto run = std::make_shared<GameRun>(
        RunInputs{options, capturing, captureFolder, std::move(script), std::move(recordFile), setup}, std::move(window));
    *pauseTarget = run.get();
    run->Start();
    auto exitCode = std::make_shared<int>(EXIT_CODE_FAILED);
    const engine::MainLoopOptions loopOptions{.paced = run->Paced()};
    engine::RunMainLoop([run] { return run->Frame(); },
                        [run, exitCode, pauseTarget] {
                            *exitCode = run->Finish();
                            *pauseTarget = nullptr;
                        },
                        loopOptions);
    return *exitCode;
}

}  // namespace app
