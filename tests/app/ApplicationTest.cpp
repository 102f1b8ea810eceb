/*
 * Starts the application through app::RunApplication with real command lines, then checks exit
 * codes, the files left behind and what was seen during the run. The fixture's Run adds a Probe in
 * the setup callback; the probe counts updates into a RunRecord, calls back into the test from
 * each one and notes the quit and destroy hooks. The run's world is gone once Run returns, so
 * facts about the live engine are copied out while it runs and asserted afterwards. Saved
 * preferences, logs, reports and pictures are read back from the fixture's temporary folder.
 */
#include "app/Application.h"
#include "app/LongLevel.h"

#include <gtest/gtest.h>
#include <stdlib.h>    // setenv
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "engine/tween/TweenManager.h"
#include "level/FinishLine.h"
#include "playerdata/Profile.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using engine::Application;
using engine::Prefs;

namespace {

/// What the probe saw during one run.
struct RunRecord {
    int updates = 0;
    // Names of the quit and destroy hooks in the order they ran, so that one comparison checks
    // both their presence and their order.
    std::vector<std::string> hooks;
    /// Called from each Update with the number of updates so far.
    std::function<void(int)> onUpdate;
};

/// Stands in for the game: counts frames and, on quit, leaves a mark in the preferences.
class Probe : public engine::Component {
public:
    // Shared by the probe's write and the read in SavedUpdatesAtQuit.
    static constexpr const char* QUIT_KEY = "probe.updatesAtQuit";
    // Not owned, and used without a null check: it must be set before the first update. Run sets
    // it as soon as the component is added, and the fixture outlives the run.
    RunRecord* record = nullptr;

    void Update() override {
        // Counted before the callback, so the first update passes 1 and the tests' update numbers
        // start at 1.
        ++record->updates;
        if (record->onUpdate) record->onUpdate(record->updates);
    }
    void OnApplicationQuit() override {
        record->hooks.push_back("OnApplicationQuit");
        // Written during the quit hook itself, so finding the value on disk shows that the save
        // came after the hooks.
        Prefs::SetInt(QUIT_KEY, record->updates);
    }
    void OnDestroy() override { record->hooks.push_back("OnDestroy"); }
};

/// Sets or clears an environment variable for the life of the guard.
class EnvGuard {
public:
    // A null value clears the variable for the guard's life.
    EnvGuard(const char* name, const char* value) : name_(name) {
        // The old value is copied, because the pointer from getenv may not survive the change
        // below. The optional keeps a variable that was unset apart from one that was empty.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture for each test, so the record and the folder are shared only by
// several runs within one test.
class RunApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the path without creating the folder. The application creates it, and the help test
        // relies on its absence.
        data = tmp / "data";
    }

    /// Runs the application with a probe on one object; `args` follow the program name. The record
    /// starts afresh (its onUpdate is kept).
    int Run(std::vector<std::string> args) {
        record.updates = 0;
        record.hooks.clear();
        args.insert(args.begin(), "formula-runner");
        // Points into the strings of args, which must not change from here on. For {"--frames",
        // "5"} the application receives three arguments, the program name first.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return app::RunApplication(static_cast<int>(argv.size()), argv.data(), [this](engine::World& world) {
            duringRun.dataPath = Application::PersistentDataPath();
            duringRun.statePath = Application::StatePath();
            duringRun.headless = Application::IsHeadless();
            // Taken before the first frame, so it can be compared with the state a fresh seed
            // gives.
            duringRun.random = engine::Random::GetState();
            duringRun.contentRoot = engine::Resources::GetRoot();
            world.CreateGameObject("Probe")->AddComponent<Probe>()->record = &record;
            if (extraSetup) extraSetup(world);
        });
    }

    /// The saved preference the probe writes on quit, read back from the data folder.
    int32_t SavedUpdatesAtQuit(const fs::path& folder) {
        // A new store on the folder reads what is on disk, not what the run held in memory. The
        // fallback of -1 tells a missing key from a run of zero updates.
        engine::FilePrefsStore store(folder);
        return store.GetInt(Probe::QUIT_KEY, -1);
    }

    testsupport::TempFolder tmp{"fr-app-test"};
    fs::path data;
    RunRecord record;
    /// More of the world, after the probe (cameras for the rendering runs).
    std::function<void(engine::World&)> extraSetup;
    // Engine state as the setup callback saw it. Each run that gets as far as setup overwrites it;
    // a run refused earlier leaves the previous values.
    struct {
        fs::path dataPath, statePath, contentRoot;
        bool headless = false;
        engine::Random::State random{};
    } duringRun;
};

