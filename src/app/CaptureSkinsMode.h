#pragma once
// --capture-skins DIR: instead of the game's scenes, the "CaptureSkin" scene films every skin of the
// catalogue into DIR/Skins/Preview/<id>.png (CaptureSkin), and the run stops once it is done. The
// capture that did not finish, or wrote fewer pictures than there are skins, fails the run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/RunMode.h"
#include "engine/core/Handle.h"

class CaptureSkin;

namespace app {

class CaptureSkinsMode final : public RunMode {
public:
    /// The scene the capture runs.
    static constexpr const char* CAPTURE_SCENE = "CaptureSkin";
    /// Frames a capture may take at most without --frames: a skin takes two, so this only stops a
    /// capture that can never finish.
    static constexpr uint64_t CAPTURE_MAX_FRAMES = 3600;
    /// Frames after which a capture scene that still shows no CaptureSkin is taken to have none.
    static constexpr uint64_t CAPTURE_START_FRAMES = 30;

    /// Films into `folder` (absolute, made already).
    explicit CaptureSkinsMode(std::filesystem::path folder);

    bool LoadFirstScenes() override;
    std::optional<uint64_t> FrameCap() const override { return CAPTURE_MAX_FRAMES; }
    /// Finds the scene's CaptureSkin and asks the run to stop once it is done.
    bool BeforeFrame(engine::World& world) override;
    /// Says how it went: a line with the pictures written, or the failure kept for FailureLine.
    bool Finish() override;
    std::string FailureLine() const override;

private:
    void Stop(std::string error);

    std::filesystem::path folder_;
    engine::Handle<CaptureSkin> capture_;
    uint64_t frames_ = 0;
    bool done_ = false;
    int written_ = 0;
    std::string error_;
};

}  // namespace app
