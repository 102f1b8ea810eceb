// The real executable, started headless as a child process on a prepared data folder: what a run
// that stops on the result screen leaves in the saved profile, and what a start makes of saved
// numbers at the edges of their ranges. Exit code, output and the saved files are checked.

#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, execv, pipe, dup2

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"
#include "engine/prefs/FilePrefsStore.h"
#include "playerdata/Profile.h"
#include "playerdata/UserData.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int exitCode = -1;
    /// stdout and stderr together.
    std::string output;
};

/// Runs the game binary with `args` and waits for it.
GameRun RunGame(const std::vector<std::string>& args) {
    std::vector<std::string> all = {FR_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(pipeFds[1]);
    GameRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

class SavedProgressRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
    }

    /// Stores `text` under `key` in the data folder's preferences file, as an earlier run would have.
    void Prepare(const char* key, const std::string& text) {
        engine::FilePrefsStore store(data);
        store.SetString(key, text);
        ASSERT_TRUE(store.Save());
    }
    /// What the data folder's preferences file holds under `key` now, if anything.
    std::optional<std::string> Saved(const char* key) const {
        engine::FilePrefsStore store(data);
        if (!store.HasKey(key)) return std::nullopt;
        return store.GetString(key);
    }
    UserData SavedProfile() const {
        UserData record;
        const std::optional<std::string> text = Saved(Profile::SAVE_NAME);
        EXPECT_TRUE(text && engine::Json::FromJson(*text, record)) << (text ? *text : "no saved profile");
        return record;
    }
    GameRun Play(std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--data-dir", data.string()});
        return RunGame(args);
    }
    nlohmann::json Report() const {
        std::ifstream in(report);
        return nlohmann::json::parse(in, nullptr, false);
    }

    testsupport::TempFolder tmp{"fr-saved-run"};
    fs::path data = tmp / "data";
    fs::path report = tmp / "report.json";
};

TEST_F(SavedProgressRunTest, ARunThatStopsOnTheResultScreenHasTheRunsGemsInTheSavedBalance) {
    Prepare(Profile::SAVE_NAME, R"({"coins": 100, "level": 1})");
    // The bot wins level 1; a headless run ends on the result screen, as a player quitting there.
    const GameRun run = Play({"--autoplay", "--frames", "3600", "--report", report.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json result = Report();
    ASSERT_TRUE(result.is_object()) << run.output;
    ASSERT_EQ(result["outcome"], "win");
    const int gems = result["gems"].get<int>();
    ASSERT_GT(gems, 0);
    EXPECT_EQ(result["end"]["scenes"].back(), "Result");
    const UserData saved = SavedProfile();
    EXPECT_EQ(saved.coins, 100 + gems) << "the balance before the run plus what the screen reported";
    EXPECT_EQ(saved.level, 2);
}

TEST_F(SavedProgressRunTest, SavedNumbersOutOfRangeAreMendedOnceWithTheOriginalKept) {
    const std::string stored = R"({"level": -3, "coins": 2147483000, "skinProgress": 7})";
    Prepare(Profile::SAVE_NAME, stored);
    const GameRun first = Play({"--frames", "5"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    for (const char* named : {"'level' -3", "'coins' 2147483000", "'skinProgress'"})
        EXPECT_NE(first.output.find(named), std::string::npos) << named << " in:\n" << first.output;
    const UserData saved = SavedProfile();
    EXPECT_EQ(saved.level, 1);
    EXPECT_EQ(saved.coins, Profile::MAX_COINS);
    EXPECT_EQ(saved.skinProgress, 1.0f);
    EXPECT_EQ(Saved(Profile::CORRUPT_SAVE_NAME), stored);

    const GameRun second = Play({"--frames", "5"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("mended"), std::string::npos) << "mended once:\n" << second.output;
    EXPECT_EQ(SavedProfile().level, 1);
}

TEST_F(SavedProgressRunTest, TheLastLevelNumberAndTheLargestBalanceHoldThroughAWin) {
    // The level flag beyond the last level number stores that one, with a warning.
    const GameRun flag = Play({"--level", "2147483647", "--frames", "5"});
    ASSERT_EQ(flag.exitCode, 0) << flag.output;
    EXPECT_NE(flag.output.find("2147483647"), std::string::npos) << flag.output;
    EXPECT_EQ(SavedProfile().level, Profile::MAX_LEVEL);

    // Won there with a balance a few gems short of the largest: neither wraps round.
    Prepare(Profile::SAVE_NAME, R"({"level": )" + std::to_string(Profile::MAX_LEVEL) + R"(, "coins": )" +
                                    std::to_string(Profile::MAX_COINS - 3) + "}");
    const GameRun run = Play({"--autoplay", "--frames", "3600", "--report", report.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    const nlohmann::json result = Report();
    ASSERT_TRUE(result.is_object()) << run.output;
    EXPECT_EQ(result["outcome"], "win") << "the bot wins the level the last level number plays";
    ASSERT_GT(result["gems"].get<int>(), 3);
    EXPECT_EQ(result["level"], Profile::MAX_LEVEL);
    const UserData saved = SavedProfile();
    EXPECT_EQ(saved.level, Profile::MAX_LEVEL);
    EXPECT_EQ(saved.coins, Profile::MAX_COINS);
}

}  // namespace
