// The saves under abuse: game sessions in child processes write the profile and the shop record
// through the real file store, and are killed at random moments or run out of room to write. What
// the next session would load must always be one whole save.

#include <fcntl.h>         // pipe2
#include <poll.h>          // poll
#include <sys/resource.h>  // setrlimit
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // fork, _exit

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/Profile.h"
#include "playerdata/UserData.h"
#include "shop/ShopManager.h"
#include "support/AppWorld.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::FilePrefsStore;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int KILL_ROUNDS = 200;
constexpr int MIN_KILL_WINDOW_MICROSECONDS = 5000;
constexpr uint32_t KILL_SEED = 1206;
// Sent instead of an iteration when a child cannot go on.
constexpr int32_t CHILD_SETUP_FAILED = -1;
constexpr int32_t CHILD_SAVE_FAILED = -2;

/// The skin iteration `n` wears, so the shop record tells which iteration wrote it.
std::string SkinOf(int32_t n) { return "Skin" + std::to_string(n); }

// A pipe write of a few bytes is atomic, so the reader sees whole numbers even after a kill.
void Send(int fd, int32_t value) {
    if (::write(fd, &value, sizeof value) != sizeof value) _exit(3);
}

/// Reads one number, waiting at most `seconds`; false on timeout or end of the pipe.
bool Receive(int fd, int32_t& value, int seconds) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, seconds * 1000) != 1) return false;
    return ::read(fd, &value, sizeof value) == sizeof value;
}

/// Everything left in the pipe once the writer is gone.
std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

/// One game session in this (child) process, set up as a run sets it up: the file store on `data`,
/// a content folder without a catalogue (so the shop wears any plain id), the profile and the shop.
class Session {
public:
    Session(const fs::path& data, const fs::path& content) : world_(content) {
        Prefs::SetStore(std::make_unique<FilePrefsStore>(data));
        profile = Profile::Instance();
        shop = ShopManager::Instance();
    }

    /// Makes iteration `n` the state in memory and lets a frame run, in which the profile hands its
    /// record to the store.
    void Play(int32_t n) {
        profile->Coins(n);
        profile->Level(n);
        shop->CurrentSkin(SkinOf(n));
        world_.Frame(kFrame);
    }
    void Frame() { world_.Frame(kFrame); }

    Profile* profile = nullptr;
    ShopManager* shop = nullptr;

private:
    test::AppWorld world_;
};

/// A child's life: loads what the last session left, sends that iteration, then saves iterations
/// one after another as fast as it can (each with Prefs::Save, as a pause does), sending each one
/// once it is saved. Never returns; the test kills it.
[[noreturn]] void SaveUntilKilled(const fs::path& data, const fs::path& content, int fd) {
    LogCapture quiet;  // "Init game data!" and the missing catalogue are expected here
    Session session(data, content);
    if (!session.profile || !session.shop) {
        Send(fd, CHILD_SETUP_FAILED);
        _exit(1);
    }
    int32_t n = session.profile->Coins();
    Send(fd, n);
    for (;;) {
        session.Play(++n);
        if (!Prefs::Save()) {
            Send(fd, CHILD_SAVE_FAILED);
            _exit(1);
        }
        Send(fd, n);
    }
}

/// The longest of a few saves of records like the sessions', in microseconds: on a disk where the
/// flushes take longer than the kill window, kills drawn from that window alone would all land in the
/// first flush and never in the renames after it.
int SlowestSaveMicroseconds(const fs::path& folder) {
    using Clock = std::chrono::steady_clock;
    FilePrefsStore store(folder);
    int64_t slowest = 0;
    for (int32_t n = 1; n <= 3; ++n) {
        UserData user;
        user.coins = user.level = n;
        store.SetString(Profile::SAVE_NAME, engine::Json::ToJson(user));
        const Clock::time_point start = Clock::now();
        if (!store.Save()) return 0;
        slowest = std::max<int64_t>(
            slowest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    return static_cast<int>(slowest);
}

/// What a session starting now would load.
struct Reloaded {
    int32_t iteration = 0;  // 0: nothing saved yet
    std::string problem;    // empty when the folder holds one whole, consistent save
};

/// Loads the data folder the way the next session does. The store must not have to fall back or
/// warn, and the two records must come from the same iteration.
Reloaded Reload(const fs::path& data) {
    Reloaded result;
    LogCapture log;
    FilePrefsStore store(data);
    // Removing the temporary file a kill left behind is the store's information, not a problem.
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == LogLevel::Info) continue;
        result.problem = "the store logged: " + entry.message;
        return result;
    }
    const bool hasUser = store.HasKey(Profile::SAVE_NAME), hasShop = store.HasKey(ShopManager::SAVE_NAME);
    if (!hasUser && !hasShop) return result;
    if (hasUser != hasShop) {
        result.problem = std::string("only one record is saved: ") + (hasUser ? "user.dat" : "shop_save");
        return result;
    }
    UserData user;
    ShopManager::ShopSave shop;
    std::string error;
    if (!engine::Json::FromJson(store.GetString(Profile::SAVE_NAME), user, &error) ||
        !engine::Json::FromJson(store.GetString(ShopManager::SAVE_NAME), shop, &error)) {
        result.problem = "a record does not read back: " + error;
        return result;
    }
    if (user.level != user.coins || shop.currentSkin != SkinOf(user.coins)) {
        result.problem = "coins " + std::to_string(user.coins) + ", level " + std::to_string(user.level) +
                         " and skin '" + shop.currentSkin + "' come from different iterations";
        return result;
    }
    result.iteration = user.coins;
    return result;
}

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(content); }

    testsupport::TempFolder tmp{"fr-crash"};
    fs::path data = tmp / "data";
    fs::path content = tmp / "content";
};

}  // namespace

