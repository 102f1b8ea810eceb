// The analytics stand-ins: what each SDK report and each engine event writes, reports before the
// SDK started, the remote configuration (content defaults, the data folder's file) and its update
// notification on a later frame, and keys that stay out of the file and the log.

#include "engine/platform/LocalAnalyticsSdk.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // setenv, unsetenv

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalAnalyticsService.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using engine::AnalyticsSdk;
using engine::AnalyticsSettings;
using engine::AnalyticsSink;
using engine::JsonValue;
using engine::LocalAnalyticsSdk;
using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr double FRAME = 1.0 / 60.0;

/// A sink, content and data folders of the test's own, and a world for the notification's frame.
class LocalAnalyticsSdkTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the world already holds the content path when the
    // folder itself is created here.
    void SetUp() override {
        fs::create_directories(folder / "content");
        fs::create_directories(folder / "data");
        // This path is set for the whole process, so every test points it at its own folder before
        // an SDK reads its configuration.
        engine::Application::SetPersistentDataPath(folder / "data");
        AnalyticsSink::Options options;
        options.file = folder / "analytics.jsonl";
        // A batch of 60 seconds outlasts a test, so Lines() flushes before it reads.
        options.batchSeconds = 60;
        sink = std::make_shared<AnalyticsSink>(options);
    }

    /// What the sink has written so far, as parsed lines.
    std::vector<JsonValue> Lines() {
        // Lines still held by the sink would be missing from the file without this.
        sink->Flush();
        std::vector<JsonValue> lines;
        std::ifstream in(folder / "analytics.jsonl");
        for (std::string text; std::getline(in, text);) {
            JsonValue value;
            // A damaged line fails the test but is still added as an empty value, so the positions
            // of the lines after it stay right. An ASSERT cannot be used here, as it needs a
            // function that returns void.
            EXPECT_TRUE(engine::Json::ParseObject(text, value)) << text;
            lines.push_back(value);
        }
        return lines;
    }
    /// The lines of one kind, as "event fields" texts.
    std::vector<std::string> Of(const std::string& kind) {
        // Reads the whole file again on every call and keeps the order written. A line with event
        // "own" and fields {"k":"v"} becomes the text `own {"k":"v"}`. The sink name is not looked
        // at, so lines from the SDK and the engine service would mix.
        std::vector<std::string> out;
        for (const JsonValue& line : Lines())
            if (line["kind"] == kind) out.push_back(line["event"].get<std::string>() + " " + line["fields"].dump());
        return out;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line of a test loads it.
    void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // The SDK comes back not yet started and shares the fixture's sink, so its reports show up in
    // Lines().
    std::unique_ptr<LocalAnalyticsSdk> MakeSdk(AnalyticsSettings settings = {}) {
        return std::make_unique<LocalAnalyticsSdk>(sink, std::move(settings));
    }

    // Declared first because the world's initializer uses its path; being destroyed last, it also
    // outlives the sink and the world that work inside it.
    testsupport::TempFolder folder{"formula-runner-local-analytics"};
    std::shared_ptr<AnalyticsSink> sink;
    test::TestWorld world{folder / "content"};
};

TEST_F(LocalAnalyticsSdkTest, ReportsBeforeInitializeAreNotSentAndSayThatOnce) {
    auto sdk = MakeSdk();
    LogCapture log;
    sdk->DesignEvent("early", {}, false);
    sdk->ProgressionEvent(AnalyticsSdk::ProgressionStatus::Start, "level_001");
    // Counts entries of every level: two early reports leave a single line, and it names the first
    // of them.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "'early' reported before the SDK was started"));
    EXPECT_FALSE(sdk->IsInitialized());
    // Lines() flushes, so an empty result means the reports were dropped and not merely held back.
    EXPECT_TRUE(Lines().empty());

    sdk->Initialize();
    sdk->Initialize();
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_EQ(Of("session").size(), 1u) << "a second Initialize does nothing";
}

