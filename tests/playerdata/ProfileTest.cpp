/*
 * Tests the saved player profile: loading, mending, writing back and clearing it. A test puts text
 * in the preferences store, calls `Profile::Instance()` to make the profile load, changes values
 * through its setters and runs a frame. Setters only request a save, which the profile's next
 * frame carries out once for all of them, whereas pausing and quitting write at once. A counting
 * store underneath shows how often the record was written, and `LogCapture` shows what was
 * reported. Where a test needs several starts of the application, it opens a new `World` and
 * reopens the same shared disk under it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "frame/EventManager.h"
#include "playerdata/Profile.h"
#include "support/SharedStore.h"
#include "support/TempFolder.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Counts the writes of the profile's record.
class CountingStore : public engine::MemoryPrefsStore {
public:
    // Points at a counter kept by the test, because the test gives the store away during set-up.
    // While it is null nothing is counted.
    int* saves = nullptr;
    void SetString(std::string_view key, std::string_view value) override {
        // Other keys, such as the copy of a corrupt record, are stored without being counted.
        if (key == Profile::SAVE_NAME && saves) ++*saves;
        MemoryPrefsStore::SetString(key, value);
    }
};

/// Records each OnCoinChange with what the profile held when it came.
class CoinWatcher : public engine::Component {
public:
    struct Call {
        engine::Component* sender;
        // True when the event's parameter variant holds its empty alternative.
        bool noParameter;
        int coinsSeen;
    };
    std::vector<Call> calls;
    void OnCoinChange(GameEvent, engine::Component* sender, const EventParam& param) {
        calls.push_back({sender, std::holds_alternative<std::monostate>(param), Profile::Instance()->Coins()});
    }
};

// Spells out the full text of a record whose other fields still have their first values. Comparing
// against the text, not against parsed fields, also catches a missing, renamed or reordered key.
std::string NewRecordJson(int coins, int level, bool firstOpen = true) {
    return R"({"vip":false,"firstOpen":)" + std::string(firstOpen ? "true" : "false") +
           R"(,"rateShowed":false,"coins":)" + std::to_string(coins) + R"(,"level":)" + std::to_string(level) +
           R"(,"currentSkin":"Default","ownedSkins":[],"skinProgress":0.0,"unlockSkinIndex":0,"keyAmount":0})";
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = std::make_shared<CountingStore>();
        // Connected before the store is moved into the shared disk, since the local pointer cannot
        // be relied on afterwards.
        store->saves = &saves;
        disk = test::SharedStore(std::move(store));
        disk.Open();
    }

    /// Starts with `stored` as the saved profile, which the load has to mend: one warning holding each
    /// of `said`, the text kept under the corrupt key, the mended record written back at the next frame
    /// without waiting for a change, and a start from that with nothing left to mend. Returns the
    /// record written back.
    UserData LoadMended(const std::string& stored, const std::vector<std::string>& said) {
        Prefs::DeleteAll();
        // Stored before the new `World` begins, so that the profile of that run finds the text on
        // its first access.
        Prefs::SetString(Profile::SAVE_NAME, stored);
        // Declared outside the block, so the record survives the first run and can be returned.
        UserData saved;
        {
            World run;  // a start of the application
            disk.Open();
            // Opened before the profile is first asked for, because that access does the loading
            // and writes the warning.
            LogCapture log;
            Profile::Instance();
            EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << "one line for the record";
            for (const std::string& piece : said) EXPECT_TRUE(log.Contains(LogLevel::Warning, piece)) << piece;
            EXPECT_EQ(Prefs::GetString(Profile::CORRUPT_SAVE_NAME, "<missing>"), stored);
            run.Frame(kFrame);
            EXPECT_TRUE(engine::Json::FromJson(Prefs::GetString(Profile::SAVE_NAME), saved)) << "written back whole";
        }
        // The first run ended with its block. This second start reads what that run wrote back, so
        // a warning here would mean that the mended record still breaks a rule.
        World next;
        disk.Open();
        LogCapture log;
        Profile::Instance();
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u) << "mended once, not at every start";
        return saved;
    }

    // Declared before `disk` and `world`. Members are destroyed in reverse order, so the counter
    // is still there if the store is written to while the others go away.
    int saves = 0;
    test::SharedStore disk;
    World world;
};

TEST_F(ProfileTest, FirstStartHasTheNewRecordAndWritesNothingBeforeASave) {
    LogCapture log;
    Profile* profile = Profile::Instance();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Level(), 1);
    EXPECT_EQ(profile->Coins(), 0);
    EXPECT_EQ(profile->SkinProgress(), 0.0f);
    EXPECT_EQ(profile->UnlockSkinIndex(), 0);
    EXPECT_TRUE(profile->FirstOpen());
    // A start without any record reports this one line and nothing else, which sets it apart from
    // the start with an unreadable record tested further down.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Init game data!"), 1u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);

    world.Frame(kFrame);
    EXPECT_FALSE(Prefs::HasKey(Profile::SAVE_NAME)) << "no write, no save";
    // With an argument the accessor writes, without one it reads. Writing changes the value in
    // memory at once and leaves the store for the next frame.
    profile->Level(2);
    EXPECT_FALSE(Prefs::HasKey(Profile::SAVE_NAME)) << "saves wait for the profile's frame";
    world.Frame(kFrame);
    EXPECT_TRUE(Prefs::HasKey(Profile::SAVE_NAME));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Init game data!"), 1u);
}

TEST_F(ProfileTest, WritesInOneFrameCostOneSaveOfTheWholeRecordInFieldOrder) {
    Profile* profile = Profile::Instance();
    world.Frame(kFrame);
    profile->Coins(120);
    profile->Level(3);
    EXPECT_EQ(saves, 0);
    world.Frame(kFrame);
    EXPECT_EQ(saves, 1);
    world.Frame(kFrame);
    EXPECT_EQ(saves, 1) << "nothing changed since";
    // Both writes are in the single save, so the frame writes the record's latest state and not
    // one save per setter.
    EXPECT_EQ(Prefs::GetString(Profile::SAVE_NAME), NewRecordJson(120, 3));
}

TEST_F(ProfileTest, EveryCoinsWritePostsFromTheProfileAfterStoringEvenWithTheSameValue) {
    Profile* profile = Profile::Instance();
    CoinWatcher* watcher = engine::GameObject::Create("Counter")->AddComponent<CoinWatcher>();
    EventManager::Instance()->AddListener(GameEvent::OnCoinChange, OnEvent::Of(watcher, &CoinWatcher::OnCoinChange));
    world.Frame(kFrame);

    profile->Coins(40);
    ASSERT_EQ(watcher->calls.size(), 1u) << "delivered before the write returns";
    EXPECT_EQ(watcher->calls[0].sender, profile);
    EXPECT_TRUE(watcher->calls[0].noParameter);
    EXPECT_EQ(watcher->calls[0].coinsSeen, 40) << "the new balance is stored before the posting";
    world.Frame(kFrame);
    profile->Coins(40);
    EXPECT_EQ(watcher->calls.size(), 2u);
    world.Frame(kFrame);
    EXPECT_EQ(saves, 2) << "the same value still saves";
}

TEST_F(ProfileTest, CoinsWriteWithTheBusGoneStillStoresAndSaves) {
    Profile* profile = Profile::Instance();
    // With the event manager's object removed, the posting has no receiver. Storing the balance
    // and requesting the save must not depend on it.
    engine::Destroy(EventManager::Instance()->GetGameObject());
    world.FlushDestroyed();
    profile->Coins(9);
    EXPECT_EQ(profile->Coins(), 9);
    world.Frame(kFrame);
    EXPECT_EQ(saves, 1);
}

TEST_F(ProfileTest, PauseSavesAtOnceAndResumeDoesNothing) {
    Profile::Instance();
    world.SetApplicationPaused(true);
    EXPECT_EQ(saves, 1) << "even with no write requested";
    world.SetApplicationPaused(false);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Prefs::GetString(Profile::SAVE_NAME), NewRecordJson(0, 1, /*firstOpen=*/true));
}