TEST_F(CrashSafetyTest, AKilledSessionLeavesTheLastSaveOrTheOneItWasWriting) {
    // Kills fall anywhere from the start of a save to its end, and on a fast disk across several.
    const int window = std::max(MIN_KILL_WINDOW_MICROSECONDS, SlowestSaveMicroseconds(tmp / "timing") * 3 / 2);
    std::mt19937 random(KILL_SEED);
    std::uniform_int_distribution<int> delay(0, window);
    int32_t onDisk = 0;
    int killsMidSave = 0, killsWithoutASave = 0;
    for (int round = 0; round < KILL_ROUNDS; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(fds[0]);
            SaveUntilKilled(data, content, fds[1]);
        }
        ::close(fds[1]);

        // The kill lands in the save loop: the delay counts from the child's first message.
        int32_t loaded = CHILD_SETUP_FAILED;
        const bool started = Receive(fds[0], loaded, 10);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string rest = ReadToEnd(fds[0]);
        ::close(fds[0]);
        ASSERT_TRUE(started) << "the session did not start within 10 s";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the session ended by itself";
        ASSERT_EQ(loaded, onDisk) << "the session loaded another save than the folder holds";

        std::vector<int32_t> saved(rest.size() / sizeof(int32_t));
        if (!saved.empty()) std::memcpy(saved.data(), rest.data(), saved.size() * sizeof(int32_t));
        int32_t lastSaved = saved.empty() ? loaded : saved.back();
        ASSERT_GE(lastSaved, loaded) << "the session reported a failure (" << lastSaved << ")";

        const Reloaded reloaded = Reload(data);
        ASSERT_EQ(reloaded.problem, "");
        ASSERT_TRUE(reloaded.iteration == lastSaved || reloaded.iteration == lastSaved + 1)
            << "loaded iteration " << reloaded.iteration << " after iteration " << lastSaved << " was saved";
        if (reloaded.iteration != lastSaved) ++killsMidSave;
        if (reloaded.iteration == loaded) ++killsWithoutASave;
        onDisk = reloaded.iteration;
    }
    EXPECT_GT(onDisk, KILL_ROUNDS / 10) << "few sessions got a save done: the kills missed the saves";
    std::cout << "[ kills    ] " << KILL_ROUNDS << " kills within 0-" << window << " us: " << onDisk
              << " saves survived, " << killsMidSave
              << " kills after a save was complete on disk but not yet reported, " << killsWithoutASave
              << " before the session's first save landed\n";
}

TEST_F(CrashSafetyTest, AFullDiskKeepsTheOldSaveLogsTheFailureAndTheNextSaveRetries) {
    // The child runs out of room with RLIMIT_FSIZE, the one quota a test can set without privileges
    // (root ignores a read-only folder). It reports what it saw as JSON, then exits.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(fds[0]);
        nlohmann::json report;
        {
            LogCapture log;
            Session session(data, content);
            session.Play(1);
            report["firstSave"] = Prefs::Save();
            const uintmax_t size = fs::file_size(data / FilePrefsStore::FILE_NAME);

            // A file may now grow to half a save only: the next one is cut off mid-write.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            const rlim_t unlimited = limit.rlim_cur;
            limit.rlim_cur = size / 2;
            ::setrlimit(RLIMIT_FSIZE, &limit);

            // The game's loop: frames, and the store's Tick after each. Iteration 2 is due at 1 s.
            log.Clear();
            double now = 0;
            Prefs::Tick(now);
            session.Play(2);
            for (; now < 1.5; now += kFrame) {
                session.Frame();
                Prefs::Tick(now);
            }
            report["errorsWhileFull"] = log.CountLevel(LogLevel::Error);
            report["error"] = log.Entries().empty() ? "" : log.Entries().front().message;
            report["dirtyWhileFull"] = Prefs::Store().Dirty();
            report["tempLeft"] = fs::exists(data / FilePrefsStore::TEMP_FILE_NAME);
            report["onDiskWhileFull"] = Reload(data).iteration;

            // Room again: the retry, SAVE_DELAY after the failure, succeeds on its own.
            limit.rlim_cur = unlimited;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            for (; now < 3.0; now += kFrame) {
                session.Frame();
                Prefs::Tick(now);
            }
            report["errorsInAll"] = log.CountLevel(LogLevel::Error);
            report["dirtyAfter"] = Prefs::Store().Dirty();
            report["coinsInPlay"] = session.profile->Coins();
        }
        const std::string text = report.dump();
        if (::write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    const std::string text = ReadToEnd(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the session crashed: " << text;
    const nlohmann::json report = nlohmann::json::parse(text);

    EXPECT_EQ(report["firstSave"], true);
    EXPECT_EQ(report["errorsWhileFull"], 1) << "one failed save, not one per frame";
    const std::string error = report["error"];
    EXPECT_NE(error.find("Preferences not saved"), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << "the error names the cause: " << error;
    EXPECT_EQ(report["dirtyWhileFull"], true);
    EXPECT_EQ(report["tempLeft"], false) << "the cut-off temp file is removed";
    EXPECT_EQ(report["onDiskWhileFull"], 1) << "the old save stays whole and readable";
    EXPECT_EQ(report["errorsInAll"], 1) << "the retry succeeded";
    EXPECT_EQ(report["dirtyAfter"], false);
    EXPECT_EQ(report["coinsInPlay"], 2) << "play went on with the unsaved state";

    const Reloaded reloaded = Reload(data);
    EXPECT_EQ(reloaded.problem, "");
    EXPECT_EQ(reloaded.iteration, 2);
}