// Five frames must give five updates, and the quit hook then stores that count. Had the save come
// before the hooks, the file would lack the key and the read would give -1.
TEST_F(RunApplicationTest, HeadlessFramesRunThenQuitHooksThenSaveThenDestroy) {
    ASSERT_EQ(Run({"--headless", "--frames", "5", "--data-dir", data.string()}), 0);

    EXPECT_EQ(record.updates, 5);
    EXPECT_EQ(record.hooks, (std::vector<std::string>{"OnApplicationQuit", "OnDestroy"}));
    // The quit hook's write reached prefs.json: the store was the data folder's, saved after the hooks.
    EXPECT_TRUE(fs::is_regular_file(data / "prefs.json"));
    EXPECT_EQ(SavedUpdatesAtQuit(data), 5);
    EXPECT_TRUE(fs::is_regular_file(data / "state" / "formula-runner.log"));

    EXPECT_EQ(duringRun.dataPath, data);
    EXPECT_EQ(duringRun.statePath, data / "state");
    EXPECT_TRUE(duringRun.headless);
    // Without --seed the run is still seeded the same way every time.
    EXPECT_EQ(duringRun.random, engine::Random::StateFromSeed(engine::Random::DEFAULT_SEED));
    // Without --content the root is the folder compiled in as FR_DEFAULT_CONTENT_DIR.
    EXPECT_EQ(duringRun.contentRoot, fs::path(FR_DEFAULT_CONTENT_DIR));
    // The process is handed back with an in-memory store, not one tied to the finished run's folder.
    EXPECT_EQ(dynamic_cast<engine::FilePrefsStore*>(&Prefs::Store()), nullptr);
}

// Joins flags and values with an equals sign, where the test above passes them as two arguments,
// so both spellings are covered.
TEST_F(RunApplicationTest, SeedAndContentFlagsReachTheEngine) {
    // The folder has to exist, even if empty: a missing content folder ends the run with exit code
    // 2.
    fs::create_directory(tmp / "content");
    ASSERT_EQ(Run({"--headless", "--frames=1", "--seed=42", "--data-dir=" + data.string(),
                   "--content=" + (tmp / "content").string()}),
              0);
    EXPECT_EQ(duringRun.random, engine::Random::StateFromSeed(42));
    EXPECT_EQ(duringRun.contentRoot, tmp / "content");
}

// The wait is counted in frames at 60 a second. The change falls on update 2, and a delay of one
// second gives 2 + 60 + 2 = 64 as the update to look at.
TEST_F(RunApplicationTest, ChangesMadeDuringTheRunAreSavedWithinTheSaveDelay) {
    // One second and a few frames after the change, the file must hold it while the run goes on.
    const int saveBy = 2 + static_cast<int>(Prefs::SAVE_DELAY * 60) + 2;
    bool savedInTime = false;
    record.onUpdate = [&](int update) {
        if (update == 2) Prefs::SetString("probe.mid", "run");
        // Looks at the file through a second store from inside the last update, before the save at
        // quit could have written the value.
        if (update == saveBy) savedInTime = engine::FilePrefsStore(data).GetString("probe.mid") == "run";
    };
    ASSERT_EQ(Run({"--headless", "--frames", std::to_string(saveBy), "--data-dir", data.string()}), 0);
    EXPECT_TRUE(savedInTime);
}

TEST_F(RunApplicationTest, PausingRunsPauseHooksAndSavesAtOnce) {
    // Its hook writes a preference while pausing, so a file that holds the value proves that the
    // save follows the pause hooks.
    struct PauseProbe : engine::Component {
        void OnApplicationPause(bool paused) override { Prefs::SetInt("probe.paused", paused ? 1 : 0); }
    };
    bool savedOnPause = false;
    record.onUpdate = [&](int update) {
        if (update != 1) return;
        engine::World& world = *engine::World::Current();
        world.CreateGameObject("PauseProbe")->AddComponent<PauseProbe>();
        app::SetApplicationPaused(world, true);  // long before the save delay runs out
        // Has to be read before the resume below, whose hook sets the value back to 0. A result of
        // -1 would mean that the key never reached the file.
        savedOnPause = engine::FilePrefsStore(data).GetInt("probe.paused", -1) == 1;
        app::SetApplicationPaused(world, false);
    };
    ASSERT_EQ(Run({"--headless", "--frames", "2", "--data-dir", data.string()}), 0);
    EXPECT_TRUE(savedOnPause);
}

