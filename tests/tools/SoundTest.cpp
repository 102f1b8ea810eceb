// The whole-sound steps a loop depends on: folding tails over the seam and halving the rate.

#include "synth/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synth/Oscillator.h"

using synth::Sound;

namespace {

Sound Sine(double frequency, double seconds) {
    synth::Oscillator sine(synth::Wave::Sine);
    return Sound::Render(seconds, [&](double) { return sine.Next(frequency); });
}

/// Largest absolute sample from `from` on (past the filters' settling).
float PeakFrom(const std::vector<float>& samples, size_t from) {
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(SoundTest, WrapFoldsWhatRunsPastTheEndOntoTheStart) {
    Sound sound;
    sound.samples = {1, 2, 3, 4, 5, 6, 7};
    const double fourSamples = 4.0 / synth::SAMPLE_RATE;
    sound.Wrap(fourSamples);
    EXPECT_EQ(sound.samples, (std::vector<float>{1 + 5, 2 + 6, 3 + 7, 4}));

    // Shorter than the length asked for: padded with silence.
    Sound shorter;
    shorter.samples = {1, 2};
    shorter.Wrap(fourSamples);
    EXPECT_EQ(shorter.samples, (std::vector<float>{1, 2, 0, 0}));
}

TEST(SoundTest, DownsamplingKeepsWhatTheLowerRateCanHoldAndDropsTheRest) {
    struct Case {
        double frequency;
        float minPeak;
        float maxPeak;
    };
    // Half of 44.1 kHz holds up to 11 kHz: 1 kHz passes, 16 kHz would fold back to 6 kHz unfiltered.
    const Case cases[] = {{1000, 0.95f, 1.02f}, {16000, 0.0f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        const std::vector<float> half = Sine(c.frequency, 0.2).Downsampled(2, false);
        EXPECT_EQ(half.size(), synth::SamplesIn(0.2) / 2);
        const float peak = PeakFrom(half, half.size() / 4);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
    EXPECT_EQ(Sine(1000, 0.01).Downsampled(1, false), Sine(1000, 0.01).samples);
}

TEST(SoundTest, ALoopDownsampledStartsWhereItsEndLeavesOff) {
    // 100 whole cycles of 500 Hz: a seamless loop at the full rate.
    const Sound loop = Sine(500, 0.2);
    const std::vector<float> looped = loop.Downsampled(2, true);
    const std::vector<float> plain = loop.Downsampled(2, false);
    // Looped, the first sample is what the filters give after a pass, i.e. what a second pass
    // would start with; the plain one starts from a filter at rest, a step away from the end.
    const std::vector<float> twice = [&] {
        Sound doubled = loop;
        doubled.Mix(loop, 1, loop.Seconds());
        return doubled.Downsampled(2, false);
    }();
    const size_t secondPass = looped.size();
    for (size_t i : {size_t{0}, size_t{1}, size_t{7}}) EXPECT_NEAR(looped[i], twice[secondPass + i], 1e-4f) << i;
    float plainStep = 0;
    for (size_t i = 0; i < 8; ++i) plainStep = std::max(plainStep, std::fabs(plain[i] - twice[secondPass + i]));
    EXPECT_GT(plainStep, 0.01f);
}

}  // namespace
