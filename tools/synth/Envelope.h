#pragma once
// Loudness over a sound's life, 0–1: a straight attack to full, a hold, an exponential decay towards
// the sustain level, and from `releaseAt` on an exponential release towards silence. Times in seconds.

namespace synth {

struct Envelope {
    /// Rise from silence to full.
    double attack = 0.002;
    /// Time at full after the attack.
    double hold = 0;
    /// Time to fall 99 % of the way from full to `sustain`.
    double decay = 0.2;
    /// Level kept after the decay, 0–1.
    double sustain = 0;
    /// When the release starts, from the beginning of the sound; negative: never.
    double releaseAt = -1;
    /// Time the release takes to fall to 1 % of where it started.
    double release = 0.05;

    /// The level at `t` seconds from the beginning (0 before it).
    double At(double t) const;
};

}  // namespace synth
