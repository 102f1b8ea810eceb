#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/UserSettings.h"
#include "services/SoundManager.h"

using engine::LogCapture;
using engine::LogLevel;
using Played = std::vector<SoundManager::PlayedSound>;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Prefs::SetStore(std::make_unique<engine::MemoryPrefsStore>()); }
    void TearDown() override { engine::Prefs::SetStore(nullptr); }

    engine::World world;
    SoundManager* sound = SoundManager::Instance();
};

TEST_F(SoundManagerTest, EveryRequestPlaysOnceInOrderOverlappingTheOthers) {
    sound->PlaySFX("punch", 1);
    sound->PlaySFX("punch", 1);  // the same key twice in one frame: two overlapping plays
    sound->PlaySFX("jump-02", 0.6f);
    EXPECT_EQ(sound->GetPlayed(), (Played{{"punch", 1}, {"punch", 1}, {"jump-02", 0.6f}}));
}

TEST_F(SoundManagerTest, NothingPlaysWhileSoundIsOff) {
    UserSettings::Instance()->SoundOn(false);
    sound->PlaySFX("collect", 1);
    EXPECT_TRUE(sound->GetPlayed().empty());
    UserSettings::Instance()->SoundOn(true);
    sound->PlaySFX("collect", 1);
    EXPECT_EQ(sound->GetPlayed(), (Played{{"collect", 1}}));
}

class UnsafeKeyTest : public SoundManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeKeyTest, IsAnErrorAndPlaysNothing) {
    LogCapture log;
    sound->PlaySFX(GetParam(), 1);
    EXPECT_TRUE(sound->GetPlayed().empty());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "does not make a safe resource name"));
}

INSTANTIATE_TEST_SUITE_P(Keys, UnsafeKeyTest, ::testing::Values("", "../secret", "a\\b", "/etc/passwd", "x/../../y"));

}  // namespace
