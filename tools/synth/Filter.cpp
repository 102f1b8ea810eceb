/*
 * Runs a second-order recursive filter one sample at a time. The last two inputs and outputs are
 * kept between calls and feed the next result. Coefficients are worked out again only when the
 * clamped cutoff changes, and that history survives the change, so a sweep carries on from the
 * running signal.
 */
#include "synth/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/Sound.h"

namespace synth {

Filter::Filter(Kind kind, double q) : kind_(kind), q_(std::max(q, 0.1)) {}

void Filter::Tune(double cutoff) {
    cutoff_ = cutoff;
    const double w = 2 * std::numbers::pi * cutoff / SAMPLE_RATE;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2 * q_);
    const double a0 = 1 + alpha;
    switch (kind_) {
        case Kind::LowPass:
            b0_ = (1 - cosw) / 2;
            b1_ = 1 - cosw;
            b2_ = (1 - cosw) / 2;
            break;
        case Kind::HighPass:
            b0_ = (1 + cosw) / 2;
            b1_ = -(1 + cosw);
            b2_ = (1 + cosw) / 2;
            break;
        case Kind::BandPass:
            // Peak gain 1 at the centre, so sweeping q does not change the loudness there.
            b0_ = alpha;
            b1_ = 0;
            b2_ = -alpha;
            break;
    }
    // Dividing by a0 here spares Process a division per sample; a1_ and a2_ are set already
    // divided.
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2 * cosw / a0;
    a2_ = (1 - alpha) / a0;
}

float Filter::Process(float input, double cutoff) {
    cutoff = std::clamp(cutoff, 10.0, 0.45 * SAMPLE_RATE);
    // cutoff_ starts at -1, below the clamped range, so the first sample always sets the
    // coefficients.
    if (cutoff != cutoff_) Tune(cutoff);
    const double y = b0_ * input + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = input;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

}  // namespace synth
