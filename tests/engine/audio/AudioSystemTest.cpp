/*
 * Follows one-shots and music from an AudioSource or the AudioSystem to the backend that receives
 * them. Most tests share a fixture whose world makes an AudioSystem current; they play through it
 * and read back what the null backend recorded. Two tests set SDL_AUDIODRIVER before opening a
 * device, once with a name no driver has and once with SDL's dummy driver. The two at the end
 * drive a NullAudioBackend directly, without a world, to check the limit and the storage of its
 * record.
 */
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "support/TestWorld.h"

using namespace engine;
using Play = NullAudioBackend::Play;

namespace {

std::shared_ptr<const AudioClip> MakeClip(const std::string& name, double seconds = 0.5) {
    // One channel at 44100 Hz, so the default half second is 22050 samples and the 3 s clip used
    // further down is 132300.
    return std::make_shared<const AudioClip>(name, 44100, 1,
                                             std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 1000));
}

class AudioSystemTest : public testing::Test {
protected:
    AudioSystemTest() : object(world.CreateGameObject("Sound")), source(object->AddComponent<AudioSource>()) {}

    // Looks the backend up afresh each time, because SetBackend replaces it and a nested World
    // changes what Current() returns. It can't be used while a device is open: GetNullBackend() is
    // null then.
    const std::vector<Play>& Plays() { return AudioSystem::Current()->GetNullBackend()->GetPlays(); }

    // The constructor's initialisers run in this order: the world has to exist before it can
    // create the object, and the object before it can take the component.
    test::TestWorld world;
    GameObject* object;
    AudioSource* source;
    std::shared_ptr<const AudioClip> punch = MakeClip("Sounds/punch");
    std::shared_ptr<const AudioClip> jump = MakeClip("Sounds/jump-02");
};

TEST_F(AudioSystemTest, NullBackendRecordsOverlappingPlaysInOrderWithTheirVolumes) {
    source->PlayOneShot(punch, 1);
    source->PlayOneShot(punch, 0.6f);  // the same clip again in the same frame: a second, overlapping play
    source->PlayOneShot(jump, 0.25f);
    // A frame passes between the third play and the fourth, and the record still holds all four:
    // new frames don't clear it.
    world.Frame(1.0 / 60);
    source->PlayOneShot(punch);

    const std::vector<Play> expected = {
        {"Sounds/punch", 1}, {"Sounds/punch", 0.6f}, {"Sounds/jump-02", 0.25f}, {"Sounds/punch", 1}};
    EXPECT_EQ(Plays(), expected);
}

TEST_F(AudioSystemTest, VolumeIsTheSourcesTimesThePlaysWithinZeroToOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float sourceVolume;
        float scale;
        float expected;
    };
    // Limiting the product alone would not pass these: -1 x -1 is 1, yet 0 is expected, so a
    // negative factor has to count as 0 before multiplying. 1 x 1.5 comes down to 1, and NaN on
    // either side gives 0.
    const Case cases[] = {
        {1, 0.6f, 0.6f}, {0.5f, 0.6f, 0.3f}, {1, 1.5f, 1}, {2, 1, 1}, {1, 0, 0},
        {1, -0.5f, 0},   {-1, -1, 0},        {1, nan, 0},  {nan, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceVolume << " x " << c.scale);
        // Leaves exactly one play per case, so index 0 is the one just made. Cases that come out
        // at volume 0 are still recorded.
        AudioSystem::Current()->GetNullBackend()->ClearPlays();
        source->volume = c.sourceVolume;
        source->PlayOneShot(punch, c.scale);
        ASSERT_EQ(Plays().size(), 1u);
        EXPECT_FLOAT_EQ(Plays()[0].volume, c.expected);
    }
}