TEST_F(ProfileTest, QuitSavesFirstOpenFalseAndKeepsTheProfileReachable) {
    Profile* profile = Profile::Instance();
    profile->Coins(5);
    // No frame runs between the coin write and the quit, so the 5 coins reach the store through
    // the quit's own save.
    world.Quit();
    EXPECT_FALSE(profile->FirstOpen());
    EXPECT_EQ(Prefs::GetString(Profile::SAVE_NAME), NewRecordJson(5, 1, /*firstOpen=*/false));
    // Its own quit handling replaces the singleton's, so quitting does not shut the accessor.
    EXPECT_EQ(Profile::Instance(), profile);
}

TEST_F(ProfileTest, AStoredRecordIsLoadedByKeyAndMissingKeysKeepTheirDefaults) {
    // The unknown key "extra" is ignored without a warning, and keys left out, such as
    // "firstOpen", keep their defaults. A partial record is therefore not a damaged one.
    Prefs::SetString(Profile::SAVE_NAME, R"({"level": 7, "coins": 33, "skinProgress": 0.5, "extra": 1})");
    LogCapture log;
    Profile* profile = Profile::Instance();
    EXPECT_EQ(profile->Level(), 7);
    EXPECT_EQ(profile->Coins(), 33);
    EXPECT_EQ(profile->SkinProgress(), 0.5f);
    EXPECT_TRUE(profile->FirstOpen());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(ProfileTest, UnreadableRecordLoadsDefaultsAndIsKeptOnceUnderTheCorruptKey) {
    // The order matters. Each pass starts by deleting all keys, so after the loop only the copy of
    // the last text is left, and the check at the end expects exactly that one.
    const std::vector<std::string> badTexts = {"", "[1, 2]", "null", R"({"coins": "lots"})", "not json at all"};
    for (const std::string& bad : badTexts) {
        SCOPED_TRACE(bad);
        World run;  // each load is a start of the application
        disk.Open();
        // Also removes the corrupt copy of the previous pass. An existing copy is never replaced,
        // so without this each later pass would find the first bad text.
        Prefs::DeleteAll();
        Prefs::SetString(Profile::SAVE_NAME, bad);
        LogCapture log;
        Profile* profile = Profile::Instance();
        EXPECT_EQ(profile->Level(), 1);
        EXPECT_EQ(profile->Coins(), 0);
        // The fallback text tells a copy that was never made from one that was.
        EXPECT_EQ(Prefs::GetString(Profile::CORRUPT_SAVE_NAME, "<missing>"), bad);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'user.dat.corrupt'"));
        // A damaged record is not reported as a first start, although the values loaded are the
        // same defaults.
        EXPECT_EQ(log.Count(LogLevel::Warning, "Init game data!"), 0u);
        EXPECT_EQ(Prefs::GetString(Profile::SAVE_NAME), bad) << "stays until the next save";
    }

    // A second bad load (another run) does not replace the copy of the first.
    World run;
    disk.Open();
    // The main key gets a new bad text while the corrupt key still holds the older one, which is
    // the case where the two could be mixed up.
    Prefs::SetString(Profile::SAVE_NAME, "second bad text");
    LogCapture log;
    Profile::Instance();
    EXPECT_EQ(Prefs::GetString(Profile::CORRUPT_SAVE_NAME), "not json at all");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'user.dat.corrupt'"));
}

TEST_F(ProfileTest, AStoredRecordIsReadFieldByFieldSoOneBadValueCostsOnlyThatField) {
    // A record of a player well into the game, with one field (or the text after it) spoilt.
    const auto record = [](const std::string& coins, const std::string& level, const std::string& owned,
                           const std::string& after = "") {
        // The values go in as raw JSON text, not as numbers, so a case can hold what an `int`
        // cannot: 3000000000, 1e300, `true` or `null`.
        return R"({"vip":true,"firstOpen":false,"rateShowed":false,"coins":)" + coins + R"(,"level":)" + level +
               R"(,"currentSkin":"Mint","ownedSkins":)" + owned +
               R"(,"skinProgress":0.5,"unlockSkinIndex":2,"keyAmount":0})" + after;
    };
    // One damaged record, the values expected after mending, and what the warning has to mention.
    struct Case {
        std::string stored;
        int coins;
        int level;
        std::vector<std::string> owned;
        /// Pieces of the one warning line.
        std::vector<std::string> said;
    };
    // A number is first brought to an `int`, then into its range, and the one warning names both
    // steps. 3000000000 becomes 2147483647 and then `MAX_COINS`; −2.5 is cut to −2 and then raised
    // to 1; 3.7 is simply cut to 3. A value of the wrong kind falls back to the field's default,
    // and a list with one wrong entry is dropped whole, so ["Mint", 7] leaves no owned skins.
    const std::vector<Case> cases = {
        {record("3000000000", "7", R"(["Mint"])"), Profile::MAX_COINS, 7, {"Mint"},
         {"'coins' 3000000000", "'coins' 2147483647 is outside"}},
        {record("120", "3.7", R"(["Mint"])"), 120, 3, {"Mint"}, {"'level' 3.7", "read as 3"}},
        {record("120", "-2.5", R"(["Mint"])"), 120, 1, {"Mint"}, {"'level' -2.5", "'level' -2 is outside"}},
        {record("120", "1e300", R"(["Mint"])"), 120, Profile::MAX_LEVEL, {"Mint"}, {"'level' 1e+300"}},
        {record("120", "7", "null"), 120, 7, {}, {"'ownedSkins'", "its default is kept"}},
        {record("120", "7", R"(["Mint", 7])"), 120, 7, {}, {"'ownedSkins'"}},
        {record("120", "true", R"(["Mint"])"), 120, 1, {"Mint"}, {"'level'", "its default is kept"}},
        {record("120", "7", R"(["Mint"])", R"( {"coins": 0})"), 120, 7, {"Mint"}, {"after the record"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const UserData saved = LoadMended(c.stored, c.said);
        EXPECT_EQ(saved.coins, c.coins);
        EXPECT_EQ(saved.level, c.level);
        EXPECT_EQ(saved.ownedSkins, c.owned);
        // The fields around the bad one keep their values.
        EXPECT_EQ(saved.skinProgress, 0.5f);
        EXPECT_EQ(saved.unlockSkinIndex, 2);
        EXPECT_EQ(saved.currentSkin, "Mint");
        // A new record has `vip` false and `firstOpen` true, so the opposite values here come from
        // the stored text and not from defaults.
        EXPECT_TRUE(saved.vip);
        EXPECT_FALSE(saved.firstOpen);
    }
}

TEST_F(ProfileTest, CreateNewSkinProgressRestartsTowardsTheNextSkin) {
    Prefs::SetString(Profile::SAVE_NAME, R"({"skinProgress": 1, "unlockSkinIndex": 2})");
    Profile* profile = Profile::Instance();
    world.Frame(kFrame);
    // Whatever was written up to here is left out, so the count below belongs to
    // `CreateNewSkinProgress` alone.
    saves = 0;
    profile->CreateNewSkinProgress();
    EXPECT_EQ(profile->SkinProgress(), 0.0f);
    // The index moves on by one, from the stored 2, in the same call that empties the progress.
    EXPECT_EQ(profile->UnlockSkinIndex(), 3);
    world.Frame(kFrame);
    EXPECT_EQ(saves, 1);
}

TEST_F(ProfileTest, LevelAndBalanceWritesBeyondTheirRangesStoreTheNearestBoundWithAWarning) {
    Profile* profile = Profile::Instance();
    struct Case {
        // Wider than the `int` the setters take; it is cast back when written.
        int64_t written;
        int stored;
    };
    // The bounds 1 and `MAX_LEVEL` are valid levels and pass in silence. One step beyond, or the
    // extremes of `int`, give the nearer bound: 0 and −5 become 1, and `INT_MAX` becomes
    // `MAX_LEVEL`.
    const std::vector<Case> levels = {{1, 1},  {3, 3},  {Profile::MAX_LEVEL, Profile::MAX_LEVEL}, {Profile::MAX_LEVEL + 1, Profile::MAX_LEVEL},
                                      {0, 1}, {-5, 1}, {INT_MAX, Profile::MAX_LEVEL},            {INT_MIN, 1}};
    for (const Case& c : levels) {
        SCOPED_TRACE("level " + std::to_string(c.written));
        LogCapture log;
        profile->Level(static_cast<int>(c.written));
        EXPECT_EQ(profile->Level(), c.stored);
        EXPECT_EQ(profile->PlayLevel(), c.stored);
        // A warning is due exactly when the stored value differs from the written one. The log is
        // captured afresh in each pass, so the count belongs to this write.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.written == c.stored ? 0u : 1u);
    }
    // The lowest balance is 0, unlike the lowest level: −1500 is stored as 0.
    const std::vector<Case> balances = {{0, 0},   {120, 120}, {Profile::MAX_COINS, Profile::MAX_COINS}, {Profile::MAX_COINS + 1, Profile::MAX_COINS},
                                        {-1, 0}, {-1500, 0}, {INT_MAX, Profile::MAX_COINS},            {INT_MIN, 0}};
    for (const Case& c : balances) {
        SCOPED_TRACE("balance " + std::to_string(c.written));
        LogCapture log;
        profile->Coins(static_cast<int>(c.written));
        EXPECT_EQ(profile->Coins(), c.stored);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.written == c.stored ? 0u : 1u);
    }
}

TEST_F(ProfileTest, AddingGemsSaturatesAtTheBoundsInsteadOfOverflowing) {
    Profile* profile = Profile::Instance();
    struct Case {
        int start;
        int64_t added;
        int balance;
        bool saturated;
    };
    // `MAX_COINS` − 10 plus 35 would end 25 above the bound and stops at it. The cases with the
    // limits of `int64_t` would overflow if the sum were formed first and checked afterwards, so
    // the bound has to be found without that.
    const std::vector<Case> cases = {
        {100, 35, 135, false},
        {Profile::MAX_COINS - 10, 35, Profile::MAX_COINS, true},
        {Profile::MAX_COINS, INT_MAX, Profile::MAX_COINS, true},
        {Profile::MAX_COINS, std::numeric_limits<int64_t>::max(), Profile::MAX_COINS, true},
        {100, -35, 65, false},
        {10, -35, 0, true},
        {0, std::numeric_limits<int64_t>::min(), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.added));
        profile->Coins(c.start);
        // Opened after the starting balance is set, so only a warning from `AddCoins` is counted.
        LogCapture log;
        profile->AddCoins(c.added);
        EXPECT_EQ(profile->Coins(), c.balance);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.saturated ? 1u : 0u) << "a saturated sum is said";
    }
}