TEST_F(LocalAnalyticsSdkTest, EachReportIsOneLineOfSinkSdk) {
    auto sdk = MakeSdk();
    sdk->Initialize();
    // Shares the key "k" with events below, to show which side wins when the fields are merged.
    sdk->SetGlobalFields({{"build", "7"}, {"k", "global"}});
    sdk->DesignEvent("plain", {}, false);
    sdk->DesignEvent("own", {{"k", "v"}}, false);
    sdk->DesignEvent("merged", {{"k", "v"}}, true);
    sdk->ProgressionEvent(AnalyticsSdk::ProgressionStatus::Fail, "level_003");
    sdk->AdEvent(AnalyticsSdk::AdAction::RewardReceived, AnalyticsSdk::AdType::RewardedVideo, "local", "result");
    // Values outside both enums are written as numbers and not dropped: 9 becomes the event text
    // "9", and 12 stays a bare number in the fields.
    sdk->AdEvent(static_cast<AnalyticsSdk::AdAction>(9), static_cast<AnalyticsSdk::AdType>(12), "x", "");
    sdk->SetCustomDimension1("B");

    // The last argument of DesignEvent decides whether the global fields are added. With false,
    // "plain" has no fields at all although two are set. With true, the global ones come first and
    // the event's own value replaces "global" under "k".
    EXPECT_EQ(Of("design"), (std::vector<std::string>{R"(plain {})", R"(own {"k":"v"})",
                                                      R"(merged {"build":"7","k":"v"})"}));
    EXPECT_EQ(Of("progression"), (std::vector<std::string>{R"(Fail {"progression":"level_003"})"}));
    EXPECT_EQ(Of("ad"), (std::vector<std::string>{
                            R"(RewardReceived {"type":"RewardedVideo","sdkName":"local","placement":"result"})",
                            R"(9 {"type":12,"sdkName":"x","placement":""})"}));
    EXPECT_EQ(Of("dimension"), (std::vector<std::string>{R"(custom_dimension_01 {"value":"B"})"}));
    EXPECT_EQ(sdk->CustomDimension1(), "B");
    // Covers the session line from Initialize too, which none of the checks above look at.
    for (const JsonValue& line : Lines()) EXPECT_EQ(line["sink"], "sdk");
}

TEST_F(LocalAnalyticsSdkTest, TheEngineServiceWritesCustomEventsWithTheirData) {
    // Writes to the sink without any start call, unlike the SDK, whose reports are dropped until
    // Initialize.
    engine::LocalAnalyticsService service(sink);
    service.CustomEvent("level_7_start", {});
    service.CustomEvent("x", {{"k", "v"}, {"a", "b"}});
    const std::vector<JsonValue> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["sink"], "engine");
    EXPECT_EQ(lines[0]["kind"], "custom");
    EXPECT_EQ(lines[0]["event"], "level_7_start");
    // "k" comes before "a" as it was given; sorted keys would turn them round.
    EXPECT_EQ(lines[1]["fields"].dump(), R"({"k":"v","a":"b"})") << "data keeps its order";
}

TEST_F(LocalAnalyticsSdkTest, RemoteConfigurationIsTheContentDefaultsOverlaidByTheDataFile) {
    // Texts and numbers are mixed on purpose: "use_timer" is a text here and a boolean in the data
    // file, and "level_ab" goes from number to text.
    WriteFile(folder / "content" / "RemoteConfig.json", R"({"use_timer": "true", "level_ab": 0, "only_default": "d"})");
    WriteFile(folder / "data" / "remote-config.json", R"({"use_timer": false, "level_ab": "1"})");
    auto sdk = MakeSdk();
    // The files already exist, yet the caller's fallback is returned, because they are read by
    // Initialize and not when the SDK is built.
    EXPECT_EQ(sdk->RemoteConfigValue("use_timer", "before"), "before") << "nothing before the configuration arrived";
    EXPECT_FALSE(sdk->IsRemoteConfigReady());

    sdk->Initialize();
    EXPECT_TRUE(sdk->IsRemoteConfigReady());
    // Values are handed out as text, so the JSON false of the data file replaces "true" and reads
    // as "false".
    EXPECT_EQ(sdk->RemoteConfigValue("use_timer", "x"), "false");
    EXPECT_EQ(sdk->RemoteConfigValue("level_ab", "x"), "1");
    // The data file lacks this key, and laying it over the defaults does not remove what it leaves
    // out.
    EXPECT_EQ(sdk->RemoteConfigValue("only_default", "x"), "d");
    EXPECT_EQ(sdk->RemoteConfigValue("missing", "fallback"), "fallback");
}

