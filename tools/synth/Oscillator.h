#pragma once
// A source of a periodic wave (or of noise) whose frequency may change every sample: pitch sweeps and
// vibrato stay smooth because the phase carries on where it was.

#include <cstdint>

#include "synth/Rng.h"

namespace synth {

enum class Wave {
    Sine,
    /// A pulse of width `duty`; 0.5 is a square, narrower is thinner and more nasal (chiptune leads).
    Square,
    /// Rising ramp: bright and buzzy, the raw material of brass.
    Saw,
    /// Soft and hollow, a flute-like body.
    Triangle,
    /// A new random value each cycle: white at the sample rate and above, darker and grainier below.
    Noise,
};

class Oscillator {
public:
    explicit Oscillator(Wave wave, uint32_t seed = 1) : wave_(wave), rng_(seed) {}

    /// Pulse width of Wave::Square, within 0.01–0.99.
    float duty = 0.5f;

    /// The next sample, within -1..1, at `frequency` Hz.
    float Next(double frequency);

private:
    Wave wave_;
    double phase_ = 0;
    Rng rng_;
    float held_ = 0;
};

}  // namespace synth
