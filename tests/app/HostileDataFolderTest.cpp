// The game's executable against a data folder someone has tampered with, or that the machine cannot
// keep: each run must end by itself with exit 0, say what it found, keep the player's progress and
// write nothing outside the data folder.

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // symlink

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::GameExit;
using testsupport::RunGame;

namespace {

/// A store the game can read, holding one value no game code writes, so a run that ends with it in
/// prefs.json kept what was saved before.
constexpr const char* kGoodStore =
    R"({"format": "formula-runner-prefs", "version": 1, "values": {"probe": {"int": 7}}})";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The "probe" value of a store file, or -1 when the file is not a store or has none.
int Probe(const fs::path& file) {
    const nlohmann::json root = nlohmann::json::parse(Read(file), nullptr, false);
    if (!root.is_object() || !root.contains("values") || !root["values"].contains("probe")) return -1;
    return root["values"]["probe"].value("int", -1);
}

class HostileDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(data); }

    /// A headless run of `frames` on the data folder; `more` after the usual flags.
    GameExit Play(int frames = 30, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--data-dir", data.string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunGame(args, 60);
    }

    /// Checks that the run ended by itself with `code`, and that nothing beside the data folder changed.
    void ExpectCleanEnd(const GameExit& run, const std::map<std::string, std::string>& before, int code = 0) {
        EXPECT_FALSE(run.timedOut) << "the run hung; its log:\n" << run.err;
        EXPECT_EQ(run.signal, 0) << run.err;
        EXPECT_EQ(run.code, code) << run.err;
        EXPECT_EQ(testsupport::Snapshot(tmp.Path(), data), before) << "something outside the data folder changed";
    }

    testsupport::TempFolder tmp{"fr-hostile"};
    const fs::path data = tmp / "data";
    const fs::path outside = tmp / "outside";
};

}  // namespace

TEST_F(HostileDataFolderTest, AStoreThatIsNoPlainFileOfASaneSizeFallsBackToTheBackup) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a pipe (the start waited for ever)", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "is a pipe"},
        {"a link to a device (read without end)", [](const fs::path& p) { ::symlink("/dev/zero", p.c_str()); },
         "is a link"},
        {"a huge file (all the memory at every start)",
         [](const fs::path& p) {
             Write(p, "{\"format\": ");
             fs::resize_file(p, 64ull << 30);  // sparse: takes no room on the disk
         },
         "is 68719476736 bytes, more than the 8388608"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        Write(data / "prefs.json.bak", kGoodStore);
        c.make(data / "prefs.json");
        const auto before = testsupport::Snapshot(tmp.Path(), data);

        const GameExit run = Play();
        ExpectCleanEnd(run, before);
        EXPECT_NE(run.err.find("prefs.json' " + std::string(c.says)), std::string::npos) << run.err;
        EXPECT_EQ(Probe(data / "prefs.json"), 7) << "the backup's values, saved at quit";
    }
}

TEST_F(HostileDataFolderTest, LinksInTheDataFolderAreNeverWrittenThrough) {
    fs::create_directories(outside / "state-elsewhere");
    Write(outside / "victim", "someone else's file\n");
    const fs::path state = data / "state";
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links;  // link, target
        const char* says;
    };
    const Case cases[] = {
        {"the files the game writes",
         {{data / "prefs.json.tmp", outside / "victim"},
          {data / "prefs.json.bak.tmp", outside / "made-by-the-backup"},
          {state / "analytics.jsonl", outside / "victim"},
          {state / "formula-runner.log", outside / "victim"},
          {state / "formula-runner.log.1", outside / "made-by-the-log"}},
         "analytics: cannot write"},
        {"the state folder", {{state, outside / "state-elsewhere"}}, "state' is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(state);
        Write(data / "prefs.json", kGoodStore);
        for (const auto& [link, target] : c.links) {
            fs::remove(link);
            fs::create_symlink(target, link);
        }
        const auto before = testsupport::Snapshot(tmp.Path(), data);

        // Long enough for the level's start to reach analytics and for a save or two.
        const GameExit run = Play(240, {"--autoplay", "--level", "1"});
        ExpectCleanEnd(run, before);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Probe(data / "prefs.json"), 7);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "prefs.json")));
    }
}

