#pragma once
// --input and --record: the pointer comes from a script read before the run, and/or every frame's
// input is written to a file as the run goes, flushed once the world is gone.

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/RunMode.h"

namespace engine {
class ScriptedInputSource;
}

namespace app {

class ReplayMode final : public RunMode {
public:
    /// Either may be null; `recordPath` names the record file in log lines.
    ReplayMode(std::unique_ptr<engine::ScriptedInputSource> script, std::unique_ptr<std::ofstream> recordFile,
               std::filesystem::path recordPath);
    ~ReplayMode() override;

    void Start(engine::World& world, engine::InputSystem& input) override;
    /// The record is complete on disk; false, with an error line, when it could not be written in full.
    bool AfterWorld() override;

private:
    std::unique_ptr<engine::ScriptedInputSource> script_;
    std::unique_ptr<std::ofstream> recordFile_;
    std::filesystem::path recordPath_;
};

}  // namespace app