TEST_F(ProfileTest, NoWayOfSpendingTakesTheBalanceBelowZero) {
    Profile* profile = Profile::Instance();
    struct Case {
        const char* path;
        int start;
        std::function<void(Profile&)> spend;
        int balance;
    };
    // SpendCoins says whether it paid: exactly when the balance held the (non-negative) price.
    const auto spend = [](int price) {
        return [price](Profile& p) { EXPECT_EQ(p.SpendCoins(price), price >= 0 && price <= p.Coins()); };
    };
    // The ways of spending treat a shortage differently. `SpendCoins` refuses and leaves the
    // balance as it was, so 1499 stays 1499 for a price of 1500, and a negative price cannot be
    // used to gain coins. `AddCoins` and `Coins` go through and stop at zero: 1000 less 1500 gives
    // 0.
    const std::vector<Case> cases = {
        {"SpendCoins, the price exactly", 1500, spend(1500), 0},
        {"SpendCoins, one gem short", 1499, spend(1500), 1499},
        {"SpendCoins, twice the price", 3000, spend(1500), 1500},
        {"SpendCoins, nothing", 0, spend(0), 0},
        {"SpendCoins, a negative price", 100, spend(-5), 100},
        {"SpendCoins, the whole largest balance", Profile::MAX_COINS, spend(Profile::MAX_COINS), 0},
        {"AddCoins, more taken than held", 1000, [](Profile& p) { p.AddCoins(-1500); }, 0},
        {"AddCoins, the lowest amount", 10, [](Profile& p) { p.AddCoins(std::numeric_limits<int64_t>::min()); }, 0},
        {"Coins, a negative balance", 1000, [](Profile& p) { p.Coins(1000 - 1500); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        profile->Coins(c.start);
        c.spend(*profile);
        EXPECT_EQ(profile->Coins(), c.balance);
        EXPECT_GE(profile->Coins(), 0);
    }
}

TEST_F(ProfileTest, AStoredLevelBalanceOrProgressOutOfRangeIsMendedOnceAndTheTextKept) {
    struct Case {
        std::string stored;
        int level;
        int coins;
        float progress;
        std::vector<std::string> named;
    };
    // A record with two values out of range still gives a single warning that names both, as
    // `LoadMended` accepts just one line. Progress is held between 0 and 1, so 7 becomes 1 and
    // −0.5 becomes 0.
    const std::vector<Case> cases = {
        {R"({"level": -3, "coins": 40})", 1, 40, 0, {"'level' -3"}},
        {R"({"level": 0, "skinProgress": 0.5})", 1, 0, 0.5f, {"'level' 0"}},
        {R"({"level": 2000000000, "coins": 2147483000})", Profile::MAX_LEVEL, Profile::MAX_COINS, 0,
         {"'level' 2000000000", "'coins' 2147483000"}},
        {R"({"coins": -7, "skinProgress": 7})", 1, 0, 1, {"'coins' -7", "'skinProgress'"}},
        {R"({"level": 4, "skinProgress": -0.5})", 4, 0, 0, {"'skinProgress'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const UserData saved = LoadMended(c.stored, c.named);
        EXPECT_EQ(saved.level, c.level);
        EXPECT_EQ(saved.coins, c.coins);
        EXPECT_EQ(saved.skinProgress, c.progress);
    }
}

TEST_F(ProfileTest, ClearUserDataDeletesOnlyTheTwoSaveFilesOfTheDataFolderThenEveryKey) {
    // The process id keeps test runs that happen side by side out of each other's folder; what an
    // earlier run with the same id may have left is removed next.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("formula-runner-clear-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    const std::filesystem::path data = base / "data";
    const std::filesystem::path elsewhere = base / "cwd";
    std::filesystem::create_directories(data / "shop_save");  // a folder of that name is not a save file
    std::filesystem::create_directories(elsewhere);
    // One file that has to go and two that have to stay: another name in the data folder, and the
    // right name in the wrong folder.
    for (const auto& file : {data / "user.dat", data / "other.txt", elsewhere / "user.dat"}) std::ofstream(file) << "x";
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end, before the folder it points into is deleted.
    const std::filesystem::path previousCwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);

    // No data folder set: the working directory is not touched.
    engine::Application::SetPersistentDataPath({});
    // An unrelated setting, to show that all keys are cleared and not just the profile's, even
    // when there is no data folder.
    Prefs::SetInt("SoundOn", 0);
    Profile::ClearUserData();
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "user.dat"));
    EXPECT_FALSE(Prefs::HasKey("SoundOn"));

    engine::Application::SetPersistentDataPath(data);
    Prefs::SetString(Profile::SAVE_NAME, "{}");
    Profile::ClearUserData();
    EXPECT_FALSE(std::filesystem::exists(data / "user.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "shop_save"));
    EXPECT_TRUE(std::filesystem::exists(data / "other.txt"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "user.dat"));
    EXPECT_FALSE(Prefs::HasKey(Profile::SAVE_NAME));

    std::ofstream(data / "shop_save.tmp") << "x";
    // Removes the empty directory so that a plain file can take its name. The same name is now
    // deleted, while its neighbour ending in ".tmp" stays: names have to match in full.
    std::filesystem::remove(data / "shop_save");
    std::ofstream(data / "shop_save") << "x";
    Profile::ClearUserData();  // and no "user.dat" this time: nothing to complain about
    EXPECT_FALSE(std::filesystem::exists(data / "shop_save"));
    EXPECT_TRUE(std::filesystem::exists(data / "shop_save.tmp"));

    std::filesystem::current_path(previousCwd);
    engine::Application::SetPersistentDataPath({});
    std::filesystem::remove_all(base);
}

// Does without the `ProfileTest` fixture, whose store lives in memory, because this test needs
// real files that a second store can read.
TEST(ProfileRestartTest, TheProfileSurvivesARestartThroughTheFileStore) {
    // Declared outside both blocks, so the files of the first run are still there for the second.
    const testsupport::TempFolder folder("formula-runner-profile");
    {
        World world;
        Prefs::SetStore(std::make_unique<engine::FilePrefsStore>(folder.Path()));
        Profile::Instance()->Coins(345);
        Profile::Instance()->Level(6);
        world.Frame(kFrame);
        world.Quit();
        // Quitting has put the record in the store with `firstOpen` now false. The store must also
        // report a successful save, or the second start below would prove nothing.
        ASSERT_TRUE(Prefs::Save());
    }
    {
        World world;
        // A new store object on the same folder, so the values read below come from the files and
        // not from memory shared with the first run.
        Prefs::SetStore(std::make_unique<engine::FilePrefsStore>(folder.Path()));
        LogCapture log;
        Profile* profile = Profile::Instance();
        EXPECT_EQ(profile->Coins(), 345);
        EXPECT_EQ(profile->Level(), 6);
        EXPECT_FALSE(profile->FirstOpen());
        // No warning at all: the record was neither missing, which would log the first-start line,
        // nor in need of mending.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
    }
}

}  // namespace
