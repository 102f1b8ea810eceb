#pragma once
// Frame time as the game reads it. The world advances it once per frame; inside FixedUpdate,
// DeltaTime() is the fixed step.

#include <cstdint>

#include "engine/state/WorldLocal.h"

namespace engine {

class Time {
public:
    /// Game-time seconds of this frame (scaled, capped at MaximumDeltaTime).
    static float DeltaTime() {
        const Clock& c = *clock_;
        return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
    }
    /// Real seconds of this frame, unaffected by the time scale.
    static float UnscaledDeltaTime() { return clock_->unscaledDeltaTime; }
    /// DeltaTime smoothed over recent frames.
    static float SmoothDeltaTime() { return clock_->smoothDeltaTime; }
    /// Length of one fixed step, 0.02 s unless changed.
    static float FixedDeltaTime() { return clock_->fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    /// Game time since start (seconds); inside FixedUpdate, the fixed-step clock.
    static double GetTime() {
        const Clock& c = *clock_;
        return c.inFixedStep ? c.fixedTime : c.time;
    }
    static double UnscaledTime() { return clock_->unscaledTime; }
    static double FixedTime() { return clock_->fixedTime; }
    /// Multiplier of game time; 0 pauses game time (unscaled time goes on).
    static float TimeScale() { return clock_->timeScale; }
    static void SetTimeScale(float scale) { clock_->timeScale = scale < 0 ? 0 : scale; }
    /// A frame's game time never exceeds this, so a long stall does not fast-forward the game.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    /// Frames completed before this one (0 during the first frame).
    static uint64_t FrameCount() { return clock_->frameCount; }
    static bool InFixedStep() { return clock_->inFixedStep; }
    /// True between the start and the end of World::Frame.
    static bool InFrame() { return clock_->inFrame; }

    /// Back to the start values (the current world's clock).
    static void Reset();

private:
    friend class World;
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep() { clock_->inFixedStep = false; }
    static void EndFrame() {
        Clock& c = *clock_;
        ++c.frameCount;
        c.inFrame = false;
    }

    // Each world keeps its own clock: a world made inside another (a test's, a verifier's level)
    // leaves the outer one's time as it was.
    struct Clock {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float smoothDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        uint64_t frameCount = 0;
        bool inFixedStep = false;
        bool inFrame = false;
    };
    static inline WorldLocal<Clock> clock_;
};

}  // namespace engine
