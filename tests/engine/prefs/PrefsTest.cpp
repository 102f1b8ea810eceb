/*
 * Drives the static Prefs front end against a store that counts its saves, checking that reads and
 * writes reach that store and when Tick writes changes out. Each test gets a fresh world and store
 * from SetUp. Time exists only as the numbers passed to Tick, so a change made between two ticks
 * has no time of its own and is dated by the tick before it.
 */
#include <gtest/gtest.h>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "support/TestWorld.h"

using engine::MemoryPrefsStore;
using engine::Prefs;

namespace {

// Counts save attempts; can be told to fail them.
class CountingStore : public MemoryPrefsStore {
public:
    bool Save() override {
        // Counted before the failure check, so a refused attempt shows up in the number too.
        ++saves;
        return fail ? false : MemoryPrefsStore::Save();
    }
    int saves = 0;
    bool fail = false;
};

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<CountingStore>();
        // Taken before the move, which leaves owned null.
        store = owned.get();
        Prefs::SetStore(std::move(owned));
    }

    test::TestWorld world;
    CountingStore* store = nullptr;  // owned by the world's Prefs for the test
};

}  // namespace

TEST_F(PrefsTest, ForwardsToTheCurrentStore) {
    Prefs::SetInt("MusicOn", 1);
    Prefs::SetFloat("LevelListPosition", 0.25f);
    Prefs::SetString("user.dat", "{}");
    EXPECT_EQ(store->GetInt("MusicOn"), 1);
    EXPECT_EQ(Prefs::GetFloat("LevelListPosition"), 0.25f);
    EXPECT_EQ(Prefs::GetString("user.dat"), "{}");
    // The key holds a string, so reading it as an int gives the caller's default.
    EXPECT_EQ(Prefs::GetInt("user.dat", 5), 5);
    Prefs::DeleteKey("MusicOn");
    EXPECT_FALSE(Prefs::HasKey("MusicOn"));
    Prefs::DeleteAll();
    EXPECT_FALSE(store->HasKey("user.dat"));
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(store->saves, 1);
    EXPECT_FALSE(store->Dirty());
}

TEST_F(PrefsTest, WithoutAStoreSetUsesAnInMemoryOne) {
    Prefs::SetStore(nullptr);
    Prefs::SetInt("SoundOn", 0);
    EXPECT_TRUE(Prefs::HasKey("SoundOn"));
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(Prefs::Store().Dirty());
}

TEST_F(PrefsTest, TickSavesOnlyOnceAChangeIsASecondOld) {
    Prefs::Tick(10.0);
    Prefs::Tick(10.5);
    EXPECT_EQ(store->saves, 0) << "nothing changed";

    Prefs::SetInt("MusicOn", 0);  // happens after the 10.5 frame
    Prefs::Tick(11.0);
    Prefs::Tick(11.49);
    EXPECT_EQ(store->saves, 0);
    // The change is dated 10.5, the last tick before it, so it falls due at exactly 11.5.
    Prefs::Tick(11.5);
    EXPECT_EQ(store->saves, 1);
    EXPECT_FALSE(store->Dirty());

    // Later changes before the save do not push it back: the first unsaved one counts.
    Prefs::Tick(20.0);
    Prefs::SetInt("MusicOn", 1);
    Prefs::Tick(20.6);
    Prefs::SetFloat("LevelListPosition", 3.0f);
    Prefs::Tick(20.9);
    EXPECT_EQ(store->saves, 1);
    // Due since 21.0, a second after the 20.0 tick, though the second change is only 0.6 old.
    Prefs::Tick(21.2);
    EXPECT_EQ(store->saves, 2);

    Prefs::Tick(22.0);
    Prefs::Tick(30.0);
    EXPECT_EQ(store->saves, 2) << "nothing changed since the last save";
}

TEST_F(PrefsTest, TickCountsFromItsFirstCallWhenTheChangeCameBeforeAnyTick) {
    Prefs::SetInt("VibrateOn", 1);
    Prefs::Tick(5.0);
    Prefs::Tick(5.9);
    EXPECT_EQ(store->saves, 0);
    Prefs::Tick(6.0);
    EXPECT_EQ(store->saves, 1);
}

TEST_F(PrefsTest, AnExplicitSaveRestartsTheWait) {
    Prefs::Tick(1.0);
    Prefs::SetInt("MusicOn", 0);
    Prefs::Tick(1.5);
    EXPECT_TRUE(Prefs::Save());  // pause
    Prefs::Tick(1.6);
    Prefs::SetInt("MusicOn", 1);
    // The first change would have been due at 2.0, but the explicit save already wrote it; the
    // second waits from 1.6 to 2.6.
    Prefs::Tick(2.1);
    EXPECT_EQ(store->saves, 1);
    Prefs::Tick(2.6);
    EXPECT_EQ(store->saves, 2);
}

TEST_F(PrefsTest, AFailedSaveIsRetriedASecondLaterNotEveryFrame) {
    store->fail = true;
    Prefs::Tick(0.0);
    Prefs::SetInt("MusicOn", 0);
    Prefs::Tick(1.0);
    EXPECT_EQ(store->saves, 1);
    Prefs::Tick(1.5);
    Prefs::Tick(1.9);
    EXPECT_EQ(store->saves, 1);
    store->fail = false;
    // The failed attempt at 1.0 starts a new one-second wait.
    Prefs::Tick(2.0);
    EXPECT_EQ(store->saves, 2);
    EXPECT_FALSE(store->Dirty());
}