TEST_F(AudioSystemTest, MutedSourcePlaysNothingAndSaysNothing) {
    // Unlike a disabled source, a muted one drops the play without a warning.
    source->mute = true;
    LogCapture log;
    source->PlayOneShot(punch, 1);
    EXPECT_TRUE(Plays().empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioSystemTest, NoClipOrAnIdleSourcePlaysNothingWithAWarning) {
    {
        LogCapture log;
        source->PlayOneShot(nullptr, 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "AudioSource on 'Sound': PlayOneShot was given no clip; nothing played"),
                  1u);
    }
    {
        source->SetEnabled(false);
        LogCapture log;
        source->PlayOneShot(punch, 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource on 'Sound' is disabled"));
        // Enabled again so that the warning in the next block can only come from the inactive
        // object.
        source->SetEnabled(true);
    }
    {
        object->SetActive(false);
        LogCapture log;
        source->PlayOneShot(punch, 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Sounds/punch' not played"));
    }
    EXPECT_TRUE(Plays().empty());
}

TEST_F(AudioSystemTest, EachWorldHasItsOwnAudio) {
    source->PlayOneShot(punch, 1);
    {
        // The inner world's audio is current inside this block and starts with no plays. When the
        // block ends, Current() is the fixture's audio again, with its one play intact.
        World other;
        EXPECT_TRUE(AudioSystem::Current()->GetNullBackend()->GetPlays().empty());
    }
    EXPECT_EQ(Plays().size(), 1u);
}

TEST_F(AudioSystemTest, ContentPlacesASourceWithItsSettings) {
    auto speaker = Template::Parse("Props/Speaker", R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"volume": 0.5, "mute": false}}]})",
                                   "Props/Speaker.json");
    ASSERT_NE(speaker, nullptr);
    auto* placed = speaker->Instantiate()->GetComponent<AudioSource>();
    ASSERT_NE(placed, nullptr);
    placed->PlayOneShot(punch, 0.6f);
    // The volume from content times the play's: 0.5 x 0.6 = 0.3. Halving a float is exact, so the
    // result equals 0.3f to the last bit.
    EXPECT_EQ(Plays(), (std::vector<Play>{{"Sounds/punch", 0.3f}}));
}

// A plain TEST rather than TEST_F, since the fixture would bring a world and with it a current
// AudioSystem.
TEST(AudioSystemWithoutWorld, HasNoCurrentAudio) { EXPECT_EQ(AudioSystem::Current(), nullptr); }

TEST_F(AudioSystemTest, MusicReplacesTheMusicPlayingAndIsRecordedApartFromOneShots) {
    using Music = NullAudioBackend::MusicPlay;
    AudioSystem& audio = *AudioSystem::Current();
    audio.PlayMusic(jump, 0.5f);
    EXPECT_EQ(audio.GetNullBackend()->GetMusic(), "Sounds/jump-02");
    EXPECT_EQ(audio.GetMusic(), jump);
    audio.PlayMusic(punch, 2, false);
    EXPECT_EQ(audio.GetNullBackend()->GetMusic(), "Sounds/punch");
    // A null clip stops the music like StopMusic() and adds no entry, which is why four PlayMusic
    // calls leave three records below.
    audio.PlayMusic(nullptr, 1);
    EXPECT_EQ(audio.GetNullBackend()->GetMusic(), "");
    EXPECT_EQ(audio.GetMusic(), nullptr);
    audio.PlayMusic(punch, std::numeric_limits<float>::quiet_NaN());
    audio.StopMusic();
    EXPECT_EQ(audio.GetNullBackend()->GetMusic(), "");
    EXPECT_EQ(audio.GetMusic(), nullptr);

    // Loops unless asked not to; the volume is limited like a one-shot's.
    EXPECT_EQ(audio.GetNullBackend()->GetMusicPlays(),
              (std::vector<Music>{{"Sounds/jump-02", 0.5f, true}, {"Sounds/punch", 1, false}, {"Sounds/punch", 0, true}}));
    EXPECT_TRUE(Plays().empty());
}

TEST_F(AudioSystemTest, LoopingMusicCarriesOverToANewBackendAndMusicPlayedOnceDoesNot) {
    using Music = NullAudioBackend::MusicPlay;
    AudioSystem& audio = *AudioSystem::Current();
    audio.PlayMusic(jump, 0.4f);
    // Passing null installs a fresh null backend with an empty record. The single entry found in
    // it is therefore the loop being started again there, at the same 0.4 volume.
    audio.SetBackend(nullptr);
    EXPECT_EQ(audio.GetNullBackend()->GetMusicPlays(), (std::vector<Music>{{"Sounds/jump-02", 0.4f, true}}));
    EXPECT_EQ(audio.GetMusic(), jump);

    audio.PlayMusic(punch, 1, false);
    // Music played once is not started again, and the system forgets it too: GetMusic() turns
    // null.
    audio.SetBackend(nullptr);
    EXPECT_TRUE(audio.GetNullBackend()->GetMusicPlays().empty());
    EXPECT_EQ(audio.GetMusic(), nullptr);

    // Stopped music stays stopped.
    audio.PlayMusic(jump, 1);
    audio.StopMusic();
    audio.SetBackend(nullptr);
    EXPECT_TRUE(audio.GetNullBackend()->GetMusicPlays().empty());
}

