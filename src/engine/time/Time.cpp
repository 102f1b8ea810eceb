/*
 * Advances the current world's clock: BeginFrame adds one frame's real and scaled time, and
 * BeginFixedStep moves a separate fixed clock.
 */
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

void Time::SetFixedDeltaTime(float seconds) { clock_->fixedDeltaTime = std::max(seconds, 0.0001f); }

void Time::Reset() { *clock_ = Clock{}; }

void Time::BeginFrame(double unscaledDelta) {
    Clock& c = *clock_;
    c.inFrame = true;
    unscaledDelta = std::max(unscaledDelta, 0.0);
    c.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    c.unscaledTime += unscaledDelta;
    // The cap comes before the scale: a 2 s stall at time scale 0.5 adds about 0.167 s to time but
    // 2 s to unscaledTime.
    double scaled = std::min(unscaledDelta, static_cast<double>(kMaximumDeltaTime)) * c.timeScale;
    c.deltaTime = static_cast<float>(scaled);
    c.time += scaled;
    // Exponential smoothing; the first frame seeds it.
    c.smoothDeltaTime = c.frameCount == 0 ? c.deltaTime : c.smoothDeltaTime + (c.deltaTime - c.smoothDeltaTime) * 0.2f;
}

void Time::BeginFixedStep() {
    Clock& c = *clock_;
    c.inFixedStep = true;
    c.fixedTime += c.fixedDeltaTime;
}

}  // namespace engine
