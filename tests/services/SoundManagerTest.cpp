/*
 * Checks how sound effect requests turn into plays: which clip is loaded, when it is kept, what is
 * recorded and what is logged. A request passes the sound setting first, then the kept clips, then
 * the content folder. One that plays leaves a trace in two places, the manager's own list under
 * the bare key and the null backend's list under folder and key. Preload fills the kept clips
 * ahead of time without reporting anything. The shared manager belongs to the current world, so a
 * world must exist before it is asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/UserSettings.h"
#include "services/SoundManager.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using Played = std::vector<SoundManager::PlayedSound>;
using Plays = std::vector<engine::NullAudioBackend::Play>;

namespace {

/// A content folder of its own with two of the game's clips, so a test can take a clip away.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(content / "Sounds");
        for (const char* clip : {"punch.wav", "jump-02.wav"})
            fs::copy_file(fs::path(FR_TEST_SOURCE_DIR "/../content/Sounds") / clip, content / "Sounds" / clip);
        sound = SoundManager::Instance();
    }

    /// What reached the engine's audio (the null backend of a world without a device).
    const Plays& BackendPlays() { return world.GetOrAddSubsystem<engine::AudioSystem>().GetNullBackend()->GetPlays(); }

    // Declared before the world so that it is destroyed after it.
    testsupport::TempFolder content{"formula-runner-sound"};
    test::TestWorld world{content.Path()};
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, EveryRequestPlaysOnceInOrderOverlappingTheOthersThroughItsOwnSource) {
    ASSERT_NE(sound->sfxAS.Get(), nullptr) << "added at creation";
    EXPECT_EQ(sound->sfxAS->GetGameObject(), sound->GetGameObject());
    sound->PlaySFX("punch", 1);
    sound->PlaySFX("punch", 1);  // the same key twice in one frame: two overlapping plays
    sound->PlaySFX("jump-02", 0.6f);
    EXPECT_EQ(sound->GetPlayed(), (Played{{"punch", 1}, {"punch", 1}, {"jump-02", 0.6f}}));
    EXPECT_EQ(BackendPlays(), (Plays{{"Sounds/punch", 1}, {"Sounds/punch", 1}, {"Sounds/jump-02", 0.6f}}));
}

TEST_F(SoundManagerTest, EachClipIsLoadedOnceAndKept) {
    EXPECT_TRUE(sound->Dict().empty());
    sound->PlaySFX("punch", 1);
    ASSERT_EQ(sound->Dict().size(), 1u);
    // Holding the first clip keeps its address from being reused, so the pointer comparison below
    // proves that no second load took its place.
    const std::shared_ptr<const engine::AudioClip> first = sound->Dict().at("punch");

    fs::remove(content / "Sounds" / "punch.wav");  // a second load would now fail
    LogCapture log;
    sound->PlaySFX("punch", 0.5f);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(sound->Dict().at("punch"), first);
    EXPECT_EQ(sound->GetPlayed().back(), (SoundManager::PlayedSound{"punch", 0.5f}));
}

TEST_F(SoundManagerTest, WithSoundOffNothingIsLoadedOrPlayedAndSwitchingOnLoadsOnTheNextRequest) {
    UserSettings::Instance()->SoundOn(false);
    LogCapture log;
    sound->PlaySFX("punch", 1);
    // A key with no clip would log an error if it were looked up, so the empty log shows that the
    // setting is checked before the file.
    sound->PlaySFX("no-such-sound", 1);
    EXPECT_TRUE(sound->Dict().empty());
    EXPECT_TRUE(sound->GetPlayed().empty());
    EXPECT_TRUE(BackendPlays().empty());
    EXPECT_TRUE(log.Entries().empty()) << "not even a missing clip is looked for";

    UserSettings::Instance()->SoundOn(true);
    sound->PlaySFX("punch", 1);
    EXPECT_EQ(sound->Dict().count("punch"), 1u);
    EXPECT_EQ(sound->GetPlayed(), (Played{{"punch", 1}}));
}

TEST_F(SoundManagerTest, AMissingClipLogsAtEveryRequestAndIsFoundOnceItExists) {
    LogCapture log;
    sound->PlaySFX("collect", 1);
    sound->PlaySFX("collect", 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Sounds/collect not exist"), 2u);
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(sound->Dict().empty()) << "a missing clip is not remembered";
    EXPECT_TRUE(BackendPlays().empty());

    // A failed load leaves no mark, so the next request tries the file again and succeeds.
    fs::copy_file(fs::path(FR_TEST_SOURCE_DIR "/../content/Sounds/collect.wav"), content / "Sounds" / "collect.wav");
    sound->PlaySFX("collect", 1);
    EXPECT_EQ(sound->GetPlayed(), (Played{{"collect", 1}}));
}

TEST_F(SoundManagerTest, AnotherResourceFolderNamesTheClipsAndTheirErrorLine) {
    sound->resourceFolder = "Sfx";
    LogCapture log;
    sound->PlaySFX("punch", 1);
    // punch.wav exists under Sounds but not under Sfx, so the error proves that the folder name is
    // used for both the lookup and the message.
    EXPECT_EQ(log.Count(LogLevel::Error, "Sfx/punch not exist"), 1u);
}

TEST(SoundManagerSourceTest, UsesTheSourceOnItsObjectOrTheOneSetInTheContent) {
    engine::World world;
    engine::GameObject* withSource = engine::GameObject::Create("Sounds");
    // The source must be there before the manager, which takes it up when it is created.
    engine::AudioSource* own = withSource->AddComponent<engine::AudioSource>();
    EXPECT_EQ(withSource->AddComponent<SoundManager>()->sfxAS.Get(), own);

    engine::World another;
    engine::GameObject* speaker = engine::GameObject::Create("Speaker");
    engine::AudioSource* set = speaker->AddComponent<engine::AudioSource>();
    // Built outside the world, so that the manager's creation step has not run yet and will find
    // the source already set.
    auto detached = engine::GameObject::CreateDetached("Sounds");
    auto* manager = detached->AddComponent<SoundManager>();
    manager->sfxAS = set;  // as content sets it, before the manager is created in the world
    engine::GameObject* placed = another.Attach(std::move(detached), nullptr);
    EXPECT_EQ(manager->sfxAS.Get(), set);
    EXPECT_EQ(placed->GetComponent<engine::AudioSource>(), nullptr) << "no second source added";
}

class UnsafeKeyTest : public SoundManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeKeyTest, IsAnErrorAndPlaysNothing) {
    LogCapture log;
    sound->PlaySFX(GetParam(), 1);
    EXPECT_TRUE(sound->GetPlayed().empty());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "does not make a safe resource name"));
}

// Each key runs as a test of its own. Among them are a step up to the parent folder, at the start
// or in the middle, a backslash and a leading slash.
INSTANTIATE_TEST_SUITE_P(Keys, UnsafeKeyTest, ::testing::Values("", "../secret", "a\\b", "/etc/passwd", "x/../../y"));

}  // namespace

namespace {

TEST_F(SoundManagerTest, PreloadLoadsTheListedClipsAheadSoAPlayReadsNoFile) {
    sound->preload = {"punch", "jump-02", "collect"};  // collect has no clip in this content
    LogCapture log;
    sound->Preload();
    EXPECT_TRUE(log.Entries().empty()) << "a missing clip is left for its request to report";
    ASSERT_EQ(sound->Dict().size(), 2u);
    // Room for the whole record is reserved by Preload, so adding a play later need not allocate.
    EXPECT_GE(sound->GetPlayed().capacity(), SoundManager::MAX_PLAYED);

    const std::shared_ptr<const engine::AudioClip> punch = sound->Dict().at("punch");
    fs::remove(content / "Sounds" / "punch.wav");  // a play that read the file now would fail
    sound->Preload();  // again: what is loaded stays as it is
    EXPECT_EQ(sound->Dict().at("punch"), punch);
    sound->PlaySFX("punch", 1);
    EXPECT_EQ(BackendPlays(), (Plays{{"Sounds/punch", 1}}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SoundManagerTest, PreloadChangesNoLineARequestLogs) {
    // A clip that is missing, one that is not a WAV this engine reads, and a key no resource can
    // have: each request logs exactly what it logged without Preload, at the request.
    std::ofstream(content / "Sounds" / "broken.wav") << "not a wav file";
    for (const char* key : {"collect", "broken", "../punch"}) {
        SCOPED_TRACE(key);
        std::vector<std::string> without, with;
        for (bool preload : {false, true}) {
            // A world of its own gives each round a new manager with no clips kept, so both logs
            // start from the same state.
            engine::World own;
            SoundManager* fresh = SoundManager::Instance();
            fresh->preload = {key};
            LogCapture log;
            if (preload) fresh->Preload();
            EXPECT_EQ(log.Entries().size(), 0u);
            // Asked twice, because a failure remembered from the first request would change what
            // the second one logs.
            fresh->PlaySFX(key, 1);
            fresh->PlaySFX(key, 1);
            for (const auto& entry : log.Entries()) (preload ? with : without).push_back(entry.message);
            EXPECT_TRUE(fresh->Dict().empty());
        }
        // Two empty lists would also be equal, so this makes sure that there were lines to
        // compare.
        EXPECT_FALSE(without.empty());
        EXPECT_EQ(with, without);
    }
}

TEST_F(SoundManagerTest, TheRecordOfPlaysStaysBoundedAndKeepsTheLatest) {
    sound->Preload();
    // Taken after Preload has reserved the room; an equal pointer at the end means that the list
    // has not moved to new memory.
    const SoundManager::PlayedSound* room = sound->GetPlayed().data();
    // The index runs from 0 to 2 * MAX_PLAYED, an even number, so the last request is punch.
    for (size_t i = 0; i < 2 * SoundManager::MAX_PLAYED + 1; ++i) sound->PlaySFX(i % 2 ? "jump-02" : "punch", 1);
    EXPECT_LE(sound->GetPlayed().size(), SoundManager::MAX_PLAYED);
    // Old entries may be dropped in a batch, but at least half of the limit has to remain.
    EXPECT_GE(sound->GetPlayed().size(), SoundManager::MAX_PLAYED / 2);
    EXPECT_EQ(sound->GetPlayed().back(), (SoundManager::PlayedSound{"punch", 1}));
    EXPECT_EQ(sound->GetPlayed().data(), room) << "the room reserved by Preload is kept";
}

}  // namespace
