#pragma once
// The world's rumble: a pad's motors (SDL game controller rumble, else an SDL haptic device's simple
// rumble) on the desktop, navigator.vibrate in the browser. Where no device offers one (CI, a desktop
// without a pad, a browser without the API) a rumble does nothing and says nothing: feedback is a
// nicety, never a failure. Tests put a fake backend in to see what was asked for.
//
//   world.GetOrAddSubsystem<engine::Haptics>().Rumble(0.6f, 40);

#include <memory>

#include "engine/core/WorldSubsystem.h"

namespace engine {

/// Where a rumble goes.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    /// Rumbles at `strength` (0–1, already clamped) for `milliseconds` (> 0); false when no device took it.
    virtual bool Rumble(float strength, int milliseconds) = 0;
};

/// The platform's own backend: SDL pads and haptic devices, or the browser's vibrate. Opens nothing
/// until its first rumble, so a run that never rumbles never touches the input devices.
std::unique_ptr<HapticsBackend> MakePlatformHapticsBackend();

class Haptics final : public WorldSubsystem {
public:
    /// Longest rumble asked of a backend, in milliseconds: a stuck motor stops on its own.
    static constexpr int MAX_MILLISECONDS = 2000;

    SubsystemOrder Order() const override { return SubsystemOrder::Haptics; }

    /// Strength is clamped to 0–1 and the time to 1–MAX_MILLISECONDS; a strength of 0 (or below, or
    /// not a number) rumbles nothing. The first call makes the platform backend unless one was set;
    /// a headless run gets none (a level check played headless must not shake a pad on the desk).
    void Rumble(float strength, int milliseconds);
    /// Replaces the backend (tests: a fake); null silences the world.
    void SetBackend(std::unique_ptr<HapticsBackend> backend);
    /// Rumbles asked for with a strength above 0, whether or not a device took them.
    int RumbleCount() const { return rumbleCount_; }
    /// Whether rumbles go anywhere: a backend was set, or made by a rumble outside a headless run.
    bool HasBackend() const { return backend_ != nullptr; }

private:
    std::unique_ptr<HapticsBackend> backend_;
    bool backendChosen_ = false;
    int rumbleCount_ = 0;
};

}  // namespace engine
