// The music converted as it plays against the clip converted whole, the way it was before: the same
// samples, a loop without a seam, the volume applied as a channel's is.

#include "engine/audio/SdlMusicStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

/// The device the backend opens: 44.1 kHz stereo, 16-bit.
constexpr int DEVICE_FREQUENCY = 44100;
constexpr int DEVICE_CHANNELS = 2;
/// A mixing buffer of 1024 stereo frames, as the backend asks for.
constexpr int BUFFER_BYTES = 1024 * DEVICE_CHANNELS * 2;

std::shared_ptr<const AudioClip> MakeClip(int frequency, int channels, size_t frames) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>((i * 2654435761u) % 20001) - 10000);
    return std::make_shared<const AudioClip>("Music/test", frequency, channels, std::move(samples));
}

/// What the mixer's hook is given over `buffers` mixing buffers, starting from silence.
std::vector<int16_t> Stream(SdlMusicStream& music, int buffers) {
    std::vector<int16_t> out(static_cast<size_t>(buffers) * BUFFER_BYTES / 2, 0);
    for (int b = 0; b < buffers; ++b)
        SdlMusicStream::Feed(&music, reinterpret_cast<Uint8*>(out.data()) + static_cast<size_t>(b) * BUFFER_BYTES,
                             BUFFER_BYTES);
    return out;
}

/// The whole clip in the device's format in one conversion, as the backend made it before it streamed.
std::vector<int16_t> ConvertWhole(const AudioClip& clip) {
    SDL_AudioCVT cvt;
    EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.GetChannels()), clip.GetFrequency(),
                                AUDIO_S16SYS, DEVICE_CHANNELS, DEVICE_FREQUENCY),
              0);
    const size_t bytes = clip.GetData().size() * 2;
    std::vector<Uint8> buffer(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), clip.GetData().data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed) {
        EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
    }
    const size_t converted = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
    std::vector<int16_t> samples(converted / 2);
    std::memcpy(samples.data(), buffer.data(), converted);
    return samples;
}

/// The largest difference between the two over the first `count` samples.
int WorstStep(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count) {
    int worst = 0;
    for (size_t i = 0; i < count; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

/// The whole conversion pads the clip's end with silence for its resampler in its own way: the last
/// 2048 samples (23 ms) may differ, nothing before them.
size_t BeforeTheTail(const std::vector<int16_t>& whole) { return whole.size() - std::min<size_t>(whole.size(), 2048); }

TEST(SdlMusicStreamTest, PlayedOnceItGivesTheWholeConversionsSamplesThenSilenceAndEnds) {
    struct Case {
        int frequency, channels;
    };
    // Resampled and widened to stereo (the shipped loop's kind), and already in the device's format.
    for (const Case& c : {Case{22050, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.channels) + " channels");
        const std::shared_ptr<const AudioClip> clip = MakeClip(c.frequency, c.channels, 10'000);
        const std::vector<int16_t> whole = ConvertWhole(*clip);
        SdlMusicStream music(clip, false, SDL_MIX_MAXVOLUME, AUDIO_S16SYS, DEVICE_CHANNELS, DEVICE_FREQUENCY);
        ASSERT_TRUE(music.IsValid()) << music.Error();

        const std::vector<int16_t> streamed = Stream(music, static_cast<int>(whole.size() * 2 / BUFFER_BYTES) + 4);

        EXPECT_TRUE(music.Ended());
        EXPECT_LE(WorstStep(streamed, whole, BeforeTheTail(whole)), 1);
        EXPECT_TRUE(std::all_of(streamed.begin() + static_cast<std::ptrdiff_t>(whole.size()) + 64, streamed.end(),
                                [](int16_t s) { return s == 0; }));
    }
}

TEST(SdlMusicStreamTest, ALoopStartsAgainWithoutASeamAndNeverEnds) {
    // In the device's format the stream is the clip itself, so the loop must be the clip repeated to
    // the sample; an odd length makes the seam fall inside a mixing buffer.
    const std::shared_ptr<const AudioClip> clip = MakeClip(DEVICE_FREQUENCY, DEVICE_CHANNELS, 3'001);
    SdlMusicStream music(clip, true, SDL_MIX_MAXVOLUME, AUDIO_S16SYS, DEVICE_CHANNELS, DEVICE_FREQUENCY);

    const std::vector<int16_t> streamed = Stream(music, 20);

    const std::vector<int16_t>& samples = clip->GetData();
    size_t wrong = 0;
    for (size_t i = 0; i < streamed.size(); ++i) wrong += streamed[i] != samples[i % samples.size()];
    EXPECT_EQ(wrong, 0u);
    EXPECT_FALSE(music.Ended());
}

TEST(SdlMusicStreamTest, TheVolumeScalesAndTheMusicAddsToWhatIsAlreadyMixed) {
    const std::shared_ptr<const AudioClip> clip = MakeClip(DEVICE_FREQUENCY, DEVICE_CHANNELS, 4'096);
    SdlMusicStream music(clip, true, SDL_MIX_MAXVOLUME / 2, AUDIO_S16SYS, DEVICE_CHANNELS, DEVICE_FREQUENCY);
    std::vector<int16_t> out(BUFFER_BYTES / 2, 100);

    SdlMusicStream::Feed(&music, reinterpret_cast<Uint8*>(out.data()), BUFFER_BYTES);

    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 100 + clip->GetData()[i] / 2, 1) << "sample " << i;
}

TEST(SdlMusicStreamTest, TheShippedMusicStreamsAsItsWholeConversion) {
    test::TestWorld world;
    const std::shared_ptr<const AudioClip> clip = AudioClip::Load("Sounds/music-loop");
    ASSERT_NE(clip, nullptr);
    const std::vector<int16_t> whole = ConvertWhole(*clip);
    SdlMusicStream music(clip, false, SDL_MIX_MAXVOLUME, AUDIO_S16SYS, DEVICE_CHANNELS, DEVICE_FREQUENCY);

    const std::vector<int16_t> streamed = Stream(music, static_cast<int>(whole.size() * 2 / BUFFER_BYTES) + 4);

    EXPECT_LE(WorstStep(streamed, whole, BeforeTheTail(whole)), 1);
    EXPECT_TRUE(music.Ended());
}

}  // namespace
