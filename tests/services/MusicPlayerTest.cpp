/*
 * Checks when the background music starts, stops and starts again, by reading the null audio
 * backend's record of plays rather than listening to a device. A player acts on the stored music
 * setting and its clip when it is created and again as frames pass, so the tests arrange
 * preferences and files first, add the player, then run frames. The backend's current track tells
 * what sounds now, while its list of plays grows with each start and so gives away an unwanted
 * restart.
 */
#include "services/MusicPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "playerdata/UserSettings.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"
#include "ui/SettingsPanel.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using Music = engine::NullAudioBackend::MusicPlay;
using MusicPlays = std::vector<Music>;

namespace {

constexpr double kFrame = 1.0 / 60;
const fs::path REAL_CONTENT = FR_TEST_SOURCE_DIR "/../content";

/// A content folder of its own with the real loop and the real start-up scene, plus a small scene
/// to load over and over in place of a run.
class MusicPlayerTest : public ::testing::Test {
protected:
    // The world member already exists here, but the files only have to be there before a player or
    // a scene load asks for them. Copies let a test rename a clip without touching the real
    // content.
    void SetUp() override {
        fs::create_directories(content / "Sounds");
        fs::create_directories(content / "Scenes");
        fs::copy_file(REAL_CONTENT / "Sounds/music-loop.wav", content / "Sounds/music-loop.wav");
        fs::copy_file(REAL_CONTENT / "Scenes/Startup.json", content / "Scenes/Startup.json");
        std::ofstream(content / "Scenes/Run.json") << R"({"objects": [{"name": "Track"}]})";
    }

    // The music can start inside this call, so anything that affects the first start must be
    // arranged before it.
    MusicPlayer* AddPlayer() { return world.CreateGameObject("Music")->AddComponent<MusicPlayer>(); }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
    engine::NullAudioBackend& Backend() { return *engine::AudioSystem::Current()->GetNullBackend(); }

    testsupport::TempFolder content{"formula-runner-music"};
    test::GameWorld world{content.Path()};
};

TEST_F(MusicPlayerTest, LoopsTheClipAtItsVolumeOnlyWhenMusicIsOn) {
    struct Case {
        const char* what;
        // No value means that the key is not written at all, which tests the default: music on.
        std::optional<int> stored;
        bool plays;
    };
    const Case cases[] = {{"a fresh install", std::nullopt, true}, {"music on", 1, true}, {"music off", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld fresh{content.Path()};
        // A value stored by the case before could otherwise decide this one.
        engine::Prefs::DeleteAll();
        if (c.stored) engine::Prefs::SetInt(UserSettings::MUSIC_ON_KEY, *c.stored);
        MusicPlayer* player = fresh.CreateGameObject("Music")->AddComponent<MusicPlayer>();
        // Already at creation, not a frame later.
        const engine::NullAudioBackend& backend = *engine::AudioSystem::Current()->GetNullBackend();
        EXPECT_EQ(player->IsPlaying(), c.plays);
        fresh.Frame(kFrame);
        // A further frame would add a second entry if the player started its clip more than once.
        fresh.Frame(kFrame);
        const MusicPlays expected = c.plays ? MusicPlays{{"Sounds/music-loop", 0.5f, true}} : MusicPlays{};
        EXPECT_EQ(backend.GetMusicPlays(), expected);
        EXPECT_EQ(backend.GetMusic(), c.plays ? "Sounds/music-loop" : "");
    }
}

TEST_F(MusicPlayerTest, TheSettingsToggleStopsTheMusicAndStartsItAgainFromTheTop) {
    MusicPlayer* player = AddPlayer();
    SettingsPanel* panel = world.CreateGameObject("Settings")->AddComponent<SettingsPanel>();
    RunFrames(1);
    ASSERT_EQ(Backend().GetMusic(), "Sounds/music-loop");

    panel->ToggleMusic();
    RunFrames(1);
    EXPECT_EQ(Backend().GetMusic(), "");
    EXPECT_FALSE(player->IsPlaying());
    RunFrames(30);  // off stays off: nothing starts it behind the user's back
    EXPECT_EQ(Backend().GetMusicPlays().size(), 1u);

    panel->ToggleMusic();
    RunFrames(1);
    EXPECT_EQ(Backend().GetMusic(), "Sounds/music-loop");
    // Two entries, because switching on again is a new play and not a resumed one.
    EXPECT_EQ(Backend().GetMusicPlays(),
              (MusicPlays{{"Sounds/music-loop", 0.5f, true}, {"Sounds/music-loop", 0.5f, true}}));

    // The effects' toggle is not the music's.
    UserSettings::Instance()->SoundOn(false);
    RunFrames(1);
    EXPECT_EQ(Backend().GetMusicPlays().size(), 2u);
    EXPECT_EQ(Backend().GetMusic(), "Sounds/music-loop");
}

TEST_F(MusicPlayerTest, StartedByTheStartupSceneItPlaysOnThroughSceneLoadsWithoutRestarting) {
    engine::SceneManager::LoadScene("Startup");
    RunFrames(2);
    engine::SceneManager::LoadScene("Run");
    RunFrames(2);
    for (int run = 0; run < 3; ++run) {
        engine::SceneManager::LoadScene("Run");  // a new run reloads the gameplay scene
        RunFrames(2);
    }
    // After five scene loads the first player is still the only one, and the single play below
    // shows that it was not started again on the way.
    EXPECT_EQ(world.FindObjectsOfType<MusicPlayer>().size(), 1u);
    EXPECT_EQ(Backend().GetMusicPlays(), (MusicPlays{{"Sounds/music-loop", 0.5f, true}}));
    EXPECT_EQ(Backend().GetMusic(), "Sounds/music-loop");
}

TEST_F(MusicPlayerTest, DisablingThePlayerStopsItsMusic) {
    MusicPlayer* player = AddPlayer();
    RunFrames(1);
    player->SetEnabled(false);
    // Checked with no frame in between: disabling stops the music at once, and enabling it below
    // starts it at once too.
    EXPECT_EQ(Backend().GetMusic(), "");
    RunFrames(5);
    EXPECT_EQ(Backend().GetMusic(), "");

    player->SetEnabled(true);
    EXPECT_EQ(Backend().GetMusic(), "Sounds/music-loop");
    EXPECT_EQ(Backend().GetMusicPlays().size(), 2u);
}

TEST_F(MusicPlayerTest, AMissingClipIsOneErrorAndSilenceNotAnErrorEveryFrame) {
    // Renamed before the player is added, because the first attempt to play is made at creation.
    fs::rename(content / "Sounds/music-loop.wav", content / "Sounds/other-loop.wav");
    LogCapture log;
    MusicPlayer* player = AddPlayer();
    RunFrames(10);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "MusicPlayer on 'Music': no music clip 'Sounds/music-loop'"));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(Backend().GetMusicPlays().empty());

    // Pointed at a clip that is there, it plays.
    player->clip = "Sounds/other-loop";
    // A changed clip name is taken up within a frame, so the earlier failure does not silence the
    // player for good.
    RunFrames(1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(Backend().GetMusic(), "Sounds/other-loop");
}

}  // namespace
