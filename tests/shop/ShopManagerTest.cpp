/*
 * Tests ShopManager from stored text and catalogue to the answers it gives: which skins are owned,
 * worn, new, worked towards or drawn as a reward. A test writes a catalogue file and perhaps a
 * saved record, then calls Start, which builds a fresh world over the same store and returns that
 * world's shop. Both inputs must therefore be in place before Start, and a second Start plays the
 * part of restarting the application. Log captures tell a first start, a mended record and an
 * unreadable one apart, since each logs differently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Random.h"
#include "player/Player.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"
#include "support/GameWorld.h"
#include "support/SharedStore.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using Ids = std::vector<std::string>;
using ShopSave = ShopManager::ShopSave;

namespace {

/// A content folder of its own holding only a catalogue, so each test picks the skins it needs.
class ShopManagerTest : public ::testing::Test {
protected:
    // Until the first Start, what the test stores goes to the disk the starts open.
    void SetUp() override { disk.Open(); }

    // Creates the parent folders first, because a stream cannot open a file in a folder that does
    // not exist. The temporary stream closes at the end of its statement, so the text is on disk
    // before a later Start reads it. Writing the same path again replaces the file, which is how a
    // test changes its catalogue between starts.
    void WriteFile(const fs::path& relative, const std::string& text) {
        fs::create_directories((content / relative).parent_path());
        std::ofstream(content / relative) << text;
    }
    // Wraps the fields in the type and fields envelope in which the content folder holds an asset.
    void WriteCatalogue(const Ids& skins) {
        ShopData data;
        data.skinList = skins;
        WriteFile("ShopData.json", R"({"type": "ShopData", "fields": )" + engine::Json::ToJson(data) + "}");
    }
    // Writes the record straight to the preferences, past the shop, so a test can store ids the
    // shop itself would refuse.
    void Store(const ShopSave& record) { Prefs::SetString(ShopManager::SAVE_NAME, engine::Json::ToJson(record)); }

    /// Starts the application afresh (a new world), with the store as it is, and returns its shop.
    ShopManager* Start() {
        // The old world goes first; assigning alone would construct the new one while the old one
        // still existed. Tests take the returned pointer anew after each restart instead of using
        // an earlier one.
        world.reset();
        world = std::make_unique<test::GameWorld>(contentRoot);
        disk.Open();
        return ShopManager::Instance();
    }
    /// The profile first, so its own "Init game data!" stays out of the captures that follow.
    void SetCoins(int coins) { Profile::Instance()->Coins(coins); }

    // Must stay declared before contentRoot, whose initializer calls content.Path(); members are
    // initialized in the order of declaration.
    testsupport::TempFolder content{"formula-runner-shop"};
    /// What Start's worlds read: the test's own folder unless a test reads the shipped content.
    fs::path contentRoot = content.Path();
    // Declared before the world and so destroyed after it, which keeps the store there while the
    // world shuts down.
    test::SharedStore disk;
    std::unique_ptr<test::GameWorld> world;
};

// --- First start and changes ---------------------------------------------------------------------

TEST_F(ShopManagerTest, FirstStartOwnsAndWearsTheFirstSkinAndStoresNothingUntilAChange) {
    WriteCatalogue({"A", "B", "C"});
    LogCapture log;
    ShopManager* shop = Start();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Init shop data!"), 1u);
    EXPECT_EQ(shop->Record().owned, Ids{"A"});
    EXPECT_EQ(shop->CurrentSkin(), "A");
    EXPECT_EQ(shop->Data().skinList, (Ids{"A", "B", "C"}));
    // 1499 has to lie below UNLOCK_RANDOM_PRICE, or the coins alone would make HasNew true and
    // hide what the unlock below adds.
    SetCoins(1499);
    EXPECT_FALSE(shop->HasNew());
    EXPECT_FALSE(Prefs::HasKey(ShopManager::SAVE_NAME)) << "reading changes nothing in the store";

    // Granted without wearing: owned, new, and stored at once.
    shop->Unlock("B", false);
    EXPECT_EQ(shop->Record().owned, (Ids{"A", "B"}));
    EXPECT_EQ(shop->Record().newUnlocks, Ids{"B"});
    EXPECT_TRUE(shop->IsNew("B"));
    EXPECT_TRUE(shop->HasNew());
    ShopSave stored;
    // Parses the stored text back, so the check covers what a restart would read and not only the
    // record in memory.
    ASSERT_TRUE(engine::Json::FromJson(Prefs::GetString(ShopManager::SAVE_NAME), stored));
    EXPECT_EQ(stored, shop->Record());

    // Wearing it takes it off the new list.
    shop->CurrentSkin("B");
    EXPECT_EQ(shop->CurrentSkin(), "B");
    EXPECT_TRUE(shop->Record().newUnlocks.empty());
    EXPECT_FALSE(shop->HasNew());
    ASSERT_TRUE(engine::Json::FromJson(Prefs::GetString(ShopManager::SAVE_NAME), stored));
    EXPECT_EQ(stored.currentSkin, "B");

    // Enough gems for a random unlock is news by itself.
    SetCoins(ShopManager::UNLOCK_RANDOM_PRICE);
    EXPECT_TRUE(shop->HasNew());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ShopManagerTest, TheRecordIsStoredAsCompactJsonInFieldOrderAndReadBackOnTheNextStart) {
    WriteCatalogue({"Default", "A", "B"});
    ShopManager* shop = Start();
    // Default is worn already, but setting it still saves, and that gives a stored text to compare
    // on an otherwise untouched record.
    shop->CurrentSkin("Default");
    EXPECT_EQ(Prefs::GetString(ShopManager::SAVE_NAME),
              R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Default"})");

    shop->Unlock("A", true);
    shop->Claim("B");
    EXPECT_FALSE(shop->Owned("B")) << "a claim does not make the skin owned";
    const ShopSave before = shop->Record();
    // The fields are owned, newUnlocks, rvLocks and currentSkin. A was unlocked and worn, so it is
    // not new; the claim put B into both middle lists.
    EXPECT_EQ(before, (ShopSave{{"Default", "A"}, {"B"}, {"B"}, "A"}));

    // Captures from before the restart, so any line logged while loading is seen.
    LogCapture log;
    shop = Start();
    EXPECT_EQ(shop->Record(), before);
    EXPECT_TRUE(log.Entries().empty()) << "a stored record is no first start";
}

TEST_F(ShopManagerTest, UnlockOfAnOwnedSkinAppendsItAgainSoTheShopIsFullOneSkinEarly) {
    WriteCatalogue({"A", "B", "C"});
    ShopManager* shop = Start();
    shop->Unlock("B", true);
    EXPECT_FALSE(shop->IsFullSkin());
    shop->Unlock("B", true);
    EXPECT_EQ(shop->Record().owned, (Ids{"A", "B", "B"}));
    EXPECT_TRUE(shop->IsFullSkin()) << "three entries for three skins, though C is not owned";
    EXPECT_EQ(shop->SkinInProgress(2), "C") << "ownership itself is still by id";
    // C is the only skin not owned, so the draw has a single possible outcome and needs no seed.
    EXPECT_EQ(shop->RandomRewardSkin(), "C");
}

// --- The skin worked towards and random rewards --------------------------------------------------

struct ProgressCase {
    const char* name;
    Ids owned;
    int index;
    // Empty when there is no unowned skin left to work towards.
    const char* expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the struct's bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class SkinInProgressTest : public ShopManagerTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(SkinInProgressTest, OnDefaultAB) {
    WriteCatalogue({"Default", "A", "B"});
    Store({GetParam().owned, {}, {}, "Default"});
    EXPECT_EQ(Start()->SkinInProgress(GetParam().index), GetParam().expected);
}

// The index wraps around the three skins: 4 becomes 1, which is A, and -1 becomes 2, which is B.
// The lowest int leaves a remainder of -2, which wraps to 1 and so to A. If the skin found is
// owned, the first unowned one in catalogue order is taken instead. The lowest int is written as a
// subtraction because 2147483648 does not fit an int literal. Each name must be unique and
// alphanumeric, since it becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinInProgressTest,
    ::testing::Values(ProgressCase{"FourWrapsToA", {"Default"}, 4, "A"},
                      ProgressCase{"ZeroIsDefaultSoTheFirstNotOwned", {"Default"}, 0, "A"},
                      ProgressCase{"TwoIsB", {"Default"}, 2, "B"},
                      ProgressCase{"OwnedPicksTheFirstNotOwned", {"Default", "A"}, 1, "B"},
                      ProgressCase{"DefaultItselfWhenItIsTheFirstNotOwned", {"A"}, 0, "Default"},
                      ProgressCase{"NegativeCountsFromTheEnd", {"Default"}, -1, "B"},
                      ProgressCase{"LowestIndexDoesNotOverflow", {"Default"}, -2147483647 - 1, "A"},
                      ProgressCase{"EveryoneOwned", {"Default", "A", "B"}, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopManagerTest, RandomRewardSkinDrawsEveryUnownedSkinAndNoOther) {
    WriteCatalogue({"Default", "A", "B", "C"});
    Store({{"Default", "B"}, {}, {}, "Default"});
    ShopManager* shop = Start();
    engine::Random::InitState(11);
    std::map<std::string, int> draws;
    for (int i = 0; i < 400; ++i) ++draws[shop->RandomRewardSkin()];
    // Checked before the lookups below, because operator[] on a map inserts a missing key and
    // would change the size. Two entries mean that neither an owned skin nor the empty string was
    // ever drawn.
    ASSERT_EQ(draws.size(), 2u);
    // Two skins share 400 draws, so about 200 each with a deviation of 10; 150 leaves five
    // deviations of room.
    EXPECT_GT(draws["A"], 150);
    EXPECT_GT(draws["C"], 150);

    shop->Unlock("A", false);
    shop->Unlock("C", false);
    EXPECT_EQ(shop->RandomRewardSkin(), "");
    EXPECT_EQ(shop->SkinInProgress(3), "");
}

// --- Saved ids that are no skins ------------------------------------------------------------------

struct MendCase {
    const char* name;
    /// The stored text.
    std::string stored;
    // The record in memory after loading, which can differ from the stored text.
    ShopSave expected;
    /// Whether the load warns (one line).
    bool warns;
    /// Whether the stored text is kept under the corrupt key.
    bool copied = false;
};
void PrintTo(const MendCase& c, std::ostream* os) { *os << c.name; }

class StoredRecordTest : public ShopManagerTest, public ::testing::WithParamInterface<MendCase> {};

TEST_P(StoredRecordTest, WearsOnlyCatalogueSkinsAndNeverBuildsAPathOfTheRest) {
    WriteCatalogue({"Default", "A", "B"});
    // Stores raw text instead of using Store, since some cases are not a record at all.
    Prefs::SetString(ShopManager::SAVE_NAME, GetParam().stored);
    LogCapture log;
    ShopManager* shop = Start();
    EXPECT_EQ(shop->Record(), GetParam().expected);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), GetParam().warns ? 1u : 0u);
    // Even an unreadable record must not be reported as a first start; its warning is a different
    // one.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Init shop data!"), 0u);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << "no dropped id reached a resource lookup";
    EXPECT_EQ(Prefs::GetString(ShopManager::SAVE_NAME), GetParam().stored) << "stays until the next change";
    EXPECT_EQ(Prefs::GetString(ShopManager::CORRUPT_SAVE_NAME, "<none>"), GetParam().copied ? GetParam().stored : "<none>");
    EXPECT_EQ(shop->CurrentSkin(), GetParam().expected.currentSkin) << "only a catalogue skin is worn";
}

// OwnedWithJunk shows the rules together. Of its seven owned ids, "../x", the empty one and the
// one with a line break are dropped, Ghost stays although the catalogue lacks it, and the repeated
// A stays twice. "../x" is also dropped from newUnlocks but kept in rvLocks. Absent fields load as
// empty lists without a warning, and an absent worn skin becomes Default. The last two cases
// cannot be read as a record, so they give a first-start record and keep a copy of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredRecordTest,
    ::testing::Values(
        MendCase{"Valid", R"({"owned":["Default","B"],"newUnlocks":["A"],"rvLocks":[],"currentSkin":"B"})",
                 {{"Default", "B"}, {"A"}, {}, "B"}, false},
        MendCase{"UnknownWornSkin", R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Ghost"})",
                 {{"Default"}, {}, {}, "Default"}, true},
        MendCase{"UnsafeWornSkin", R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"../x"})",
                 {{"Default"}, {}, {}, "Default"}, true},
        MendCase{"WornSkinInAnotherFolder", R"({"owned":[],"newUnlocks":[],"rvLocks":[],"currentSkin":"Preview/A"})",
                 {{}, {}, {}, "Default"}, true},
        MendCase{"OwnedWithJunk",
                 R"({"owned":["Default","Ghost","../x","A","","a\nb","A"],"newUnlocks":["../x"],"rvLocks":["../x"],)"
                 R"("currentSkin":"A"})",
                 {{"Default", "Ghost", "A", "A"}, {}, {"../x"}, "A"}, true},
        MendCase{"NoWornSkinWearsTheDefault", R"({"owned":["A"]})", {{"A"}, {}, {}, "Default"}, false},
        MendCase{"UnreadableStartsAfreshWithACopyKept", "not json at all", {{"Default"}, {}, {}, "Default"}, true, true},
        MendCase{"WrongKindIsUnreadable", R"({"owned":"Default"})", {{"Default"}, {}, {}, "Default"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopManagerTest, TheWarningNamesTheIgnoredIdsAndTheSkinWornInstead) {
    WriteCatalogue({"Default", "A"});
    Store({{"Default", "Ghost"}, {}, {}, "../x"});
    LogCapture log;
    Start();
    // Both bad ids, one owned and one worn, are gathered in a single line.
    ASSERT_EQ(log.Entries().size(), 1u);
    const std::string& line = log.Entries()[0].message;
    EXPECT_NE(line.find(R"("Ghost", "../x")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"(so "Default" is worn)"), std::string::npos) << line;
}

TEST_F(ShopManagerTest, AnOwnedSkinTheCatalogueLostStaysOwnedUnwornUntilACatalogueBringsItBack) {
    WriteCatalogue({"Default", "A"});
    Store({{"Default", "Ghost"}, {}, {}, "Ghost"});
    ShopManager* shop = Start();
    EXPECT_EQ(shop->CurrentSkin(), "Default");
    EXPECT_TRUE(shop->Owned("Ghost"));
    // Owned holds two entries and the catalogue two skins, yet only Default counts, because Ghost
    // is not in the catalogue.
    EXPECT_FALSE(shop->IsFullSkin()) << "an id the catalogue does not have is no skin to count";
    EXPECT_EQ(shop->SkinInProgress(0), "A");
    shop->Unlock("A", false);
    EXPECT_TRUE(shop->IsFullSkin());
    ShopSave saved;
    ASSERT_TRUE(engine::Json::FromJson(Prefs::GetString(ShopManager::SAVE_NAME), saved));
    EXPECT_EQ(saved.owned, (Ids{"Default", "Ghost", "A"})) << "kept through a save";

    // Replaces the catalogue file; the next Start reads it against the record saved by the unlock
    // above.
    WriteCatalogue({"Default", "A", "Ghost"});
    shop = Start();
    EXPECT_TRUE(shop->Owned("Ghost"));
    // All three catalogue skins are now owned, as Ghost counts again without having been unlocked
    // anew.
    EXPECT_TRUE(shop->IsFullSkin());
    shop->CurrentSkin("Ghost");
    EXPECT_EQ(Start()->CurrentSkin(), "Ghost") << "worn again once the catalogue has it";
}

TEST_F(ShopManagerTest, UnreadableTextIsKeptOnceAndTheShippedCatalogueStartsAfresh) {
    // Has to be set before Start, which hands this path to the new world.
    contentRoot = test::SHIPPED_CONTENT;
    // The closing brace is missing, so the text cannot be parsed although its ids look valid.
    Prefs::SetString(ShopManager::SAVE_NAME, R"({"owned":["Default","Mint"],"currentSkin":"Mint")");
    LogCapture log;
    ShopManager* shop = Start();
    EXPECT_EQ(shop->Record(), (ShopSave{{"Default"}, {}, {}, "Default"})) << "as on a first start";
    // The record equals that of a first start, but the log must tell the two apart.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Init shop data!"), 0u);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'shop_save.corrupt'"));
    const std::string first = Prefs::GetString(ShopManager::CORRUPT_SAVE_NAME);
    EXPECT_EQ(first, R"({"owned":["Default","Mint"],"currentSkin":"Mint")");

    shop->CurrentSkin("Default");  // the next change overwrites the record, not the copy
    // A second unreadable text meets a corrupt key that is already filled, so this start must
    // leave the key alone.
    Prefs::SetString(ShopManager::SAVE_NAME, "second bad text");
    // Drops the first start's lines, so the check below can only match the second start's warning.
    log.Clear();
    Start();
    EXPECT_EQ(Prefs::GetString(ShopManager::CORRUPT_SAVE_NAME), first) << "the first copy is the one kept";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already kept"));
}

// --- Without a catalogue, and a catalogue with bad ids -------------------------------------------

TEST_F(ShopManagerTest, WithoutACatalogueTheRecordStillAnswersAndNothingWalksAMissingList) {
    ShopManager* shop = Start();  // no ShopData in the content
    EXPECT_FALSE(shop->HasCatalogue());
    EXPECT_TRUE(shop->Data().skinList.empty());
    // Nothing is owned without a catalogue, since there is no first skin to give; the worn skin
    // still falls back to the default name.
    EXPECT_TRUE(shop->Record().owned.empty());
    EXPECT_EQ(shop->CurrentSkin(), ShopManager::DEFAULT_SKIN) << "the skin loader keeps a placed default";
    EXPECT_EQ(shop->SkinInProgress(0), "");
    EXPECT_EQ(shop->RandomRewardSkin(), "");
    // Opened only here, so the single error counted below belongs to IsFullSkin and not to the
    // queries above.
    LogCapture log;
    EXPECT_TRUE(shop->IsFullSkin());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);

    // Safe stored ids cannot be checked against a catalogue and are kept; unsafe ones never are.
    Store({{"Robot", "../x"}, {}, {}, "Robot"});
    shop = Start();
    // Robot passes the check on the form of an id, the only one possible without a list, and so
    // stays owned and worn. "../x" fails it and is dropped.
    EXPECT_EQ(shop->Record(), (ShopSave{{"Robot"}, {}, {}, "Robot"}));
}

TEST_F(ShopManagerTest, CatalogueIdsThatAreNoPlainResourceNamesAreLeftOutWithAnError) {
    WriteCatalogue({"../Default", "A", "Skins/B", "C"});
    LogCapture log;
    ShopManager* shop = Start();
    EXPECT_EQ(shop->Data().skinList, (Ids{"A", "C"}));
    // One error for each id left out, "../Default" and "Skins/B".
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
    // The first skin is picked after the bad ids are gone, so A is worn although it was second in
    // the file.
    EXPECT_EQ(shop->CurrentSkin(), "A");
}

TEST_F(ShopManagerTest, ACatalogueThatListsASkinAgainKeepsItAtItsFirstPlaceWithAWarningNamingIt) {
    WriteCatalogue({"Default", "A", "A", "B", "Default", "A"});
    LogCapture log;
    ShopManager* shop = Start();
    EXPECT_EQ(shop->Data().skinList, (Ids{"Default", "A", "B"}));
    // Counts warnings by a part of their text, so the rest of the wording is left open.
    const auto lines = [&](const std::string& fragment) {
        return std::count_if(log.Entries().begin(), log.Entries().end(), [&](const engine::LogEntry& entry) {
            return entry.level == LogLevel::Warning && entry.message.find(fragment) != std::string::npos;
        });
    };
    // A stands at places 1, 2 and 5 counted from zero, which makes two repeats; Default, at 0 and
    // 4, makes one.
    EXPECT_EQ(lines(R"("A" more than once)"), 2) << "one line per repeat";
    EXPECT_EQ(lines(R"("Default" more than once)"), 1);
    shop->Unlock("A", true);
    shop->Unlock("B", true);
    // The count is taken against the three skins kept, not the six entries in the file; against
    // six the shop could not be full here.
    EXPECT_TRUE(shop->IsFullSkin()) << "three skins, all owned";
}

// --- Models and previews -------------------------------------------------------------------------

TEST_F(ShopManagerTest, ModelsAndPreviewsAreFoundByIdAndAnUnsafeIdIsAnError) {
    WriteCatalogue({"A"});
    WriteFile("Skins/A.json", R"({"name": "A"})");
    // Only the start of a PNG signature, as the test asks for the preview's path and not its
    // picture. The hex escape ends at P, which is no hex digit.
    WriteFile("Skins/Preview/A.png", "\x89PNG");
    ShopManager* shop = Start();
    LogCapture log;
    // Asserted rather than expected, since the next line dereferences the model and would crash on
    // null.
    ASSERT_NE(shop->GetSkinModel("A"), nullptr);
    EXPECT_EQ(shop->GetSkinModel("A")->GetRoot().GetName(), "A");
    // The result is a resource path without the file extension.
    EXPECT_EQ(shop->GetSkinPreview("A"), "Skins/Preview/A");
    EXPECT_EQ(shop->GetSkinModel("NoSuchSkin"), nullptr);
    EXPECT_EQ(shop->GetSkinPreview("NoSuchSkin"), "");
    EXPECT_TRUE(log.Entries().empty()) << "the caller decides what a missing skin means";

    // The first two would lead from the Skins folder to files that do exist here, so a null or
    // empty answer shows that the id was refused and not merely not found. The others are an empty
    // id and an absolute path.
    for (const char* unsafe : {"../ShopData", "Preview/A", "", "/etc/passwd"}) {
        SCOPED_TRACE(unsafe);
        log.Clear();
        EXPECT_EQ(shop->GetSkinModel(unsafe), nullptr);
        EXPECT_EQ(shop->GetSkinPreview(unsafe), "");
        // One error from the model lookup and one from the preview lookup; a well-formed id that
        // is missing logs nothing.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
    }
}

// --- The shipped content -------------------------------------------------------------------------

TEST_F(ShopManagerTest, TheShippedCatalogueStartsWithDefaultAndEverySkinIsABodyNamedLikeItsId) {
    contentRoot = test::SHIPPED_CONTENT;
    LogCapture log;
    ShopManager* shop = Start();
    const Ids& skins = shop->Data().skinList;
    ASSERT_GE(skins.size(), 4u);
    EXPECT_EQ(skins.front(), ShopManager::DEFAULT_SKIN);
    EXPECT_EQ(shop->CurrentSkin(), "Default");
    for (const std::string& id : skins) {
        SCOPED_TRACE(id);
        std::shared_ptr<const engine::Template> model = shop->GetSkinModel(id);
        // Stops the test at a missing model, which the lines below dereference; the trace above
        // names the skin.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetRoot().GetName(), id) << "a placed copy is recognised by its name";
        EXPECT_NE(model->GetRoot().GetComponent<Player>(), nullptr);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    // Loads the raw asset to compare with the shop's list. The shop leaves out repeats and
    // malformed ids, so equal lists mean that the shipped file contained neither.
    EXPECT_EQ(engine::Resources::LoadAsset<ShopData>(ShopManager::CATALOGUE_NAME)->skinList, skins)
        << "every skin is listed once";
}

}  // namespace
