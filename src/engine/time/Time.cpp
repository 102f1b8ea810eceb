/*
 * Advances the clocks: BeginFrame moves real and game time together, while BeginFixedStep moves a
 * separate fixed clock that DeltaTime and GetTime report until EndFixedStep.
 */
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

void Time::SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = std::max(seconds, 0.0001f); }

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = smoothDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1;
    time_ = unscaledTime_ = fixedTime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
    inFrame_ = false;
}

void Time::BeginFrame(double unscaledDelta) {
    inFrame_ = true;
    unscaledDelta = std::max(unscaledDelta, 0.0);
    unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
    unscaledTime_ += unscaledDelta;
    // The cap comes before the scale: a 2 s stall at scale 0.5 adds 1/6 s of game time but 2 s of
    // unscaled time.
    double scaled = std::min(unscaledDelta, static_cast<double>(kMaximumDeltaTime)) * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    // Exponential smoothing; the first frame seeds it.
    smoothDeltaTime_ = frameCount_ == 0 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;
}

void Time::BeginFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += fixedDeltaTime_;
}

}  // namespace engine
