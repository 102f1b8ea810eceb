#pragma once
// A two-pole filter (the audio-EQ-cookbook biquads) whose cutoff may change every sample, for sweeps.

namespace synth {

class Filter {
public:
    enum class Kind {
        /// Passes what lies below the cutoff.
        LowPass,
        /// Passes what lies above the cutoff.
        HighPass,
        /// Passes a band around the cutoff, narrower as q grows.
        BandPass,
    };

    /// `q` 0.707 is the flattest pass band; higher values ring at the cutoff.
    explicit Filter(Kind kind, double q = 0.7071);

    /// Filters the next sample at `cutoff` Hz (kept within 10 Hz and just under half the sample rate).
    float Process(float input, double cutoff);

private:
    void Tune(double cutoff);

    Kind kind_;
    double q_;
    double cutoff_ = -1;
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace synth