TEST_F(RunApplicationTest, TheProfileSurvivesARestartOfTheProcess) {
    // First run in a child process, as a player's first session: earn gems, then quit.
    const std::string folder = data.string();
    // A process of its own keeps the first run's profile out of this one's memory, so the second
    // run can learn the balance only from the file.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const char* argv[] = {"formula-runner", "--headless", "--frames", "3", "--data-dir", folder.c_str()};
        // Coins with an argument sets the balance, and without one it reads it.
        int rc = app::RunApplication(6, argv, [](engine::World&) { Profile::Instance()->Coins(345); });
        // Leaves at once, without the exit handlers and buffered output the child inherited from
        // the test program.
        _exit(rc);
    }
    int status = 0;
    // Waiting also makes sure that the child has finished saving before the second run loads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by itself and not through a signal,
    // so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Second run, in this process: the profile loads what the first one saved.
    int coins = -1;
    // The temporary vector lives until the whole call has returned, so the argument pointers stay
    // valid throughout the run.
    ASSERT_EQ(app::RunApplication(6,
                                  std::vector<const char*>{"formula-runner", "--headless", "--frames", "3",
                                                           "--data-dir", folder.c_str()}
                                      .data(),
                                  [&](engine::World&) { coins = Profile::Instance()->Coins(); }),
              0);
    EXPECT_EQ(coins, 345);
}

// There is no --frames here, so the quit request is what ends the run. The count of 3 shows that
// the frame asking to quit is completed and no further one starts.
TEST_F(RunApplicationTest, QuitRequestEndsAnUnboundedRunCleanly) {
    record.onUpdate = [](int update) {
        if (update == 3) Application::Quit();
    };
    ASSERT_EQ(Run({"--headless", "--data-dir", data.string()}), 0);
    EXPECT_EQ(record.updates, 3);
    EXPECT_EQ(SavedUpdatesAtQuit(data), 3);
}

