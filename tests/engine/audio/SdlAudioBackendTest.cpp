// SDL2_mixer on SDL's dummy driver, which mixes in real time into nothing: no sound card needed, and
// sounds stay "playing" for as long as they last, so overlaps can be counted.

#include "engine/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>  // SDL_Delay, to let the dummy device play on
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AudioFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

/// Long enough to be still playing whenever a test looks.
constexpr double CLIP_SECONDS = 3;
/// One step of SDL_mixer's volume (0–128).
constexpr float VOLUME_STEP = 1.0f / 128;

std::shared_ptr<const AudioClip> MakeClip(const std::string& name, int frequency = 44100, int channels = 1,
                                          double seconds = CLIP_SECONDS) {
    const auto count = static_cast<size_t>(seconds * frequency) * static_cast<size_t>(channels);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i % 100) * 200 - 10000);
    return std::make_shared<const AudioClip>(name, frequency, channels, std::move(samples));
}

class SdlAudioBackendTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend = SdlAudioBackend::Open(error);
        ASSERT_NE(backend, nullptr) << error;
    }

    audiotest::AudioDriverScope driver{"dummy"};
    std::unique_ptr<SdlAudioBackend> backend;
};

TEST_F(SdlAudioBackendTest, TwoOneShotsOverlapEachAtItsOwnVolume) {
    auto clip = MakeClip("Sounds/punch");
    std::weak_ptr<const AudioClip> watch = clip;
    LogCapture log;

    backend->PlayOneShot(clip, 0.6f);
    backend->PlayOneShot(clip, 1.0f);
    clip.reset();

    EXPECT_EQ(backend->GetPlayingCount(), 2);
    const std::vector<float> volumes = backend->GetPlayingVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NEAR(volumes[0], 0.6f, VOLUME_STEP);
    EXPECT_NEAR(volumes[1], 1.0f, VOLUME_STEP);
    // The caller let go, but the mixer is still reading the clip's samples.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(SdlAudioBackendTest, ClipsOfOtherFormatsAreConvertedAndEmptyOnesSkipped) {
    LogCapture log;
    backend->PlayOneShot(MakeClip("Sounds/low-stereo", 22050, 2), 1);
    backend->PlayOneShot(MakeClip("Sounds/low-mono", 8000, 1), 1);
    backend->PlayOneShot(MakeClip("Sounds/empty", 44100, 1, 0), 1);
    EXPECT_EQ(backend->GetPlayingCount(), 2);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(SdlAudioBackendTest, MoreOverlapsThanChannelsAddChannelsThenTheOldestGivesWay) {
    auto clip = MakeClip("Sounds/collect");
    const int many = SdlAudioBackend::INITIAL_CHANNELS + 8;
    for (int i = 0; i < many; ++i) backend->PlayOneShot(clip, 1);
    EXPECT_EQ(backend->GetPlayingCount(), many);
    EXPECT_GE(backend->GetChannelCount(), many);

    // Past the limit the oldest one-shot gives way, so the newest still sounds.
    for (int i = many; i < SdlAudioBackend::MAX_CHANNELS; ++i) backend->PlayOneShot(clip, 1);
    backend->PlayOneShot(clip, 0.25f);
    EXPECT_EQ(backend->GetPlayingCount(), SdlAudioBackend::MAX_CHANNELS);
    const std::vector<float> volumes = backend->GetPlayingVolumes();
    EXPECT_EQ(std::count_if(volumes.begin(), volumes.end(), [](float v) { return std::abs(v - 0.25f) < VOLUME_STEP; }),
              1);
}

TEST_F(SdlAudioBackendTest, MusicLoopsOnItsOwnChannelUnderTheOneShots) {
    auto music = MakeClip("Music/theme", 44100, 1, 0.2);
    backend->PlayMusic(music, 0.5f, true);
    backend->PlayOneShot(MakeClip("Sounds/jump-02"), 1);
    EXPECT_TRUE(backend->IsMusicPlaying());
    EXPECT_EQ(backend->GetPlayingCount(), 1);

    backend->StopMusic();
    EXPECT_FALSE(backend->IsMusicPlaying());
    EXPECT_EQ(backend->GetPlayingCount(), 1);

    backend->PlayMusic(music, 0.5f, true);
    backend->StopAll();
    EXPECT_FALSE(backend->IsMusicPlaying());
    EXPECT_EQ(backend->GetPlayingCount(), 0);
}

TEST_F(SdlAudioBackendTest, LoopingMusicOutlastsItsClipAndMusicPlayedOnceEnds) {
    auto music = MakeClip("Music/short", 44100, 1, 0.05);
    backend->PlayMusic(music, 1, false);
    ASSERT_TRUE(backend->IsMusicPlaying());
    // The dummy driver mixes in real time: a 50 ms clip has ended well within two seconds.
    for (int i = 0; i < 200 && backend->IsMusicPlaying(); ++i) SDL_Delay(10);
    EXPECT_FALSE(backend->IsMusicPlaying());

    backend->PlayMusic(music, 1, true);
    SDL_Delay(200);
    EXPECT_TRUE(backend->IsMusicPlaying());
}

TEST_F(SdlAudioBackendTest, OneDeviceAtATime) {
    std::string error;
    EXPECT_EQ(SdlAudioBackend::Open(error), nullptr);
    EXPECT_EQ(error, "an audio device is already open");

    backend.reset();
    auto again = SdlAudioBackend::Open(error);
    ASSERT_NE(again, nullptr) << error;
    again->PlayOneShot(MakeClip("Sounds/win"), 1);
    EXPECT_EQ(again->GetPlayingCount(), 1);
}

}  // namespace
