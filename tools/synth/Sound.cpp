/*
 * Edits a buffer of samples in place, each editing step returning the same sound so that calls
 * chain. Order matters: Normalize and TrimTail measure the peak as it stands when they run, so a
 * later step can change the level again. Filtering steps make new filters per call, so no history
 * passes from one call to the next.
 */
#include "synth/Sound.h"

#include <algorithm>
#include <cmath>

#include "synth/Filter.h"

namespace synth {

size_t SamplesIn(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)); }

float Sound::Peak() const {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

Sound& Sound::Mix(const Sound& other, float gain, double at) {
    const size_t start = SamplesIn(at);
    if (start + other.samples.size() > samples.size()) samples.resize(start + other.samples.size(), 0.0f);
    for (size_t i = 0; i < other.samples.size(); ++i) samples[start + i] += gain * other.samples[i];
    return *this;
}

Sound& Sound::Gain(float gain) {
    for (float& s : samples) s *= gain;
    return *this;
}

Sound& Sound::Normalize(float peak) {
    const float current = Peak();
    return current > 0 ? Gain(peak / current) : *this;
}

Sound& Sound::Saturate(float drive) {
    // Divided by tanh(drive) so a full-scale sample stays full scale.
    const float scale = 1.0f / std::tanh(drive);
    for (float& s : samples) s = std::tanh(drive * s) * scale;
    return *this;
}

Sound& Sound::Echo(double delay, float feedback, int repeats) {
    // Mix changes and may grow this sound, so the echoes come from a copy; otherwise they would
    // echo each other. With feedback 0.3 the gains are 0.3, 0.09, 0.027.
    const Sound dry = *this;
    float gain = 1;
    for (int r = 1; r <= repeats; ++r) {
        gain *= feedback;
        Mix(dry, gain, delay * r);
    }
    return *this;
}

Sound& Sound::HighPass(double cutoff) {
    Filter filter(Filter::Kind::HighPass);
    for (float& s : samples) s = filter.Process(s, cutoff);
    return *this;
}

Sound& Sound::Fade(double in, double out) {
    const size_t n = samples.size();
    const size_t fadeIn = std::min(SamplesIn(in), n);
    const size_t fadeOut = std::min(SamplesIn(out), n);
    for (size_t i = 0; i < fadeIn; ++i) samples[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    // Counts back from the end, so the very last sample is multiplied by 0.
    for (size_t i = 0; i < fadeOut; ++i) samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
    return *this;
}

Sound& Sound::TrimTail(float threshold) {
    // A silent sound has limit 0 and keeps its full length, as no sample is below it.
    const float limit = threshold * Peak();
    size_t end = samples.size();
    while (end > 0 && std::fabs(samples[end - 1]) < limit) --end;
    samples.resize(end);
    return *this;
}

Sound& Sound::Wrap(double seconds) {
    const size_t length = SamplesIn(seconds);
    if (length == 0) {
        samples.clear();
        return *this;
    }
    samples.resize(std::max(samples.size(), length), 0.0f);
    // The modulo lets a tail longer than the loop wrap several times: with length 4, sample 9
    // lands on 1. Only samples before `length` are written, so the tail is read unchanged.
    for (size_t i = length; i < samples.size(); ++i) samples[i % length] += samples[i];
    samples.resize(length);
    return *this;
}

std::vector<float> Sound::Downsampled(int factor, bool looped) const {
    if (factor <= 1 || samples.empty()) return samples;
    // Two poles twice: about 24 dB per octave above 90 % of the new limit.
    const double cutoff = 0.45 * SAMPLE_RATE / factor;
    Filter first(Filter::Kind::LowPass), second(Filter::Kind::LowPass);
    auto filtered = [&](float x) { return second.Process(first.Process(x, cutoff), cutoff); };
    if (looped) {
        // A tenth of a second is many times the filters' memory at this cutoff.
        const size_t warm = std::min(samples.size(), SamplesIn(0.1));
        // The outputs are dropped; the call only fills the filters' history with the end of the
        // loop.
        for (size_t i = samples.size() - warm; i < samples.size(); ++i) filtered(samples[i]);
    }
    std::vector<float> out;
    out.reserve(samples.size() / static_cast<size_t>(factor) + 1);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float y = filtered(samples[i]);
        // The filters need every sample, though only one in `factor` is kept: 10 samples at factor
        // 4 leave 0, 4 and 8.
        if (i % static_cast<size_t>(factor) == 0) out.push_back(y);
    }
    return out;
}

}  // namespace synth
