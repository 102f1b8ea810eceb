/*
 * Connects a prepared input script and an open record file to a run. Start hands them to the input
 * system, and AfterWorld settles the file once the world is gone.
 */
#include "app/ReplayMode.h"

#include <utility>

#include "app/RunSetup.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/log/Log.h"

namespace app {

ReplayMode::ReplayMode(std::unique_ptr<engine::ScriptedInputSource> script, std::unique_ptr<std::ofstream> recordFile,
                       std::filesystem::path recordPath)
    : script_(std::move(script)), recordFile_(std::move(recordFile)), recordPath_(std::move(recordPath)) {}

// Defined here, where ScriptedInputSource is a complete type, as unique_ptr needs to delete it.
ReplayMode::~ReplayMode() = default;

void ReplayMode::Start(engine::World&, engine::InputSystem& input) {
    if (script_) input.SetSource(std::move(script_));
    // The recorder only gets a reference; the stream stays owned here and must outlive it.
    if (recordFile_) input.SetRecorder(std::make_unique<engine::InputRecorder>(*recordFile_));
}

bool ReplayMode::AfterWorld() {
    if (!recordFile_) return true;
    // The recorder went with the world's input: nothing writes to the file any more.
    recordFile_->flush();
    // Stream error bits persist, so a write that failed in an earlier frame shows here too.
    const bool recorded = static_cast<bool>(*recordFile_);
    if (!recorded) engine::Log::Error("the input record " + Quoted(recordPath_) + " could not be written in full");
    recordFile_->close();
    return recorded;
}

}  // namespace app