TEST_F(RunApplicationTest, InterruptAndTerminateEndTheRunCleanlyAndHandlersAreRestored) {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // With a null second argument sigaction changes nothing and just reports the current
        // handler.
        sigaction(signal, nullptr, &before);
        record.onUpdate = [signal](int update) {
            // The raised signal is handled before raise returns, so the request arrives within
            // update 4. Without the application's handler the default action would kill the test
            // process.
            if (update == 4) std::raise(signal);
        };
        ASSERT_EQ(Run({"--headless", "--data-dir", data.string()}), 0) << "signal " << signal;
        EXPECT_EQ(record.updates, 4);
        EXPECT_EQ(SavedUpdatesAtQuit(data), 4);
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        // Shows that the handler in place before the run is back, so a later signal in this
        // process is not caught for a finished run.
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

TEST_F(RunApplicationTest, DefaultDataFolderFollowsXdgDataHomeThenHome) {
    {
        // The temporary path may end with this statement, because setenv copies the value and the
        // guard keeps only the name.
        EnvGuard xdg("XDG_DATA_HOME", (tmp / "xdg").c_str());
        ASSERT_EQ(Run({"--headless", "--frames", "1"}), 0);
        EXPECT_EQ(SavedUpdatesAtQuit(tmp / "xdg" / "formula-runner"), 1);
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        EnvGuard xdg("XDG_DATA_HOME", "relative/xdg");
        // With XDG_DATA_HOME rejected, the folder is the customary .local/share below HOME.
        EnvGuard home("HOME", (tmp / "home").c_str());
        // Two frames here against one above, so the saved count also tells the two runs apart.
        ASSERT_EQ(Run({"--headless", "--frames", "2"}), 0);
        EXPECT_EQ(SavedUpdatesAtQuit(tmp / "home" / ".local" / "share" / "formula-runner"), 2);
    }
}

// Both runs use the same data folder; at the second start the existing log is kept under the
// suffix .1 and a new one begins.
TEST_F(RunApplicationTest, SecondRunKeepsThePreviousLog) {
    ASSERT_EQ(Run({"--headless", "--frames", "1", "--data-dir", data.string()}), 0);
    ASSERT_EQ(Run({"--headless", "--frames", "1", "--data-dir", data.string()}), 0);
    EXPECT_TRUE(fs::is_regular_file(data / "state" / "formula-runner.log"));
    EXPECT_TRUE(fs::is_regular_file(data / "state" / "formula-runner.log.1"));
}

TEST_F(RunApplicationTest, HelpPrintsUsageAndStartsNothing) {
    // Captured because help is a normal answer: it goes to stdout and the exit code is 0.
    testing::internal::CaptureStdout();
    int code = Run({"--help", "--data-dir", data.string()});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.starts_with("Usage: formula-runner")) << out;
    EXPECT_EQ(record.updates, 0);
    // A data folder was named on the command line, yet it must not exist: help is answered before
    // anything is created.
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(RunApplicationTest, AnInputScriptIsReplayedAndARecordingOfTheRunReplaysTheSame) {
    // Canonical lines, as the recorder writes them, so the recording of the replay is the same text.
    const std::string script =
        "{\"frame\": 2, \"down\": true, \"x\": 270, \"y\": 480}\n"
        "{\"frame\": 3, \"down\": true, \"x\": 282.5, \"y\": 479}\n"
        "{\"frame\": 3, \"key\": \"space\"}\n"
        "{\"frame\": 5, \"down\": false}\n";
    // The unnamed stream closes at the end of the statement, so the whole script is on disk before
    // the run opens it.
    std::ofstream(tmp / "script.jsonl") << script;
    std::vector<std::string> seen;
    record.onUpdate = [&](int) {
        engine::Vector3 at = engine::Input::MousePosition();
        // Builds one line per update: the pointer and key states that hold, in a fixed order, then
        // the position with the six decimals of std::to_string.
        seen.push_back(std::string(engine::Input::GetMouseButtonDown(0) ? "down " : "") +
                       (engine::Input::GetMouseButton(0) ? "held " : "") +
                       (engine::Input::GetMouseButtonUp(0) ? "up " : "") +
                       (engine::Input::GetKeyDown(engine::Key::Space) ? "space " : "") + std::to_string(at.x) + "," +
                       std::to_string(at.y));
    };
    const fs::path recorded = tmp / "recorded.jsonl";
    ASSERT_EQ(Run({"--headless", "--frames", "7", "--data-dir", data.string(), "--input", (tmp / "script.jsonl").string(),
                   "--record", recorded.string()}),
              0);
    // Entry i is script frame i, counted from 0. Frame 2 presses at 270,480, frame 3 moves and
    // taps space, frame 4 has no line and stays held, and the release in frame 5 gives no
    // position, so the last one stays.
    const std::vector<std::string> expected = {
        "0.000000,0.000000",           "0.000000,0.000000",
        "down held 270.000000,480.000000", "held space 282.500000,479.000000",
        "held 282.500000,479.000000",  "up 282.500000,479.000000",
        "282.500000,479.000000",
    };
    EXPECT_EQ(seen, expected);
    std::ifstream in(recorded);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text must match to the byte, number format included: 282.5 has to be written back as
    // 282.5.
    EXPECT_EQ(text, script);

    // The callback appends, so the first run's lines must go before the recording is played.
    seen.clear();
    ASSERT_EQ(Run({"--headless", "--frames", "7", "--data-dir", data.string(), "--input", recorded.string()}), 0);
    EXPECT_EQ(seen, expected);
}

TEST_F(RunApplicationTest, ARecordThatCannotBeWrittenInFullFailsTheRunButNotItsSave) {
    // Opens like any file, and every write to it fails as on a full disk.
    const fs::path full = "/dev/full";
    // The device is a Linux feature, so elsewhere the test is skipped.
    if (!fs::exists(full)) GTEST_SKIP() << "no " << full;
    std::ofstream(tmp / "script.jsonl") << "{\"frame\": 2, \"down\": true, \"x\": 270, \"y\": 480}\n"
                                           "{\"frame\": 4, \"down\": false}\n";
    EXPECT_EQ(Run({"--headless", "--frames", "6", "--data-dir", data.string(), "--input", (tmp / "script.jsonl").string(),
                   "--record", full.string()}),
              app::EXIT_CODE_FAILED);
    // Played to the end and saved: only the record is lost, and the log says which.
    EXPECT_EQ(record.hooks, (std::vector<std::string>{"OnApplicationQuit", "OnDestroy"}));
    // All six frames were played and saved, although the exit code reports a failure.
    EXPECT_EQ(SavedUpdatesAtQuit(data), 6);
    std::ifstream in(data / "state" / "formula-runner.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("the input record '/dev/full' could not be written in full"), std::string::npos) << log;
}

/// The JSON in `file`, or null when it is missing or malformed.
nlohmann::ordered_json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nullptr;
    // With exceptions turned off, malformed text gives a discarded value. Like null, it is not an
    // object, so the callers' is_object checks stop on either.
    return nlohmann::ordered_json::parse(in, nullptr, false);
}

// The ordered JSON type keeps the keys as they stand in the file, so a comparison of the result
// checks their order too; the default type would sort them.
std::vector<std::string> KeysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST_F(RunApplicationTest, LevelFlagIsStoredInTheProfileBeforeStartUpAndSaved) {
    int seen = -1;
    // Read in the setup callback, so the level must already be in the profile before the first
    // frame. The callback stays set for the second run and reads it again there.
    extraSetup = [&](engine::World&) { seen = Profile::Instance()->Level(); };
    ASSERT_EQ(Run({"--headless", "--frames", "2", "--level", "7", "--data-dir", data.string()}), 0);
    EXPECT_EQ(seen, 7);
    // A later run without the flag plays on from the stored level.
    ASSERT_EQ(Run({"--headless", "--frames", "1", "--data-dir", data.string()}), 0);
    EXPECT_EQ(seen, 7);
}

TEST_F(RunApplicationTest, AReportAtTheFrameLimitSaysRunningWithEveryKeyInOrder) {
    const fs::path file = tmp / "r.json";
    ASSERT_EQ(Run({"--headless", "--frames", "5", "--level", "3", "--report", file.string(), "--data-dir",
                   data.string()}),
              0);
    const nlohmann::ordered_json report = ReadJson(file);
    ASSERT_TRUE(report.is_object()) << report;
    EXPECT_EQ(KeysOf(report), (std::vector<std::string>{"level", "outcome", "frames", "gems", "tall", "weight",
                                                         "power", "stars", "coins", "next_level", "events", "end"}));
    EXPECT_EQ(report["level"], 3);
    // The frame limit came before any result, which is reported as an outcome of its own and not
    // as a loss.
    EXPECT_EQ(report["outcome"], "running");
    EXPECT_EQ(report["stars"], 0) << "a run not won has no stars";
    EXPECT_EQ(report["frames"], 5);
    // Without a win the next level stays the one being played.
    EXPECT_EQ(report["next_level"], 3);
    // With nothing touched the key still holds an empty array, so readers need not handle its
    // absence.
    EXPECT_EQ(report["events"], nlohmann::ordered_json::array());
    const nlohmann::ordered_json& end = report["end"];
    EXPECT_EQ(KeysOf(end), (std::vector<std::string>{"frame", "scenes", "level", "coins", "skin", "body", "skin_progress",
                                                       "objects", "transforms_hash"}));
    EXPECT_EQ(end["frame"], 5);
    EXPECT_EQ(end["level"], 3);
    EXPECT_EQ(record.updates, 5);
}

TEST_F(RunApplicationTest, TheResultScreenSettlesTheOutcomeAndEndsAHeadlessReportedRunUnlessAScriptGoesOn) {
    // A content folder of one empty result scene, opened by the probe on its third frame.
    fs::create_directories(tmp / "content" / "Scenes");
    std::ofstream(tmp / "content" / "Scenes" / "Result.json") << "{\"objects\": []}";
    record.onUpdate = [](int update) {
        if (update == 3) engine::SceneManager::LoadScene("Result", engine::LoadSceneMode::Additive);
    };
    const fs::path file = tmp / "r.json";
    ASSERT_EQ(Run({"--headless", "--frames", "100", "--report", file.string(), "--data-dir", data.string(),
                   "--content", (tmp / "content").string()}),
              0);
    const nlohmann::ordered_json report = ReadJson(file);
    ASSERT_TRUE(report.is_object());
    // The flag is static, and other tests in this process may have set it, so the expected outcome
    // is read from it and not fixed to one word.
    EXPECT_EQ(report["outcome"], FinishLine::Finished ? "win" : "lose");
    // The screen opens on update 3. The bound of 10 allows a few frames for it to settle, yet lies
    // far below the limit of 100 that a run not ended early would reach.
    EXPECT_LT(report["frames"].get<int>(), 10);
    EXPECT_LT(record.updates, 10);
    EXPECT_EQ(report["end"]["scenes"].back(), "Result");

    // A script plays on through the screens: the run goes to its frame limit, the outcome stays the
    // one settled when the screen opened, and "end" says where the run stopped.
    const fs::path script = tmp / "tap.jsonl";
    // Frame 50 lies well beyond the opening of the screen, so input is still waiting when the
    // outcome is settled.
    std::ofstream(script) << "{\"frame\": 50, \"down\": true, \"x\": 10, \"y\": 10}\n";
    record.updates = 0;
    ASSERT_EQ(Run({"--headless", "--frames", "100", "--report", file.string(), "--data-dir", data.string(),
                   "--content", (tmp / "content").string(), "--input", script.string()}),
              0);
    const nlohmann::ordered_json scripted = ReadJson(file);
    // Two different frames are reported: "frames" is where the outcome was settled, and "end" is
    // where the run stopped, here at its limit.
    EXPECT_LT(scripted["frames"].get<int>(), 10);
    EXPECT_EQ(scripted["end"]["frame"], 100);
    EXPECT_EQ(record.updates, 100);
}

/// Watches the world's tweens: the most that rested in one frame, and with `playAll` every tween
/// made to play every frame (the focus the run sets before each frame is cleared before the tweens).
class TweenRestWatch final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    void PollInput() override {
        if (engine::TweenManager* tweens = engine::TweenManager::Current(); tweens && playAll) tweens->ClearFocus();
    }
    // Looks once the frame is over and keeps the largest count so far, so one frame with a resting
    // tween is enough to show up.
    void EndOfFrame() override {
        if (engine::TweenManager* tweens = engine::TweenManager::Current(); tweens && mostResting)
            *mostResting = std::max(*mostResting, tweens->RestingCount());
    }
    bool playAll = false;
    // The caller's counter, not owned. It must outlive the run; while it is null nothing is
    // recorded.
    size_t* mostResting = nullptr;
};

