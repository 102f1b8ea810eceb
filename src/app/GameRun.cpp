#include "app/GameRun.h"

#include <string>
#include <utility>

#include "app/AutoplayMode.h"
#include "app/CaptureSkinsMode.h"
#include "app/ReplayMode.h"
#include "app/SoakMode.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiRenderer.h"
#include "frame/SceneID.h"
#include "playerdata/Profile.h"

namespace app {

using engine::Log;

namespace {

/// Headless and offscreen frames are always exactly this long, so a run is the same on every machine.
constexpr double HEADLESS_FRAME_SECONDS = 1.0 / 60.0;
/// The scene loaded before the gameplay scene at start-up: what the game starts once per run.
constexpr const char* STARTUP_SCENE = "Startup";

}  // namespace

GameRun::GameRun(RunInputs inputs) : in_(std::move(inputs)), options_(in_.options) {
    // The order of their hooks: the input first, so the bot and the checks see the frame it drives.
    if (in_.script || in_.recordFile)
        modes_.push_back(std::make_unique<ReplayMode>(std::move(in_.script), std::move(in_.recordFile), options_.recordFile));
    if (options_.autoplay || !options_.reportFile.empty()) {
        // An input script may go on through the screens (collect, replay, the shop): it runs to
        // --frames. A soak goes on until it has played its runs.
        const bool playsOn = !options_.inputFile.empty() || options_.soak.has_value();
        modes_.push_back(std::make_unique<AutoplayMode>(options_.autoplay, playsOn, options_.reportFile));
    }
    if (!in_.captureFolder.empty()) modes_.push_back(std::make_unique<CaptureSkinsMode>(in_.captureFolder));
    if (options_.soak) modes_.push_back(std::make_unique<SoakMode>(*options_.soak));
}

GameRun::~GameRun() = default;

void GameRun::OnPauseChanged(bool paused) {
    if (world_ && windowLoop_) SetApplicationPaused(*world_, paused);
}

bool GameRun::Paced() const { return in_.window && !in_.window->IsOffscreen(); }

bool GameRun::FixedFrames() const { return !in_.window || in_.window->IsOffscreen() || options_.autoplay; }

std::optional<uint64_t> GameRun::FrameLimit() const {
    if (options_.frames) return options_.frames;
    for (const auto& mode : modes_)
        if (std::optional<uint64_t> cap = mode->FrameCap()) return cap;
    return {};
}

void GameRun::Start() {
    quitOnSignals_ = std::make_unique<QuitOnSignals>();
    world_ = std::make_unique<engine::World>();
    engine::World& world = *world_;
    engine::InputSystem& input = world.GetOrAddSubsystem<engine::InputSystem>();
    world.GetOrAddSubsystem<engine::UiEvents>();
    // The bot and a script bring their own pointer; otherwise a window someone looks at gives it.
    if (!options_.autoplay && options_.inputFile.empty() && in_.window && !in_.window->IsOffscreen())
        input.SetSource(in_.window->CreateInputSource());
    // Headless runs keep the null backend, which records what would have sounded.
    if (!options_.headless) world.GetOrAddSubsystem<engine::AudioSystem>().OpenDevice();
    // Before anything reads the profile: the level host picks its template from it on start-up.
    if (options_.level) Profile::Instance()->Level(*options_.level);
    for (const auto& mode : modes_) mode->Start(world, input);

    bool loaded = false;
    if (in_.setup) {
        in_.setup(world);
        loaded = true;
    }
    for (size_t i = 0; i < modes_.size() && !loaded; ++i) loaded = modes_[i]->LoadFirstScenes();
    if (!loaded) LoadGameScenes();

    if (in_.window) {
        renderer_ = &world.GetOrAddSubsystem<engine::Renderer>();
        // The screen UI over the 3D frame, and the developer overlay over both.
        world.GetOrAddSubsystem<engine::UiRenderer>();
        world.GetOrAddSubsystem<engine::DebugGui>().AttachWindow(*in_.window);
        windowLoop_ = true;
    }
    last_ = std::chrono::steady_clock::now();
}

void GameRun::LoadGameScenes() {
    // The start-up scene's components keep themselves across loads (GameManager starts analytics);
    // the gameplay scene then takes its place, and its level host opens the rest.
    if (engine::Resources::Exists(std::string("Scenes/") + STARTUP_SCENE)) engine::SceneManager::LoadScene(STARTUP_SCENE);
    // --scene starts with another scene in the gameplay scene's place (a screen to look at).
    const std::string firstScene = options_.scene.empty() ? std::string(SceneName(SceneID::Gameplay)) : options_.scene;
    if (engine::Resources::Exists("Scenes/" + firstScene))
        engine::SceneManager::LoadScene(firstScene);
    else
        Log::Warning("no scene file 'Scenes/" + firstScene + ".json' in the content folder; starting with no scene");
}

bool GameRun::BeforeFrame() {
    bool over = false;
    // Every mode has its turn, whichever says the run is over.
    for (const auto& mode : modes_) over = mode->BeforeFrame(*world_) || over;
    FocusTweens();
    return over;
}

void GameRun::FocusTweens() {
    // An object's pivot may lie beyond the far plane while its mesh reaches inside it.
    constexpr float kReach = 25;
    engine::TweenManager* tweens = world_->FindSubsystem<engine::TweenManager>();
    if (!tweens) return;
    engine::Camera* camera = focusCamera_.Get();
    if (!camera || !camera->IsActiveAndEnabled()) {
        camera = engine::Camera::Main();
        focusCamera_ = camera;
    }
    // The character plays in the camera's view, so what it touches lies inside too.
    if (camera) tweens->SetFocus(camera->GetViewPosition(), camera->farClipPlane + kReach);
    else tweens->ClearFocus();
}

engine::FrameOutcome GameRun::Frame() { return in_.window ? WindowFrame() : HeadlessFrame(); }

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
    in_.window->PollEvents();
    if (engine::Application::IsQuitRequested()) return engine::FrameOutcome::Over;
    if (in_.window->IsPaused()) {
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
    in_.window->SwapBuffers();
    return lastFrame ? engine::FrameOutcome::Over : engine::FrameOutcome::Ran;
}

void GameRun::TakeShot() {
    shotTaken_ = true;
    screenshotWritten_ = renderer_->SaveScreenshot(options_.screenshotFile);
}

int GameRun::Finish() {
    engine::World& world = *world_;
    if (windowLoop_ && !options_.screenshotFile.empty() && !shotTaken_) {
        // The quit came between frames (closing the window, a signal): the last frame was swapped
        // away, so draw the unchanged world once more.
        renderer_->Render();
        TakeShot();
    }
    windowLoop_ = false;
    bool modesDone = true;
    for (const auto& mode : modes_) modesDone = mode->Finish() && modesDone;
    Log::Info(std::string(PROGRAM_NAME) + ": quitting after " + std::to_string(engine::Time::FrameCount()) +
              " frames");
    world.Quit();
    const bool saved = engine::Prefs::Save();
    // Every report so far, the quit hooks' included, is on disk before the run ends.
    engine::AnalyticsSink::CloseShared();
    for (const auto& mode : modes_) mode->Release();
    renderer_ = nullptr;
    // OnDisable and OnDestroy of everything left, and the renderer; then the window, whose context the
    // renderer's GL objects needed.
    world_.reset();
    in_.window.reset();
    quitOnSignals_.reset();
    for (const auto& mode : modes_) modesDone = mode->AfterWorld() && modesDone;

    for (const auto& mode : modes_)
        if (std::string line = mode->FailureLine(); !line.empty()) PrintError(line);
    return saved && screenshotWritten_ && modesDone ? EXIT_CODE_OK : EXIT_CODE_FAILED;
}

}  // namespace app