TEST_F(HostileDataFolderTest, ProgressThatCannotBeReadIsKeptAndANewerGamesStoreIsNeverOverwritten) {
    const std::string newer =
        R"({"format": "formula-runner-prefs", "version": 2, "values": {"user.dat": {"bytes": "AAEC"}}})";
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> backup;
        const char* says;
    };
    const Case cases[] = {
        {"damaged, no backup", "{\"format\": \"formula-runner-prefs\", \"values\": {\"user.d", std::nullopt,
         "is kept as"},
        {"damaged and newer than its backup", "\x89PNG garbage", kGoodStore, "is kept as"},
        {"a newer game's store beside our backup", newer, kGoodStore, "toast: Progress is not saved"},
        {"a newer game's store alone", newer, std::nullopt, "newer version of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        Write(data / "prefs.json", c.file);
        if (c.backup) Write(data / "prefs.json.bak", *c.backup);
        // What a save killed half-way leaves behind.
        Write(data / "prefs.json.tmp", "{\"format\": \"formula-runner-pr");
        const auto before = testsupport::Snapshot(tmp.Path(), data);

        const GameExit run = Play(120, {"--autoplay", "--level", "1"});
        ExpectCleanEnd(run, before);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        const bool newerStore = c.file == newer;
        if (newerStore) {
            EXPECT_EQ(Read(data / "prefs.json"), newer) << "never replaced";
            EXPECT_EQ(Read(data / "prefs.json.bak"), c.backup.value_or(""));
            EXPECT_FALSE(fs::exists(data / "prefs.json.unreadable"));
            EXPECT_TRUE(fs::exists(data / "prefs.json.tmp")) << "a newer game's leftovers are its own";
        } else {
            EXPECT_EQ(Read(data / "prefs.json.unreadable"), c.file) << "the damaged store, as it was";
            EXPECT_EQ(Probe(data / "prefs.json"), c.backup ? 7 : -1);
            EXPECT_FALSE(fs::exists(data / "prefs.json.tmp")) << "the leftover of a killed save is cleaned up";
        }
    }
}

TEST_F(HostileDataFolderTest, OnANearlyFullDiskAnalyticsGiveWayAndTheWinIsSaved) {
    // A real small disk, as on a phone with no room left: the data folder is a tmpfs of its own.
    testsupport::Mount disk = testsupport::Mount::Tmpfs(data, 1024);
    if (!disk.Ok()) GTEST_SKIP() << disk.Error() << " (the sink's free-space probe is tested in AnalyticsSinkTest)";
    // Less free than analytics keep for saves, more than a save needs.
    testsupport::FillDiskLeaving(data / "other-apps", 96 * 1024);
    const auto before = testsupport::Snapshot(tmp.Path(), data);

    const GameExit run = Play(3600, {"--autoplay", "--level", "1", "--report", (data / "report.json").string()});
    ExpectCleanEnd(run, before);
    EXPECT_NE(run.err.find("to keep room for saving the game"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Preferences not saved"), std::string::npos) << run.err;
    const fs::path analytics = data / "state" / "analytics.jsonl";
    EXPECT_TRUE(!fs::exists(analytics) || fs::file_size(analytics) == 0) << "analytics took the saves' room";
    const nlohmann::json saved = nlohmann::json::parse(Read(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << Read(data / "prefs.json");
    const nlohmann::json profile =
        nlohmann::json::parse(saved["values"]["user.dat"].value("string", ""), nullptr, false);
    EXPECT_EQ(profile.value("level", 0), 2) << "the win of level 1 is saved";
}

TEST_F(HostileDataFolderTest, AReadOnlyDataFolderIsPlayedWithoutSavingAndANotice) {
    Write(data / "prefs.json", kGoodStore);
    fs::create_directories(data / "state");
    // Root ignores mode bits, so only a read-only mount makes a folder nobody can write.
    testsupport::Mount readOnly = testsupport::Mount::ReadOnly(data);
    if (!readOnly.Ok()) GTEST_SKIP() << readOnly.Error();
    const auto before = testsupport::Snapshot(tmp.Path());

    const GameExit run = Play(240, {"--autoplay", "--level", "1"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("cannot write to the data folder '" + data.string() + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("toast: Progress is not saved: the save folder cannot be written"), std::string::npos);
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << "no failed save, no failed log file: " << run.err;
    EXPECT_EQ(testsupport::Snapshot(tmp.Path()), before) << "nothing written anywhere";
    EXPECT_EQ(Probe(data / "prefs.json"), 7) << "the saved progress was still read";
}

TEST_F(HostileDataFolderTest, RawBytesFromAGarbageStoreReachTheLogOnlyEscaped) {
    // Garbage whose bytes the JSON error quotes, and a backup whose key (quoted in its warning) holds
    // a line break and a terminal control.
    Write(data / "prefs.json", "\"\xff\xfe\x1b[2J");
    Write(data / "prefs.json.bak", R"({"format": "formula-runner-prefs", "version": 1, "values": {)"
                                   R"("x\n[error] forged\u001b[2J": 5}})");
    const auto before = testsupport::Snapshot(tmp.Path(), data);

    const GameExit run = Play();
    ExpectCleanEnd(run, before);
    const std::string log = Read(data / "state" / "formula-runner.log");
    for (const std::string& text : {run.err, log}) {
        EXPECT_NE(text.find("last read: '\"\\xff'"), std::string::npos) << text;
        EXPECT_NE(text.find("skipped entry 'x\\x0a[error] forged\\x1b[2J'"), std::string::npos) << text;
        EXPECT_EQ(text.find("\n[error] forged"), std::string::npos);
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find('\xff'), std::string::npos);
    }
}

TEST_F(HostileDataFolderTest, AnInputScriptThatNeverEndsIsRefusedPromptly) {
    const GameExit run = Play(30, {"--input", "/dev/zero"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("--input '/dev/zero': the file is larger than"), std::string::npos) << run.err;
}