TEST_F(LocalAnalyticsSdkTest, ADamagedDataFileLeavesTheDefaultsWithAWarning) {
    WriteFile(folder / "content" / "RemoteConfig.json", R"({"use_timer": "true"})");
    // Cut off after the colon, so the file does not parse and none of it is used.
    WriteFile(folder / "data" / "remote-config.json", R"({"use_timer": )");
    auto sdk = MakeSdk();
    LogCapture log;
    sdk->Initialize();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "remote-config.json' is not one JSON object"));
    EXPECT_EQ(sdk->RemoteConfigValue("use_timer", "x"), "true");
}

TEST_F(LocalAnalyticsSdkTest, AValueThatIsNoTextNumberOrTrueFalseIsIgnoredWithOneWarningNamingItsKey) {
    WriteFile(folder / "content" / "RemoteConfig.json", R"({"use_timer": "true", "level_ab": "0", "nested": {"a": 1}})");
    // A list and a null for keys that have good defaults, plus one usable number to show that the
    // rest of the file is still read.
    WriteFile(folder / "data" / "remote-config.json", R"({"use_timer": ["true"], "level_ab": null, "ok": 2})");
    auto sdk = MakeSdk();
    LogCapture log;
    sdk->Initialize();
    sdk->ReloadRemoteConfig();  // the same values again: no more lines
    // One for "nested" in the defaults and two for "use_timer" and "level_ab" in the data file.
    // The reload meets the same three again; if it repeated its warnings the count would be 6.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "value 'nested' in the defaults 'RemoteConfig' is an object"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "value 'use_timer' in '" + (folder / "data" / "remote-config.json").string() +
                                                    "' is a list"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "value 'level_ab' in"));
    // The wrong ones keep the defaults' values; the rest of the file still counts.
    EXPECT_EQ(sdk->RemoteConfigValue("use_timer", "x"), "true");
    // A null is treated as a wrong value and not as a request to delete the default.
    EXPECT_EQ(sdk->RemoteConfigValue("level_ab", "x"), "0");
    // There is no default underneath this one, so the caller's fallback comes back.
    EXPECT_EQ(sdk->RemoteConfigValue("nested", "x"), "x");
    EXPECT_EQ(sdk->RemoteConfigValue("ok", "x"), "2");
}

TEST_F(LocalAnalyticsSdkTest, TheUpdateNotificationComesOnTheNextFrameToEveryoneStillListening) {
    auto sdk = MakeSdk();
    std::vector<std::string> calls;
    sdk->AddRemoteConfigListener([&] { calls.push_back("early"); });
    // The returned number is the handle for removing this listener later.
    const int removed = sdk->AddRemoteConfigListener([&] { calls.push_back("removed"); });
    sdk->Initialize();
    // Added after the configuration loaded but before the frame that announces it. The listeners
    // are looked up when that frame runs, so this one is called, and the one removed on the next
    // line is not.
    sdk->AddRemoteConfigListener([&] { calls.push_back("late"); });
    sdk->RemoveRemoteConfigListener(removed);
    EXPECT_TRUE(calls.empty()) << "never inside Initialize";

    world.Frame(FRAME);
    // Called in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "late"}));
    world.Frame(FRAME);
    EXPECT_EQ(calls.size(), 2u) << "once per update";

    sdk->ReloadRemoteConfig();
    world.Frame(FRAME);
    // Two listeners for a second update: 2 + 2 = 4.
    EXPECT_EQ(calls.size(), 4u);

    // An SDK gone before its frame came leaves nothing behind to call.
    sdk->ReloadRemoteConfig();
    // The reload has asked for a notification on the next frame. Destroying the SDK must cancel
    // it, or that frame would call into a deleted object.
    sdk.reset();
    world.Frame(FRAME);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(LocalAnalyticsSdkTest, AFailingListenerIsAnErrorLineAndTheOthersStillHearIt) {
    auto sdk = MakeSdk();
    int heard = 0;
    // Added before the counting listener, so the exception comes first and would stop that one
    // from being called if it were not caught per listener.
    sdk->AddRemoteConfigListener([] { throw std::runtime_error("boom"); });
    sdk->AddRemoteConfigListener([&] { ++heard; });
    sdk->Initialize();
    // Starts after Initialize, so it holds what the notification frame logs.
    LogCapture log;
    world.Frame(FRAME);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "a remote configuration listener failed: boom"));
}

