#include "synth/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/Sound.h"

namespace synth {

namespace {

/// PolyBLEP: smooths a jump of the wave at phase 0 over one sample either side, which keeps
/// high-pitched square and saw waves from folding back as harsh aliasing.
double Blep(double phase, double step) {
    if (phase < step) {
        const double x = phase / step;
        return x + x - x * x - 1;
    }
    if (phase > 1 - step) {
        const double x = (phase - 1) / step;
        return x * x + x + x + 1;
    }
    return 0;
}

}  // namespace

float Oscillator::Next(double frequency) {
    const double step = std::clamp(frequency / SAMPLE_RATE, 0.0, 1.0);
    double value = 0;
    switch (wave_) {
        case Wave::Sine:
            value = std::sin(2 * std::numbers::pi * phase_);
            break;
        case Wave::Square: {
            const double width = std::clamp(static_cast<double>(duty), 0.01, 0.99);
            value = (phase_ < width ? 1.0 : -1.0) + Blep(phase_, step) - Blep(std::fmod(phase_ + 1 - width, 1.0), step);
            break;
        }
        case Wave::Saw:
            value = 2 * phase_ - 1 - Blep(phase_, step);
            break;
        case Wave::Triangle:
            value = 1 - 4 * std::fabs(phase_ - 0.5);
            break;
        case Wave::Noise:
            if (phase_ + step >= 1 || step >= 1) held_ = rng_.Signed();
            value = held_;
            break;
    }
    phase_ += step;
    if (phase_ >= 1) phase_ -= std::floor(phase_);
    return static_cast<float>(value);
}

}  // namespace synth
