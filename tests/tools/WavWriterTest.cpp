/*
 * Checks WAV encoding from raw bytes up to a full read by the engine. Encode's output is picked
 * apart at fixed header offsets with the small byte readers below, and ToPcm's scaling is tested
 * on its own. The round trip then uses ToPcm as its yardstick for what AudioClip reads back, so it
 * relies on those scaling cases holding.
 */
#include "synth/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/audio/AudioClip.h"
#include "synth/Sound.h"

using synth::WavWriter;

namespace {

// Joins four bytes, lowest first. The top one is widened before its shift because a byte promotes
// to signed int, which 128 or more shifted by 24 would overflow. Nothing checks bounds, so callers
// assert the size first.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
std::string TagAt(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(WavWriterTest, HeaderDescribes16BitMonoPcmAndEverySample) {
    const std::vector<float> samples = {0, 0.5f, -0.5f};

    const std::vector<uint8_t> wav = WavWriter::Encode(samples, 44100);

    ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
    EXPECT_EQ(TagAt(wav, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field: 50 bytes in all here, so 42.
    EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(TagAt(wav, 8), "WAVE");
    EXPECT_EQ(TagAt(wav, 12), "fmt ");
    EXPECT_EQ(U32At(wav, 16), 16u);
    EXPECT_EQ(U16At(wav, 20), 1);          // PCM
    EXPECT_EQ(U16At(wav, 22), 1);          // mono
    EXPECT_EQ(U32At(wav, 24), 44100u);     // sample rate
    EXPECT_EQ(U32At(wav, 28), 88200u);     // bytes per second
    EXPECT_EQ(U16At(wav, 32), 2);          // bytes per frame
    EXPECT_EQ(U16At(wav, 34), 16);         // bits per sample
    EXPECT_EQ(TagAt(wav, 36), "data");
    EXPECT_EQ(U32At(wav, 40), 2 * samples.size());
    EXPECT_EQ(static_cast<int16_t>(U16At(wav, 44)), 0);
    // 0.5 * 32767 is 16383.5, a tie that must round away from zero, on the negative side too.
    EXPECT_EQ(static_cast<int16_t>(U16At(wav, 46)), 16384);
    EXPECT_EQ(static_cast<int16_t>(U16At(wav, 48)), -16384);
}

TEST(WavWriterTest, EmptySoundIsAHeaderWithNoData) {
    const std::vector<uint8_t> wav = WavWriter::Encode({}, 22050);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(U32At(wav, 4), 36u);
    EXPECT_EQ(U32At(wav, 24), 22050u);
    EXPECT_EQ(U32At(wav, 40), 0u);
}

TEST(WavWriterTest, SamplesAreScaledRoundedAndClipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Full scale is 32767 both ways, so -1 never gives -32768. 0.25 gives 8191.75, rounded to
    // 8192; NaN must become silence.
    const std::pair<float, int16_t> cases[] = {
        {0, 0},           {1, 32767},      {-1, -32767},     {1.5f, 32767}, {-7, -32767},
        {0.25f, 8192},    {-0.25f, -8192}, {1e-5f, 0},       {nan, 0},
        {std::numeric_limits<float>::infinity(), 32767},
    };
    for (auto [sample, expected] : cases) EXPECT_EQ(WavWriter::ToPcm(sample), expected) << sample;
}

TEST(WavWriterTest, TheEngineReadsWhatItWritesSampleForSample) {
    std::vector<float> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    std::string error;

    auto clip = engine::AudioClip::FromWav("Sounds/sine", WavWriter::Encode(samples, synth::SAMPLE_RATE), error);

    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->GetFrequency(), synth::SAMPLE_RATE);
    EXPECT_EQ(clip->GetChannels(), 1);
    ASSERT_EQ(clip->GetSampleCount(), samples.size());
    // Compared as 16-bit values, since the original floats don't survive the rounding.
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(clip->GetData()[i], WavWriter::ToPcm(samples[i])) << i;
}

TEST(WavWriterTest, AnUnwritablePathIsAnErrorNamingIt) {
    // The parent folder must not exist, as its absence is what makes the write fail.
    const auto path = std::filesystem::temp_directory_path() / "formula-runner-no-such-folder" / "x.wav";
    std::string error;
    EXPECT_FALSE(WavWriter::Write(path, {0.1f}, 44100, error));
    EXPECT_EQ(error, path.string() + ": cannot be written");
}

}  // namespace
