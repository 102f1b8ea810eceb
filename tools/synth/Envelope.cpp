#include "synth/Envelope.h"

#include <cmath>

namespace synth {

namespace {
/// exp(-FALL) is 1 %: the factor that makes "decay" and "release" the time to 99 % of the way.
constexpr double FALL = 4.605170185988091;
}  // namespace

double Envelope::At(double t) const {
    if (t < 0) return 0;
    double level;
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + hold) {
        level = 1;
    } else {
        const double since = t - attack - hold;
        level = sustain + (1 - sustain) * (decay > 0 ? std::exp(-FALL * since / decay) : 0.0);
    }
    if (releaseAt >= 0 && t > releaseAt) level *= release > 0 ? std::exp(-FALL * (t - releaseAt) / release) : 0.0;
    return level;
}

}  // namespace synth
