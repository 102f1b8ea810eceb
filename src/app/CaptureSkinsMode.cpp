/*
 * Runs one capture scene to its end and turns the outcome into a success line or a failure text.
 * LoadFirstScenes sets the picture root and loads the scene, BeforeFrame polls the scene's
 * capture, and Stop records the result and asks the application to quit. Finish then settles the
 * outcome in error_, where empty means success, and FailureLine reads it, so it has to come after
 * Finish.
 */
#include "app/CaptureSkinsMode.h"

#include <utility>

#include "app/RunSetup.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "app/CaptureSkin.h"

namespace app {

using engine::Log;

CaptureSkinsMode::CaptureSkinsMode(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool CaptureSkinsMode::LoadFirstScenes() {
    CaptureSkin::SetPictureRoot(folder_);
    Log::Info(std::string(PROGRAM_NAME) + ": capturing the skins into " + Quoted(folder_));
    if (engine::Resources::Exists(std::string("Scenes/") + CAPTURE_SCENE))
        engine::SceneManager::LoadScene(CAPTURE_SCENE);
    else
        Log::Error(std::string("no scene file 'Scenes/") + CAPTURE_SCENE +
                   ".json' in the content folder; nothing to capture the skins with");
    // True even without the scene: BeforeFrame then finds no capture and stops the run on its 31st
    // call.
    return true;
}

bool CaptureSkinsMode::BeforeFrame(engine::World& world) {
    // Keeps a later call from replacing the first recorded outcome.
    if (done_) return false;
    ++frames_;
    CaptureSkin* capture = capture_.Get();
    if (!capture) capture = world.FindObjectOfType<CaptureSkin>(true);
    if (!capture) {
        // frames_ counts every call, so a capture that disappears after the limit ends the run at
        // once.
        if (frames_ > CAPTURE_START_FRAMES)
            Stop(std::string("the scene '") + CAPTURE_SCENE + "' has no CaptureSkin to capture the skins with");
        return false;
    }
    capture_ = capture;
    if (!capture->Finished()) return false;
    if (!capture->Succeeded())
        Stop("the capture stopped with " + std::to_string(capture->WrittenCount()) + " of " +
             std::to_string(capture->SkinCount()) + " skin pictures written (see the errors above)");
    else
        Stop({});
    written_ = capture->WrittenCount();
    return false;
}

bool CaptureSkinsMode::Finish() {
    // The run ended by some other way than Stop, so no error has been recorded yet.
    if (!done_)
        error_ = "the capture did not finish within " + std::to_string(engine::Time::FrameCount()) + " frames";
    // A failure is the run's last line (FailureLine), once the log is closed.
    if (error_.empty())
        Log::Info(std::string(PROGRAM_NAME) + ": wrote " + std::to_string(written_) + " skin pictures into " +
                  Quoted(folder_));
    // Later captures go back to the application's data folder.
    CaptureSkin::SetPictureRoot({});
    return error_.empty();
}

std::string CaptureSkinsMode::FailureLine() const { return error_.empty() ? std::string() : "--capture-skins: " + error_; }

void CaptureSkinsMode::Stop(std::string error) {
    done_ = true;
    error_ = std::move(error);
    engine::Application::Quit();
}

}  // namespace app
