#pragma once
// The desktop's "user-interface thread" of the Android bridge: a world module that runs the
// runnables JavaBridge::RunOnUiThread queued, at the end of the frame (phase 10, after rendering).
// JavaBridge installs it in a world on first use; tests may add it up front with GetOrAddSubsystem.

#include "engine/core/WorldSubsystem.h"

namespace engine {

class JavaUiThread final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::JavaUiThread; }
    /// Runs the queued runnables (JavaBridge::RunUiThreadQueue).
    void EndOfFrame() override;
};

}  // namespace engine