TEST_F(AudioSystemTest, WithoutADeviceTheNullBackendStaysAfterOneInfoLine) {
    // Has to be in place before OpenDevice(), because SDL reads the variable when its audio
    // starts.
    audiotest::AudioDriverScope driver("no-such-driver");
    AudioSystem& audio = *AudioSystem::Current();
    LogCapture log;

    EXPECT_FALSE(audio.OpenDevice());

    // Exactly one line, at Info level: having no device is reported, but not as a warning or an
    // error.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "sounds are not played in this run"));
    ASSERT_NE(audio.GetNullBackend(), nullptr);
    source->PlayOneShot(punch, 0.6f);
    EXPECT_EQ(Plays(), (std::vector<Play>{{"Sounds/punch", 0.6f}}));
}

TEST_F(AudioSystemTest, OpensTheDeviceOnTheDummyDriverAndPlaysThroughIt) {
    audiotest::AudioDriverScope driver("dummy");
    AudioSystem& audio = *AudioSystem::Current();

    ASSERT_TRUE(audio.OpenDevice());
    EXPECT_STREQ(audio.GetBackend().GetName(), "SDL2_mixer");
    EXPECT_EQ(audio.GetNullBackend(), nullptr);
    EXPECT_TRUE(audio.OpenDevice());  // already open: kept, not opened twice

    auto* device = dynamic_cast<SdlAudioBackend*>(&audio.GetBackend());
    ASSERT_NE(device, nullptr);
    // The dummy driver mixes in real time, so the clip must outlast the steps up to the count;
    // three seconds leaves ample room.
    const auto longClip = MakeClip("Sounds/long", 3);
    source->PlayOneShot(longClip, 1);
    source->PlayOneShot(longClip, 0.5f);
    EXPECT_EQ(device->GetPlayingCount(), 2);

    // Back to the null backend: the device's sounds stop with it.
    audio.SetBackend(nullptr);
    ASSERT_NE(audio.GetNullBackend(), nullptr);
    // Plays sent to the device are not copied into the new null backend's record.
    EXPECT_TRUE(Plays().empty());
}

}  // namespace

TEST(NullAudioBackendTest, TheRecordOfPlaysStaysBoundedAndKeepsTheLatest) {
    NullAudioBackend backend;
    const auto first = MakeClip("Sounds/first");
    const auto later = MakeClip("Sounds/later");
    backend.PlayOneShot(first, 1);
    // Goes over the limit several times, so the record has to be cut more than once. The checks
    // below accept a size from half the limit to the full limit, because a cut drops the older
    // half.
    for (size_t i = 0; i < 3 * NullAudioBackend::MAX_RECORDED_PLAYS; ++i) backend.PlayOneShot(later, 0.5f);
    EXPECT_LE(backend.GetPlays().size(), NullAudioBackend::MAX_RECORDED_PLAYS);
    EXPECT_GE(backend.GetPlays().size(), NullAudioBackend::MAX_RECORDED_PLAYS / 2);
    EXPECT_EQ(backend.GetPlays().back(), (Play{"Sounds/later", 0.5f}));
    EXPECT_NE(backend.GetPlays().front().clip, "Sounds/first") << "the oldest plays were dropped";
}

TEST(NullAudioBackendTest, RecordingAPlayNeverReallocatesAndKeepsTheClipsNameAlive) {
    NullAudioBackend backend;
    // Taken while the record is empty; the address only stays the same if the vector never has to
    // grow.
    const NullAudioBackend::Play* const room = backend.GetPlays().data();
    ASSERT_GE(backend.GetPlays().capacity(), NullAudioBackend::MAX_RECORDED_PLAYS) << "reserved at creation";
    ASSERT_GE(backend.GetMusicPlays().capacity(), NullAudioBackend::MAX_RECORDED_PLAYS);
    {
        // Names longer than a string's inline room; the caller lets go of the clips at once.
        backend.PlayOneShot(MakeClip("Sounds/a-name-longer-than-sixteen-characters"), 1);
        backend.PlayMusic(MakeClip("Sounds/music-with-a-long-name-too"), 0.5f, true);
    }
    // Both clips were temporaries, so these names are read after the caller's last reference to
    // them is gone.
    EXPECT_EQ(backend.GetPlays().front(), (Play{"Sounds/a-name-longer-than-sixteen-characters", 1}));
    EXPECT_EQ(backend.GetMusic(), "Sounds/music-with-a-long-name-too");
    EXPECT_EQ(backend.GetMusicPlays().front().clip, "Sounds/music-with-a-long-name-too");

    const auto later = MakeClip("Sounds/later");
    for (size_t i = 0; i < 3 * NullAudioBackend::MAX_RECORDED_PLAYS; ++i) backend.PlayOneShot(later, 0.5f);
    EXPECT_EQ(backend.GetPlays().data(), room) << "dropping the older half keeps the room";
    backend.StopMusic();
    EXPECT_EQ(backend.GetMusic(), "");
}

