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
    for (size_t i = 0; i < fadeOut; ++i) samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
    return *this;
}

Sound& Sound::TrimTail(float threshold) {
    const float limit = threshold * Peak();
    size_t end = samples.size();
    while (end > 0 && std::fabs(samples[end - 1]) < limit) --end;
    samples.resize(end);
    return *this;
}

}  // namespace synth
