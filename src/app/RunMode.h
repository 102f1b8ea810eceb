#pragma once
// What a run is asked to do beside being played (replay or record the input, let the bot play and
// report, soak, film the skins): one mode each, which the run (GameRun) calls at fixed points of its
// life. A mode that has nothing to do at a point leaves that hook alone.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class InputSystem;
class World;
}  // namespace engine

namespace app {

class RunMode {
public:
    virtual ~RunMode() = default;

    /// The world and its input exist, --level is in the profile; no scene is loaded yet.
    virtual void Start(engine::World& /*world*/, engine::InputSystem& /*input*/) {}
    /// In place of the game's first scenes: true when this mode loaded its own.
    virtual bool LoadFirstScenes() { return false; }
    /// Frames the run may take at most when --frames gives none; empty: no cap.
    virtual std::optional<uint64_t> FrameCap() const { return {}; }
    /// Before each frame: true when there is nothing more to see (a headless run ends there).
    virtual bool BeforeFrame(engine::World& /*world*/) { return false; }
    /// The last frame ran and the world still stands, before the quit hooks: false when this mode's
    /// part of the run failed.
    virtual bool Finish() { return true; }
    /// After the quit hooks and the final save, just before the world goes: let go of what lives in it.
    virtual void Release() {}
    /// The world and the window are gone, the log is still open: false when this mode's part failed.
    virtual bool AfterWorld() { return true; }
    /// Why this mode failed, as the run's last line on stderr once everything is handed back; empty
    /// when it did not fail or has said so in the log.
    virtual std::string FailureLine() const { return {}; }
};

}  // namespace app
