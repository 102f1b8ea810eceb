/*
 * Exercises a store that keeps ints, floats and strings in prefs.json and the save before in
 * prefs.json.bak. A test usually saves two generations, damages a file, opens a new
 * FilePrefsStore, whose constructor does the loading, and then checks values, warnings and the
 * bytes on disk after Save. The "coins" value tells which file was read: 2 for the current one, 1
 * for the backup, 0 for neither. Load warnings come from the constructor, so a LogCapture must be
 * made before the store it watches.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>       // mkfifo, mknod
#include <sys/sysmacros.h>  // makedev
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/FilePrefsStore.h"

namespace fs = std::filesystem;
using engine::FilePrefsStore;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Gives each test its own store folder and the helpers to fill, damage and read it. The store
// works on real files, so nothing here stands in for the file system.
class FilePrefsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep parallel runs apart. The store gets the "data" folder
        // inside, which is not created here, and its parent is room for files that must lie
        // outside the store.
        folder = fs::temp_directory_path() /
                 ("formula-runner-prefs-" + std::to_string(::getpid()) + "-" + info->name()) / "data";
        // Clears what a broken-off run with the same process id may have left.
        fs::remove_all(folder.parent_path());
    }
    // Removes the parent, because some tests put files beside "data".
    void TearDown() override { fs::remove_all(folder.parent_path()); }

    fs::path File() const { return folder / "prefs.json"; }
    fs::path Backup() const { return folder / "prefs.json.bak"; }

    // Gives the bytes unchanged, and an empty string for a file that does not exist.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces the whole content and closes the file before returning. The folder must already
    // exist; otherwise nothing is written and no error shows.
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Saves {"coins": 1} and then {"coins": 2}, so prefs.json holds 2 and the backup holds 1.
    void SaveTwoGenerations() {
        FilePrefsStore store(folder);
        store.SetInt("coins", 1);
        store.SetString("user.dat", R"({"Coins":1})");
        ASSERT_TRUE(store.Save());
        store.SetInt("coins", 2);
        store.SetString("user.dat", R"({"Coins":2,"Skins":["red","blue"]})");
        // This second save is what moves the first one into prefs.json.bak; after one save there
        // is no backup yet.
        ASSERT_TRUE(store.Save());
    }

    // Where the store lives. It does not exist until a save or the test itself creates it.
    fs::path folder;
};

}  // namespace

TEST_F(FilePrefsStoreTest, AllThreeTypesRoundTripExactlyThroughTheFile) {
    // Values that a careless conversion would change: 0.1 and 1/3 have no exact binary form, -0.0
    // can lose its sign, 16777217 is already rounded to 16777216 as a float, and JSON has no
    // number for the infinities.
    const float floats[] = {0.5f,
                            0.1f,
                            1.0f / 3.0f,
                            -0.0f,
                            16777217.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // Text that is itself JSON. The backslash-u sequence in it is six plain characters and must
    // come back as such, beside real UTF-8 bytes, a tab and a line break.
    const std::string text = "{\"Coins\": 12, \"Name\": \"Ren\\u00e9e\"}\n\ttab \"quotes\" \\ caf\xc3\xa9 \xe2\x9c\x93";

    LogCapture log;
    {
        FilePrefsStore store(folder);  // the folder does not exist yet: Save creates it
        for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
        // Kept out of the array because the loop below compares exact bits, while for NaN only
        // being NaN is asked.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("user.dat", text);
        store.SetString("empty", "");
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
    }
    // The save goes through a temporary file, and a finished save leaves none behind.
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));

    FilePrefsStore loaded(folder);
    EXPECT_FALSE(loaded.Dirty());
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(floats[i]);
        // The default of 123 is in neither array, so a lost key cannot pass for a stored value.
        float value = loaded.GetFloat("f" + std::to_string(i), 123.0f);
        // Bits, not ==, because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(floats[i]));
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(loaded.GetInt("i" + std::to_string(i), 123), ints[i]);
    EXPECT_TRUE(std::isnan(loaded.GetFloat("nan")));
    EXPECT_EQ(loaded.GetString("user.dat"), text);
    EXPECT_EQ(loaded.GetString("empty", "x"), "");
    EXPECT_EQ(loaded.GetString(""), "empty key");
    // The 4 are "nan", "user.dat", "empty" and the empty key: 10 floats + 5 ints + 4 = 19.
    EXPECT_EQ(loaded.Values().size(), std::size(floats) + std::size(ints) + 4);
    EXPECT_EQ(log.Entries().size(), 0u);

    // The file is typed JSON that tools and people can read.
    nlohmann::json root = nlohmann::json::parse(Read(File()));
    EXPECT_EQ(root["format"], "formula-runner-prefs");
    EXPECT_EQ(root["version"], 1);
    // Every value is an object with one member, named after its type, so an int 1 and a float 1
    // stay distinct in the file.
    EXPECT_EQ(root["values"]["i1"], nlohmann::json({{"int", 1}}));
    EXPECT_EQ(root["values"]["f0"], nlohmann::json({{"float", 0.5}}));
    EXPECT_EQ(root["values"]["user.dat"], nlohmann::json({{"string", text}}));
}

// The file is written without building a JSON tree; its bytes must stay those of the tree dumped
// with two spaces, as saved files of earlier versions have them.
TEST_F(FilePrefsStoreTest, TheFileIsTheBytesOfTheSameValuesDumpedAsATree) {
    FilePrefsStore store(folder);
    store.SetString("user.dat", R"({"Coins":1500,"CurrentSkin":"Default","OwnedSkins":["Default"]})");
    // The length of 21 is given because the text holds a zero byte, at which a plain literal would
    // end.
    store.SetString("quote \" slash \\", std::string("line\nbreak\x01 nul\0 del\x7f", 21));
    // The key is valid UTF-8. The value ends with a sequence cut short and a stray byte, neither
    // of which is valid, to check how such bytes are written.
    store.SetString("caf\xC3\xA9", "\xF0\x9F\x8F\x81 and cut \xE2\x82 and stray \xFF");
    store.SetInt("MusicOn", 1);
    store.SetInt("lowest", std::numeric_limits<int32_t>::min());
    store.SetFloat("LevelListPosition", 0.1f);
    store.SetFloat("big", std::numeric_limits<float>::max());
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("whole", 3.0f);
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("inf", std::numeric_limits<float>::infinity());
    store.SetFloat("-inf", -std::numeric_limits<float>::infinity());
    ASSERT_TRUE(store.Save());

    using nlohmann::json;
    // The library keeps object keys sorted, so the expected text has them in sorted order whatever
    // the order of the Set calls above.
    json values = json::object();
    for (const auto& [key, value] : store.Values()) {
        if (const std::string* text = std::get_if<std::string>(&value)) {
            values[key] = {{"string", *text}};
        } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
            values[key] = {{"int", *number}};
        } else {
            const float f = std::get<float>(value);
            // The float is widened to double before it is written, so 0.1f appears as
            // 0.10000000149011612. NaN and the infinities are written as words, since JSON has no
            // numbers for them.
            values[key] = {{"float", std::isnan(f)   ? json("NaN")
                                     : std::isinf(f) ? json(f > 0 ? "Infinity" : "-Infinity")
                                                     : json(static_cast<double>(f))}};
        }
    }
    const json root = {{"format", FilePrefsStore::FORMAT_NAME}, {"version", FilePrefsStore::FORMAT_VERSION}, {"values", values}};
    // `false` leaves UTF-8 unescaped, and `replace` puts the replacement character where bytes are
    // invalid; with the default handler dump would throw on the cut sequence. The file also ends
    // with a line break that dump does not add.
    EXPECT_EQ(Read(File()), root.dump(2, ' ', false, json::error_handler_t::replace) + "\n");

    // An empty object is dumped as {} on one line, a different layout from one with members, so it
    // is compared as well.
    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    const json empty = {{"format", FilePrefsStore::FORMAT_NAME}, {"version", FilePrefsStore::FORMAT_VERSION}, {"values", json::object()}};
    EXPECT_EQ(Read(File()), empty.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

TEST_F(FilePrefsStoreTest, ATypeReplacedBeforeSavingReloadsAsTheNewType) {
    {
        FilePrefsStore store(folder);
        store.SetInt("MusicOn", 1);
        ASSERT_TRUE(store.Save());
        // A key holds one value of one type: the string takes the place of the int instead of
        // standing beside it.
        store.SetString("MusicOn", "yes");
        ASSERT_TRUE(store.Save());
    }
    FilePrefsStore loaded(folder);
    // Asking for the wrong type gives the caller's default; "yes" is not converted.
    EXPECT_EQ(loaded.GetInt("MusicOn", -1), -1);
    EXPECT_EQ(loaded.GetString("MusicOn"), "yes");
}

TEST_F(FilePrefsStoreTest, DeleteAllThenSaveLeavesAnEmptyFileThatReloadsEmpty) {
    SaveTwoGenerations();
    {
        FilePrefsStore store(folder);
        // This store has loaded coins = 2, so the deletion has to reach the file and not just an
        // empty memory.
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(nlohmann::json::parse(Read(File()))["values"], nlohmann::json::object());
    LogCapture log;
    FilePrefsStore loaded(folder);
    // An empty "values" object is a good file. Were it taken for damage, the backup from before
    // the deletion would bring the coins back.
    EXPECT_TRUE(loaded.Values().empty());
    EXPECT_FALSE(loaded.Dirty());
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(FilePrefsStoreTest, AMissingFileIsAnEmptyStoreWithoutAWarning) {
    LogCapture log;
    // Neither prefs.json nor a backup exists, as at a first start, and that is silent. A missing
    // prefs.json beside a backup does warn, as a later test shows.
    FilePrefsStore store(folder);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_FALSE(store.Dirty());
    // With nothing changed, Save succeeds without writing; an unused store is no failure.
    EXPECT_TRUE(store.Save()) << "nothing to write";
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(FilePrefsStoreTest, AFileCutOffMidWriteFallsBackToThePreviousCopy) {
    SaveTwoGenerations();
    const std::string full = Read(File());
    // Half of the text leaves the JSON objects unclosed, like a write that was interrupted.
    Write(File(), full.substr(0, full.size() / 2));
    const std::string backupBefore = Read(Backup());

    LogCapture log;
    FilePrefsStore store(folder);
    EXPECT_EQ(store.GetInt("coins"), 1);
    EXPECT_EQ(store.GetString("user.dat"), R"({"Coins":1})");
    // One warning carries all of it: the damaged file, the problem and the backup used instead.
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, File().string()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not valid JSON"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, Backup().string()));

    // The next save repairs prefs.json and must not push the good backup out with the damaged file.
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Read(Backup()), backupBefore);
    FilePrefsStore repaired(folder);
    EXPECT_EQ(repaired.GetInt("coins"), 1);
    // The load gave the first warning and the save that set the damaged file aside the second;
    // loading the repaired file adds none.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is kept as '" + (folder / "prefs.json.unreadable").string()));
}

TEST_F(FilePrefsStoreTest, ADamagedOrMissingFileFallsBackToThePreviousCopy) {
    // One way in which prefs.json can be unusable, with the words the warning must contain.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: prefs.json removed
        const char* problem;
    };
    // Every case has a good backup, so only the reason in the warning differs. A file of zero
    // bytes "is empty", while one with only white space fails as JSON.
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"garbage", std::string("\x00\xff\x13 PK garbage", 14), "not valid JSON"},
        {"whitespace", "  \n", "not valid JSON"},
        {"an array", "[1, 2, 3]", "not a preferences file"},
        {"another format", R"({"format":"other","version":1,"values":{}})", "not a preferences file"},
        {"no version", R"({"format":"formula-runner-prefs","values":{}})", "version (none)"},
        {"an older version", R"({"format":"formula-runner-prefs","version":0,"values":{}})", "version 0"},
        {"no values", R"({"format":"formula-runner-prefs","version":1})", "no \"values\" object"},
        {"values not an object", R"({"format":"formula-runner-prefs","version":1,"values":[]})", "no \"values\" object"},
        {"a folder", std::nullopt, "is a folder"},
        {"missing", std::nullopt, "is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts anew, because the case before has left its damage in the folder.
        fs::remove_all(folder);
        SaveTwoGenerations();
        if (c.content) {
            Write(File(), *c.content);
        } else {
            fs::remove(File());
            // The two cases without content are told apart by name, so "a folder" here must match
            // the table.
            if (std::string(c.name) == "a folder") fs::create_directory(File());
        }

        LogCapture log;
        FilePrefsStore store(folder);
        EXPECT_EQ(store.GetInt("coins"), 1);
        // Fatal, because the message two checks below reads the first log entry.
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, File().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.problem)) << log.Entries()[0].message;
    }
}

TEST_F(FilePrefsStoreTest, AnythingButAPlainFileOfASaneSizeIsDamagedAndNeverBlocksTheLoad) {
    // Each would otherwise hang the start (a pipe), read without end (a device) or fill the memory
    // (a huge file) at every start; a link is not followed even to a good store.
    const fs::path outside = folder.parent_path() / "outside.json";
    // An obstacle to put at prefs.json's path and the words expected after the path in the
    // warning.
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: this machine cannot make it
        const char* problem;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "is a pipe"},
        {"a device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; },
         "is a device"},
        {"a link to a device", [](const fs::path& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }, "is a link"},
        {"a link to a good store",
         [&](const fs::path& p) {
             // The target is a valid store holding 9, so a load that followed the link would show
             // 9 and not the backup's 1.
             Write(outside, R"({"format":"formula-runner-prefs","version":1,"values":{"coins":{"int":9}}})");
             return ::symlink(outside.c_str(), p.c_str()) == 0;
         },
         "is a link"},
        {"one byte over the cap",
         [](const fs::path& p) {
             // One byte is written and truncate then stretches the file to 8388609 bytes, one over
             // the cap, without writing them all.
             std::ofstream(p) << "{";
             return ::truncate(p.c_str(), static_cast<off_t>(FilePrefsStore::MAX_FILE_BYTES + 1)) == 0;
         },
         "is 8388609 bytes, more than the 8388608"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        SaveTwoGenerations();
        // The path must be free, since creating a pipe, device or link fails where a file already
        // exists.
        fs::remove(File());
        // Making a device usually needs privileges an ordinary user lacks. Such a case is left out
        // with a note instead of failing the test.
        if (!c.make(File())) {
            std::cout << "[ note     ] cannot make " << c.name << " here (" << std::strerror(errno) << "); case left out\n";
            continue;
        }
        LogCapture log;
        FilePrefsStore store(folder);
        EXPECT_EQ(store.GetInt("coins"), 1) << "the backup, not the file in the way";
        // Values taken from the backup are not yet in prefs.json, so the store counts as changed
        // and the next save writes them there.
        EXPECT_TRUE(store.Dirty());
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        // The quote that closes the path is part of the search text, which ties the problem to
        // prefs.json and not to the backup named in the same warning.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, File().string() + "' " + c.problem)) << log.Entries()[0].message;
    }
    // A store right at the cap is still read: the cap is on the size, not on what the file says.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string big = R"({"format":"formula-runner-prefs","version":1,"values":{"coins":{"int":4}}})";
    // Blanks after the closing brace are still valid JSON, so the padding brings the file to
    // exactly the cap without changing what it says.
    big.resize(FilePrefsStore::MAX_FILE_BYTES, ' ');
    Write(File(), big);
    LogCapture log;
    EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 4);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(FilePrefsStoreTest, BothFilesBadGiveAnEmptyStoreWithAWarningForEachFallback) {
    // Contents for both files, and the reason expected for refusing the backup.
    struct Case {
        const char* name;
        std::string current;
        std::optional<std::string> backup;  // nullopt: no backup
        const char* backupProblem;
    };
    const Case cases[] = {
        {"both garbage", "garbage", "more garbage", "not valid JSON"},
        {"cut off, backup empty", R"({"format":"formula-runner-prefs","ver)", "", "is empty"},
        {"empty, backup wrong shape", "", "[]", "not a preferences file"},
        {"garbage, no backup", "}{", std::nullopt, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Write(File(), c.current);
        if (c.backup) Write(Backup(), *c.backup);

        LogCapture log;
        FilePrefsStore store(folder);
        EXPECT_TRUE(store.Values().empty());
        // Unlike a load from the backup, this one has found nothing worth writing, so an untouched
        // store does not replace the damaged files.
        EXPECT_FALSE(store.Dirty());
        // One warning for turning from prefs.json to the backup, one for turning from the backup
        // to empty preferences.
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 2u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, File().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, Backup().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.backupProblem));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "starting with empty preferences"));

        // The store still works and replaces the damaged file.
        store.SetInt("coins", 5);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 5);
    }
}

TEST_F(FilePrefsStoreTest, EntriesOfTheWrongShapeAreSkippedOneWarningEach) {
    fs::create_directories(folder);
    // Two good entries and nine bad ones. An entry needs exactly one known type with a fitting
    // value: 3000000000 is above the int32 limit of 2147483647, 1e300 is beyond a float's range,
    // and 1.5 is not cut down to an int. A whole number such as 2 does serve as a float.
    Write(File(), R"({"format":"formula-runner-prefs","version":1,"values":{
        "good": {"int": 3},
        "wholeFloat": {"float": 2},
        "bare": 5,
        "textInt": {"int": "x"},
        "twoTypes": {"int": 1, "float": 2.0},
        "tooBig": {"int": 3000000000},
        "fraction": {"int": 1.5},
        "hugeFloat": {"float": 1e300},
        "badFloatWord": {"float": "lots"},
        "unknownType": {"bool": true},
        "nullString": {"string": null}
    }})");
    LogCapture log;
    FilePrefsStore store(folder);
    EXPECT_EQ(store.GetInt("good"), 3);
    EXPECT_EQ(store.GetFloat("wholeFloat"), 2.0f);
    // A bad entry costs only itself: its neighbours load, and the file as a whole is not treated
    // as damaged.
    EXPECT_EQ(store.Values().size(), 2u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 9u);
    for (const char* key : {"bare", "textInt", "twoTypes", "tooBig", "fraction", "hugeFloat", "badFloatWord",
                            "unknownType", "nullString"})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("skipped entry '") + key + "'")) << key;
}

TEST_F(FilePrefsStoreTest, ALeftoverTempFileFromACrashIsIgnoredAndRemoved) {
    SaveTwoGenerations();
    // A complete, valid store holding 9. Only the rename makes a save count, so even a whole
    // temporary file must not be taken for the newest state.
    Write(folder / "prefs.json.tmp", R"({"format":"formula-runner-prefs","version":1,"values":{"coins":{"int":9}}})");
    Write(folder / "prefs.json.bak.tmp", "half a back");

    LogCapture log;
    FilePrefsStore store(folder);
    EXPECT_EQ(store.GetInt("coins"), 2);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp")) << "removed at load, not left until a save";
    EXPECT_FALSE(fs::exists(folder / "prefs.json.bak.tmp"));

    store.SetInt("coins", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 3);
    // Emptying prefs.json forces the next load onto the backup, which shows what the save put
    // there.
    Write(File(), "");
    EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 2) << "the backup is the save before";
}

TEST_F(FilePrefsStoreTest, AStoreFileThatCannotBeReadIsKeptUnderAnotherNameBeforeASaveReplacesIt) {
    // The name that the first file set aside receives; further ones get a number after it.
    const fs::path copy = folder / "prefs.json.unreadable";
    // A kind of damage, applied after two good saves, and the coins the load should then find.
    struct Case {
        const char* name;
        bool backup;  // a good backup from SaveTwoGenerations; else none
        std::function<void()> damage;
        int32_t loaded;  // coins after the load
    };
    // The folder case has another folder inside, so it cannot be deleted as an empty one could; it
    // has to be moved aside whole.
    const Case cases[] = {
        {"damaged, no backup", false, [&] { Write(File(), "{\"format\": \"formula-runner-prefs\", \"ver"); }, 0},
        {"damaged, a good backup", true, [&] { Write(File(), "\x01\xfe garbage"); }, 1},
        {"a folder in its place", true, [&] { fs::remove(File()); fs::create_directories(File() / "inside"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        SaveTwoGenerations();
        if (!c.backup) fs::remove(Backup());
        c.damage();
        // Noted before the store is opened, because the save moves the damaged item away from this
        // path.
        const bool isFolder = fs::is_directory(File());
        const std::string damaged = isFolder ? std::string() : Read(File());
        const std::string backupBefore = c.backup ? Read(Backup()) : std::string();

        LogCapture log;
        FilePrefsStore store(folder);
        EXPECT_EQ(store.GetInt("coins"), c.loaded);
        EXPECT_FALSE(fs::exists(copy)) << "loading alone changes nothing";
        store.SetInt("coins", 5);
        ASSERT_TRUE(store.Save()) << (log.Entries().empty() ? "" : log.Entries().back().message);
        // The player's unreadable data is moved, not lost, and the log says where it went.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is kept as '" + copy.string() + "'"));
        if (isFolder)
            EXPECT_TRUE(fs::is_directory(copy / "inside"));
        else
            EXPECT_EQ(Read(copy), damaged);
        // A save normally turns prefs.json into the new backup. A damaged one must not take that
        // way, or the last good copy would be gone.
        if (c.backup) {
            EXPECT_EQ(Read(Backup()), backupBefore) << "the good backup is not pushed out";
        }
        EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 5);
    }
}

TEST_F(FilePrefsStoreTest, BothStoreFilesUnreadableAreBothKeptAndRepeatedDamageKeepsTheLatestCopies) {
    fs::create_directories(folder);
    // Both files are bad, so nothing is loaded and each must be set aside when its own turn to be
    // replaced comes.
    Write(File(), "first damage");
    Write(Backup(), "damaged backup");
    LogCapture quiet;  // each damaged file is warned of; what matters here is what is kept
    {
        FilePrefsStore store(folder);
        store.SetInt("coins", 1);
        ASSERT_TRUE(store.Save());  // prefs.json replaced: its copy kept
        store.SetInt("coins", 2);
        ASSERT_TRUE(store.Save());  // the backup replaced by the save before: its copy kept too
    }
    EXPECT_EQ(Read(folder / "prefs.json.unreadable"), "first damage");
    // The number follows the order of setting aside, not which file it was: the backup came
    // second.
    EXPECT_EQ(Read(folder / "prefs.json.unreadable.2"), "damaged backup");

    // Damage again and again: the names run out at the cap and the last one takes the newest.
    for (int n = 3; n <= FilePrefsStore::MAX_UNREADABLE_COPIES + 2; ++n) {
        Write(File(), "damage " + std::to_string(n));
        FilePrefsStore store(folder);
        store.SetInt("coins", n);
        ASSERT_TRUE(store.Save());
    }
    int copies = 0;
    // Counts the name without a number together with the numbered ones; each match adds 1.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        copies += entry.path().filename().string().starts_with("prefs.json.unreadable");
    EXPECT_EQ(copies, FilePrefsStore::MAX_UNREADABLE_COPIES);
    EXPECT_EQ(Read(folder / "prefs.json.unreadable.9"), "damage 9");
    EXPECT_EQ(Read(folder / "prefs.json.unreadable.10"),
              "damage " + std::to_string(FilePrefsStore::MAX_UNREADABLE_COPIES + 2));
}

TEST_F(FilePrefsStoreTest, AStoreFromANewerVersionIsNeverReplacedAndTheGamePlaysWithoutSaving) {
    // Well formed and one above the version this store writes. Its 99 coins would show at once if
    // any of it were loaded.
    const std::string newer = R"({"format":"formula-runner-prefs","version":2,"values":{"coins":{"int":99}}})";
    // Which of the two files comes from the newer version, and what may still be loaded beside it.
    struct Case {
        const char* name;
        bool newerIsBackup;  // else prefs.json is the newer one
        bool backup;         // a good backup of ours beside a newer prefs.json
        int32_t loaded;
    };
    // A backup of our own version is still used for playing, hence 1. A newer backup is not read
    // for values, hence 0 in the last case.
    const Case cases[] = {
        {"newer file, our backup", false, true, 1},
        {"newer file, no backup", false, false, 0},
        {"damaged file, newer backup", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        SaveTwoGenerations();
        if (!c.backup) fs::remove(Backup());
        // Comes after the removal above, so the newer text is the only thing at its path.
        Write(c.newerIsBackup ? Backup() : File(), newer);
        if (c.newerIsBackup) Write(File(), "damaged");
        // Without a backup this is an empty string, so the comparison at the end also notices a
        // backup written where there was none.
        const std::string fileBefore = Read(File()), backupBefore = Read(Backup());

        LogCapture log;
        FilePrefsStore store(folder);
        EXPECT_EQ(store.NotSavingBecause(), FilePrefsStore::NotSaving::NewerVersion);
        EXPECT_EQ(store.GetInt("coins"), c.loaded);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "newer version of the game (format version 2"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "playing without saving"));
        // The change is accepted in memory; it just does not reach the disk.
        store.SetInt("coins", 7);
        EXPECT_TRUE(store.Save()) << "not saving is no failure";
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
        EXPECT_EQ(Read(File()), fileBefore);
        EXPECT_EQ(Read(Backup()), backupBefore);
        // The save stops before the temporary file, so no trace of it is left in the folder.
        EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
    }
}

TEST_F(FilePrefsStoreTest, LinksUnderTheTemporaryNamesAreReplacedNeverWrittenThrough) {
    SaveTwoGenerations();
    const fs::path victim = folder.parent_path() / "victim.txt";
    const fs::path missing = folder.parent_path() / "not-there.txt";
    Write(victim, "someone else's file");
    // Opening this name for writing would follow the link and overwrite the victim.
    fs::create_symlink(victim, folder / "prefs.json.tmp");
    // A link to nothing is the other case: a write through it would create the target.
    fs::create_symlink(missing, folder / "prefs.json.bak.tmp");

    FilePrefsStore store(folder);
    store.SetInt("coins", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Read(victim), "someone else's file");
    // symlink_status looks at the path itself without following links, so even a dangling link
    // there would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
    // Had the link been used as the temporary file, the rename would have put the link itself at
    // prefs.json.
    EXPECT_FALSE(fs::is_symlink(File()));
    EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 3);
    // Makes the next load use the backup, which must hold the 2 from before this save.
    Write(File(), "");
    EXPECT_EQ(FilePrefsStore(folder).GetInt("coins"), 2) << "the backup is still the save before";
}

TEST_F(FilePrefsStoreTest, AFailedSaveLogsAnErrorAndKeepsTheValues) {
    fs::create_directories(folder);
    // A plain file where a folder is needed makes creating "data" fail for every user. Withdrawn
    // write permission would not stop a run as root.
    Write(folder / "not-a-folder", "x");
    LogCapture log;
    FilePrefsStore store(folder / "not-a-folder" / "data");
    EXPECT_EQ(log.Entries().size(), 0u) << "an unreachable folder holds no file: nothing to warn about";

    store.SetString("user.dat", "progress");
    EXPECT_FALSE(store.Save());
    // One error for the whole attempt, which names the path that stood in the way.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not-a-folder"));
    EXPECT_EQ(store.GetString("user.dat"), "progress");
    EXPECT_TRUE(store.Dirty()) << "a later save must try again";
}
