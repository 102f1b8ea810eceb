#pragma once
// Frame time as the game reads it. The world advances it once per frame; inside FixedUpdate,
// DeltaTime() is the fixed step.

#include <cstdint>

namespace engine {

class Time {
public:
    /// Game-time seconds of this frame (scaled, capped at MaximumDeltaTime).
    static float DeltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Real seconds of this frame, unaffected by the time scale.
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    /// DeltaTime smoothed over recent frames.
    static float SmoothDeltaTime() { return smoothDeltaTime_; }
    /// Length of one fixed step, 0.02 s unless changed.
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float seconds);
    /// Game time since start (seconds); inside FixedUpdate, the fixed-step clock.
    static double GetTime() { return inFixedStep_ ? fixedTime_ : time_; }
    static double UnscaledTime() { return unscaledTime_; }
    static double FixedTime() { return fixedTime_; }
    /// Multiplier of game time; 0 pauses game time (unscaled time goes on).
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    /// A frame's game time never exceeds this, so a long stall does not fast-forward the game.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    /// Frames completed before this one (0 during the first frame).
    static uint64_t FrameCount() { return frameCount_; }
    static bool InFixedStep() { return inFixedStep_; }
    /// True between the start and the end of World::Frame.
    static bool InFrame() { return inFrame_; }

    /// Back to the start-of-process values (tests, a new world).
    static void Reset();

private:
    friend class World;
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep() { inFixedStep_ = false; }
    static void EndFrame() {
        ++frameCount_;
        inFrame_ = false;
    }

    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float smoothDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float timeScale_ = 1;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline uint64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline bool inFrame_ = false;
};

}  // namespace engine