TEST_F(LocalAnalyticsSdkTest, KeysComeFromSettingsOrTheEnvironmentAndAreNeverWritten) {
    // Keys in the content folder are the lowest source; a variable in the environment replaces its
    // own key and leaves the other alone.
    WriteFile(folder / "content" / "AnalyticsSettings.json",
              R"({"type": "AnalyticsSettings", "fields": {"gameKey": "content-game-key", "secretKey": "content-secret"}})");
    AnalyticsSettings fromContent = AnalyticsSettings::Load();
    EXPECT_EQ(fromContent.gameKey, "content-game-key");
    EXPECT_EQ(fromContent.secretKey, "content-secret");

    ::setenv(AnalyticsSettings::GAME_KEY_VARIABLE, "env-game-key", 1);
    ::setenv(AnalyticsSettings::SECRET_KEY_VARIABLE, "", 1);  // empty: not set
    // The variables are unset right after this, because the environment belongs to the process and
    // later tests would load these keys too. The result mixes both sources: the game key from the
    // environment, and the secret from the content because its variable is empty.
    AnalyticsSettings settings = AnalyticsSettings::Load();
    ::unsetenv(AnalyticsSettings::GAME_KEY_VARIABLE);
    ::unsetenv(AnalyticsSettings::SECRET_KEY_VARIABLE);
    EXPECT_EQ(settings.gameKey, "env-game-key");
    EXPECT_EQ(settings.secretKey, "content-secret");

    // Opened before the SDK is built, so anything logged while building or starting it is searched
    // as well.
    LogCapture log;
    auto sdk = MakeSdk(settings);
    sdk->Initialize();
    sdk->DesignEvent("e", {}, false);
    const std::vector<JsonValue> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["kind"], "session");
    // The session line says that a key is present without giving its value.
    EXPECT_EQ(lines[0]["fields"]["gameKey"], "set");
    // Searches the raw text and not the parsed fields, so a key would be found wherever it stood
    // in a line. Lines() above has already flushed the sink.
    std::ifstream in(folder / "analytics.jsonl");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two keys this SDK was really given; "content-game-key" was replaced before it was built.
    for (const char* key : {"env-game-key", "content-secret"}) {
        EXPECT_EQ(file.find(key), std::string::npos) << key;
        for (const engine::LogEntry& entry : log.Entries()) EXPECT_EQ(entry.message.find(key), std::string::npos);
    }
}

TEST_F(LocalAnalyticsSdkTest, ARemoteConfigFileOutsideTheDataFolderIsRefused) {
    WriteFile(folder / "content" / "AnalyticsSettings.json",
              R"({"type": "AnalyticsSettings", "fields": {"remoteConfigFile": "../elsewhere.json"}})");
    LogCapture log;
    // The path climbs one level above the data folder, so the setting falls back to the default
    // name with one warning, and loading goes on.
    EXPECT_EQ(AnalyticsSettings::Load().remoteConfigFile, AnalyticsSettings::DEFAULT_REMOTE_CONFIG_FILE);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

TEST_F(LocalAnalyticsSdkTest, CurrentIsALocalStandInUntilReplaced) {
    // Clears whatever an earlier test left behind, so the next line sees the SDK that Current
    // supplies by itself.
    AnalyticsSdk::SetCurrent(nullptr);
    EXPECT_NE(dynamic_cast<LocalAnalyticsSdk*>(&AnalyticsSdk::Current()), nullptr);
    // Hands over an SDK that writes to the fixture's sink, which makes reports through Current
    // readable with Of().
    AnalyticsSdk::SetCurrent(MakeSdk());
    AnalyticsSdk::Current().Initialize();
    AnalyticsSdk::Current().DesignEvent("through-current", {}, false);
    EXPECT_EQ(Of("design"), (std::vector<std::string>{"through-current {}"}));
    // The current SDK outlives a test, so the one tied to this test's sink and folder is taken out
    // again.
    AnalyticsSdk::SetCurrent(nullptr);
    EXPECT_NE(dynamic_cast<engine::LocalAnalyticsService*>(&engine::AnalyticsService::Current()), nullptr);
}

}  // namespace
