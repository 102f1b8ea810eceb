/*
 * Checks that the three on/off settings and the level list position go through to Prefs under
 * their own names. The tests write on one side and read on the other: through a setter and then
 * Prefs, or through Prefs and then a getter. The fixture declares its world before the settings
 * pointer, so the world already exists when Instance() is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/UserSettings.h"

using engine::Prefs;

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    engine::World world;
    UserSettings* settings = UserSettings::Instance();
};

TEST_F(UserSettingsTest, AFreshInstallHasEverythingOnAndThePositionAtOne) {
    EXPECT_TRUE(settings->MusicOn());
    EXPECT_TRUE(settings->SoundOn());
    EXPECT_TRUE(settings->VibrateOn());
    EXPECT_EQ(settings->LevelListPosition(), 1.0f);
    for (const char* key : {"MusicOn", "SoundOn", "VibrateOn", "LevelListPosition"})
        EXPECT_FALSE(Prefs::HasKey(key)) << "reading writes nothing: " << key;
}

TEST_F(UserSettingsTest, TogglesAreStoredAsOneOrZeroAndReadByTheirSign) {
    settings->SoundOn(false);
    // The fallback -99 is neither 0 nor 1, so a missing key cannot pass for a stored value.
    EXPECT_EQ(Prefs::GetInt("SoundOn", -99), 0);
    EXPECT_FALSE(settings->SoundOn());
    settings->SoundOn(true);
    EXPECT_EQ(Prefs::GetInt("SoundOn", -99), 1);
    settings->MusicOn(false);
    settings->VibrateOn(false);
    EXPECT_EQ(Prefs::GetInt("MusicOn", -99), 0);
    EXPECT_EQ(Prefs::GetInt("VibrateOn", -99), 0);

    // Values above zero read as on: -3 and 0 give false, 1 and 7 give true.
    const std::vector<std::pair<int, bool>> stored = {{-3, false}, {0, false}, {1, true}, {7, true}};
    for (const auto& [value, on] : stored) {
        Prefs::SetInt("VibrateOn", value);  // written by someone else: read on every access
        EXPECT_EQ(settings->VibrateOn(), on) << value;
    }
}

TEST_F(UserSettingsTest, LevelListPositionIsAStoredFloat) {
    settings->LevelListPosition(0.25f);
    EXPECT_EQ(Prefs::GetFloat("LevelListPosition"), 0.25f);
    EXPECT_EQ(settings->LevelListPosition(), 0.25f);
}

}  // namespace