// Spins and patrols beyond the camera's far plane rest. The shipped levels end within its reach, so
// level 1 three times as long (made from the shipped one) shows it: the bot's run must come out the
// same to the byte, every object's final place included, as when every tween plays every frame.
TEST_F(RunApplicationTest, FarTweensRestingLeaveTheBotsRunOnALongLevelUnchanged) {
    if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
    const fs::path content = app::WriteLongLevelContent(FR_DEFAULT_CONTENT_DIR, tmp / "long", "Levels/Level01", 3);
    const auto play = [&](bool playAll, size_t& mostResting) {
        // Gives each run its own report and data folder, so the second does not start from the
        // profile that the first one saved.
        const std::string name = playAll ? "all" : "rest";
        const fs::path file = tmp / ("r-" + name + ".json");
        extraSetup = [&](engine::World& world) {
            TweenRestWatch& watch = world.GetOrAddSubsystem<TweenRestWatch>();
            watch.playAll = playAll;
            watch.mostResting = &mostResting;
            engine::SceneManager::LoadScene("Gameplay");  // a setup replaces the start-up scenes
        };
        // Seed, level and frame limit are the same for both runs, which leaves the resting of
        // tweens as the one intended difference.
        EXPECT_EQ(Run({"--headless", "--autoplay", "--seed", "7", "--level", "1", "--frames", "6000", "--report",
                       file.string(), "--content", content.string(), "--data-dir", (tmp / ("d-" + name)).string()}),
                  0);
        // The callback refers to this call's parameters, which end when the call returns, so it
        // must not stay behind for a later run.
        extraSetup = nullptr;
        // Read as plain text and not parsed, so that the comparison covers each byte.
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    size_t rested = 0, restedWithAllPlaying = 0;
    const std::string resting = play(false, rested);
    const std::string playing = play(true, restedWithAllPlaying);
    // A win shows that the bot travelled the whole long level, so two runs that both stalled early
    // cannot pass as equal.
    ASSERT_NE(resting.find("\"outcome\": \"win\""), std::string::npos) << resting;
    EXPECT_EQ(resting, playing);
    // Without these two checks the comparison would also pass if no tween had rested in either
    // run, or if playAll had no effect.
    EXPECT_GT(rested, 0u);
    EXPECT_EQ(restedWithAllPlaying, 0u);
}

TEST_F(RunApplicationTest, TheBotWinsLevelOneAndTheReportListsWhatItTouched) {
    const fs::path file = tmp / "r.json";
    // Named strings, because argv below stores pointers into them for the whole run.
    const std::string folder = data.string(), report = file.string();
    // Eleven entries, matching the count given to RunApplication. This call has no setup, so the
    // application opens its own start-up scenes.
    const char* argv[] = {"formula-runner", "--headless", "--autoplay", "--level",   "1",
                          "--frames",       "3600",       "--report",   report.c_str(), "--data-dir",
                          folder.c_str()};
    if (!fs::exists(fs::path(FR_DEFAULT_CONTENT_DIR) / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
    ASSERT_EQ(app::RunApplication(11, argv), 0);
    const nlohmann::ordered_json result = ReadJson(file);
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["outcome"], "win") << result.dump(2);
    // Below the limit, so the run ended through its result and was not cut off.
    EXPECT_LT(result["frames"].get<int>(), 3600);
    // The bot's lanes on level 1 grow the body past Power 0.6.
    EXPECT_GE(result["power"].get<double>(), 0.6);
    EXPECT_EQ(result["stars"], 3);
    const auto& events = result["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["kind"], "FinishLine");
    EXPECT_FALSE(events.back().contains("formula"));
    int lastFrame = 0;
    for (const auto& event : events) {
        // Equal frames are allowed, since two things can be touched in the same frame; the list
        // may just not go backwards.
        EXPECT_GE(event["frame"].get<int>(), lastFrame) << event;
        lastFrame = event["frame"].get<int>();
        // The two gate kinds must carry a formula as text, whereas the finish line above must not
        // have the key.
        if (event["kind"] == "TallGate" || event["kind"] == "WeightGate") {
            EXPECT_TRUE(event["formula"].is_string()) << event;
        }
    }
}

struct FailureCase {
    const char* what;
    std::vector<std::string> args;
    // In the table below 1 stands for a data folder that cannot be used, and 2 for the other
    // problems.
    int exitCode;
    /// A piece of the one line on stderr.
    std::string mentions;
};

/// A camera filling the screen with `colour`.
engine::Camera* AddSolidCamera(engine::World& world, engine::Color colour) {
    // The world owns the camera, so the returned pointer is good only while the run lasts.
    auto* camera = world.CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = colour;
    return camera;
}

// Indexed by update - 1 and all different, so a pixel names its frame. With five entries, a run
// that indexes them may have at most five updates.
const engine::Color FRAME_COLOURS[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};

TEST_F(RunApplicationTest, AnOffscreenRunRendersAndItsScreenshotIsOfTheLastFrame) {
    // Each frame clears to its own colour, so the picture tells which frame it shows.
    engine::Camera* camera = nullptr;
    extraSetup = [&](engine::World& world) { camera = AddSolidCamera(world, engine::Color::Black()); };
    // Starts at the opposite of the expected value, so the check also fails if no update ever ran.
    bool headless = true;
    int screenWidth = 0;
    record.onUpdate = [&](int update) {
        // Set during the update and therefore before the frame is drawn, so update n is drawn in
        // colour n - 1.
        camera->backgroundColor = FRAME_COLOURS[update - 1];
        headless = Application::IsHeadless();
        screenWidth = engine::Screen::Width();
    };
    const fs::path shot = tmp / "shot.png";
    ASSERT_EQ(Run({"--offscreen", "--frames", "3", "--screenshot", shot.string(), "--data-dir", data.string()}), 0);
    EXPECT_EQ(record.updates, 3);
    EXPECT_FALSE(headless);
    EXPECT_EQ(screenWidth, engine::WindowOptions::DEFAULT_WIDTH);

    std::string why;
    std::optional<engine::Texture2D> picture = engine::Png::Read(shot, &why);
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->Width(), engine::WindowOptions::DEFAULT_WIDTH);
    EXPECT_EQ(picture->Height(), engine::WindowOptions::DEFAULT_HEIGHT);
    // Index 2 belongs to update 3, the last one, so a picture taken a frame early would be green
    // and not blue. The colour is converted to the form the picture's pixels have.
    EXPECT_EQ(picture->GetPixel(0, 0), FRAME_COLOURS[2].ToColor32());
    // The screen is the default phone again for whatever runs next in this process.
    EXPECT_EQ(engine::Screen::Width(), engine::Screen::DEFAULT_WIDTH);
}

TEST_F(RunApplicationTest, ALandscapeWindowLaysTheGameOutForItsPortraitColumn) {
    engine::Camera* camera = nullptr;
    extraSetup = [&](engine::World& world) { camera = AddSolidCamera(world, FRAME_COLOURS[1]); };
    int screenWidth = 0, screenHeight = 0;
    record.onUpdate = [&](int) {
        screenWidth = engine::Screen::Width();
        screenHeight = engine::Screen::Height();
    };
    const fs::path shot = tmp / "landscape.png";
    ASSERT_EQ(Run({"--offscreen", "--size", "1280x720", "--frames", "2", "--screenshot", shot.string(), "--data-dir",
                   data.string()}),
              0);
    // 720 × 9 / 16: the game's picture is a phone's shape, whatever the window's.
    EXPECT_EQ(screenWidth, 405);
    EXPECT_EQ(screenHeight, 720);
    std::string why;
    std::optional<engine::Texture2D> picture = engine::Png::Read(shot, &why);
    ASSERT_TRUE(picture) << why;
    // The picture is the portrait column alone, not the 1280 pixels of the window.
    EXPECT_EQ(picture->Width(), 405);
    // The far corner of a 405 by 720 picture, so the camera's colour must reach its last column
    // and row.
    EXPECT_EQ(picture->GetPixel(404, 719), FRAME_COLOURS[1].ToColor32());
}

TEST_F(RunApplicationTest, AnOffscreenRunQuitByTheGameStillWritesItsLastFrame) {
    engine::Camera* camera = nullptr;
    extraSetup = [&](engine::World& world) { camera = AddSolidCamera(world, engine::Color::Black()); };
    record.onUpdate = [&](int update) {
        camera->backgroundColor = FRAME_COLOURS[update - 1];
        // Asks to quit after setting the colour, so the picture can show whether this same frame
        // was still drawn.
        if (update == 2) Application::Quit();
    };
    const fs::path shot = tmp / "quit.png";
    ASSERT_EQ(Run({"--offscreen", "--screenshot", shot.string(), "--data-dir", data.string()}), 0);
    EXPECT_EQ(record.updates, 2);
    std::optional<engine::Texture2D> picture = engine::Png::Read(shot);
    ASSERT_TRUE(picture);
    // Index 1 is the colour of update 2, so the frame that asked to quit was rendered before the
    // picture was written.
    EXPECT_EQ(picture->GetPixel(10, 10), FRAME_COLOURS[1].ToColor32());
}

TEST_F(RunApplicationTest, ProblemsStopBeforeTheRunWithOneLineAndTheirExitCode) {
    // As on CI: no display, so a run that wants a window has none.
    EnvGuard noX("DISPLAY", nullptr);
    EnvGuard noWayland("WAYLAND_DISPLAY", nullptr);
    // A plain file where a folder is expected, used both as the data folder itself and as its
    // parent.
    std::ofstream(tmp / "a-file") << "not a folder";
    const std::string file = (tmp / "a-file").string();
    std::ofstream(tmp / "bad.jsonl") << "{\"frame\": 3, \"key\": \"space\"}\n\n{\"frame\": 4, \"key\": \"spcae\"}\n";
    const std::string badScript = (tmp / "bad.jsonl").string();
    // Each entry is refused for its own reason, and its last field is the part of the message that
    // tells the user what to change or where to look.
    const FailureCase cases[] = {
        {"no window without a display", {"--frames", "5", "--data-dir", data.string()}, 2, "--offscreen"},
        {"no window without a display, naming both ways out", {"--frames", "5", "--data-dir", data.string()}, 2,
         "--headless"},
        {"screenshot into a missing folder",
         {"--offscreen", "--data-dir", data.string(), "--screenshot", (tmp / "no" / "s.png").string()},
         2,
         "--screenshot cannot write"},
        {"unknown flag", {"--headless", "--no-such-flag"}, 2, "unknown flag '--no-such-flag'"},
        {"level below 1", {"--headless", "--level", "0", "--data-dir", data.string()}, 2, "--level needs"},
        {"level not a number", {"--headless", "--level=two", "--data-dir", data.string()}, 2, "got 'two'"},
        {"report into a missing folder",
         {"--headless", "--data-dir", data.string(), "--report", (tmp / "no" / "r.json").string()},
         2,
         "--report cannot write '" + (tmp / "no" / "r.json").string() + "': there is no folder"},
        {"bad frames", {"--headless", "--frames", "abc"}, 2, "--frames"},
        {"data folder is a file", {"--headless", "--data-dir", file}, 1, "a-file"},
        {"data folder under a file", {"--headless", "--data-dir", file + "/data"}, 1, "cannot create the data folder"},
        {"missing content folder",
         {"--headless", "--data-dir", data.string(), "--content", (tmp / "nowhere").string()},
         2,
         "nowhere"},
        {"malformed input script",
         {"--headless", "--data-dir", data.string(), "--input", badScript},
         2,
         "--input '" + badScript + "': line 3: unknown key name \"spcae\""},
        {"missing input script",
         {"--headless", "--data-dir", data.string(), "--input", (tmp / "none.jsonl").string()},
         2,
         "none.jsonl': cannot read the file: No such file or directory"},
        {"record file in a missing folder",
         {"--headless", "--data-dir", data.string(), "--record", (tmp / "no" / "rec.jsonl").string()},
         2,
         "--record cannot write '" + (tmp / "no" / "rec.jsonl").string() + "'"},
    };
    for (const FailureCase& c : cases) {
        // Captured anew for each case, so the line count below covers one message.
        testing::internal::CaptureStderr();
        int code = Run(c.args);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exitCode) << c.what;
        EXPECT_TRUE(err.starts_with("formula-runner: ")) << c.what << ": " << err;
        // Exactly one line break means one whole line, with no second message or log output after
        // it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.what << ": " << err;
        // Run resets the counter, so zero means that this case never reached a frame.
        EXPECT_EQ(record.updates, 0) << c.what;
    }
    // No case got as far as saving, though many of them named a usable data folder.
    EXPECT_FALSE(fs::exists(data / "prefs.json"));
}

}  // namespace
