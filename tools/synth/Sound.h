#pragma once
// A mono sound being made: float samples at SAMPLE_RATE, nominally within -1..1, and the whole-buffer
// steps recipes finish with (mixing, echo, soft clipping, fades, normalising).

#include <cstddef>
#include <vector>

namespace synth {

/// Samples per second of everything the synthesiser makes (and of the WAV files it writes).
constexpr int SAMPLE_RATE = 44100;

/// Whole samples in `seconds` (rounded to the nearest).
size_t SamplesIn(double seconds);

class Sound {
public:
    Sound() = default;
    /// `seconds` of silence.
    explicit Sound(double seconds) : samples(SamplesIn(seconds), 0.0f) {}

    /// `seconds` of sound whose sample at time t (seconds from the start) is sample(t), called in order.
    template <class F> static Sound Render(double seconds, F&& sample);

    std::vector<float> samples;

    double Seconds() const { return static_cast<double>(samples.size()) / SAMPLE_RATE; }
    /// The largest absolute sample.
    float Peak() const;

    /// Adds `other` × gain starting `at` seconds in, growing this sound when `other` runs past its end.
    Sound& Mix(const Sound& other, float gain = 1, double at = 0);
    Sound& Gain(float gain);
    /// Scales so the largest absolute sample is `peak` (a silent sound stays silent).
    Sound& Normalize(float peak);
    /// Soft clipping (tanh): louder, rounder hits; `drive` > 1 pushes harder. Keeps -1..1.
    Sound& Saturate(float drive);
    /// Adds `repeats` echoes `delay` seconds apart, each `feedback` times the one before, growing the sound.
    Sound& Echo(double delay, float feedback, int repeats);
    /// Removes what lies below `cutoff` Hz (DC and rumble nobody hears but speakers move for).
    Sound& HighPass(double cutoff);
    /// Linear fade-in over the first `in` seconds and fade-out over the last `out` seconds, so the
    /// sound starts and ends at silence without a click.
    Sound& Fade(double in, double out);
    /// Drops the tail once every remaining sample is below `threshold` of the peak.
    Sound& TrimTail(float threshold);
    /// Keeps the first `seconds` and adds whatever runs past them onto the start, as it would sound
    /// when the sound repeats: note tails cross the seam of a loop instead of being cut.
    Sound& Wrap(double seconds);

    /// The samples at SAMPLE_RATE / `factor` (factor 1: a copy), low-passed first so nothing above the
    /// new rate's limit folds back. With `looped` the filter starts as if the sound had just played
    /// through once, so a loop stays seamless at the lower rate too.
    std::vector<float> Downsampled(int factor, bool looped) const;
};

template <class F>
Sound Sound::Render(double seconds, F&& sample) {
    Sound sound(seconds);
    for (size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = static_cast<float>(sample(static_cast<double>(i) / SAMPLE_RATE));
    return sound;
}

}  // namespace synth
