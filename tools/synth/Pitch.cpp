/*
 * Computes the frequency from the time alone, with no state between calls: the glide first, then
 * the vibrato as a factor on top.
 */
#include "synth/Pitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

double Pitch::At(double t) const {
    const double target = to > 0 ? to : from;
    double frequency = from;
    if (t >= glideAt) {
        const double progress = glide > 0 ? std::min((t - glideAt) / glide, 1.0) : 1.0;
        // Equal times give equal ratios: from 100 to 400 Hz, half way is 200, not 250.
        frequency = from * std::pow(target / from, progress);
    }
    if (vibratoDepth != 0 && t > vibratoAt) {
        const double wobble = vibratoDepth * std::sin(2 * std::numbers::pi * vibratoRate * (t - vibratoAt));
        frequency *= std::pow(2.0, wobble / 12);
    }
    return frequency;
}

double NoteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

}  // namespace synth
