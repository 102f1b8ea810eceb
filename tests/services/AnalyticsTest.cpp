// The Analytics facade against the local stand-ins (what reaches the analytics file, in which order)
// and against a mock SDK (failures it must swallow), and GameManager's start-up.

#include "services/Analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalAnalyticsSdk.h"
#include "engine/platform/LocalAnalyticsService.h"
#include "playerdata/Profile.h"
#include "services/GameManager.h"
#include "services/SoundManager.h"
#include "frame/GameConst.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::AnalyticsSdk;
using engine::JsonValue;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::_;
using ::testing::Return;

namespace {

constexpr double FRAME = 1.0 / 60.0;

/// A world, the profile in memory, and both stand-ins writing to one file of the test's own, with
/// content whose remote configuration the test writes.
class AnalyticsTest : public ::testing::Test {
protected:
    // StartOver() does all the setting up, so a test can call it again to get a fresh world, sink
    // and SDK between its cases.
    void SetUp() override { StartOver(); }

    /// A new world over the test's content, both stand-ins on a new sink of the same file.
    void StartOver() {
        world.reset();  // before the next is made: worlds nest, and the inner one has to end first
        fs::create_directories(folder / "content");
        world = std::make_unique<test::GameWorld>(folder / "content");
        engine::AnalyticsSink::Options options;
        options.file = folder / "analytics.jsonl";
        options.batchSeconds = 60;
        sink = std::make_shared<engine::AnalyticsSink>(options);
        auto local = std::make_unique<engine::LocalAnalyticsSdk>(sink, engine::AnalyticsSettings{});
        // Kept because SetCurrent() takes the ownership. Each StartOver() sets this pointer again
        // along with the new SDK.
        sdk = local.get();
        AnalyticsSdk::SetCurrent(std::move(local));
        engine::AnalyticsService::SetCurrent(std::make_unique<engine::LocalAnalyticsService>(sink));
    }

    // Returns before any frame has run, so the remote configuration has not been applied yet.
    // Tests that need it run a frame themselves.
    Analytics& Started() {
        Analytics* analytics = Analytics::Instance();
        analytics->Init();
        return *analytics;
    }
    // The level reports take no argument; the number in their event names follows the level set
    // here.
    void SetLevel(int level) { Profile::Instance()->Level(level); }
    /// The reports since the SDK's start (its session line left out), as "sink kind event fields".
    std::vector<std::string> Reports() {
        // Brings reports still held by the sink into the file before it is read.
        sink->Flush();
        std::vector<std::string> out;
        std::ifstream in(folder / "analytics.jsonl");
        for (std::string text; std::getline(in, text);) {
            JsonValue line;
            EXPECT_TRUE(engine::Json::ParseObject(text, line)) << text;
            if (line["kind"] == "session") continue;
            // A start of level 7 becomes "engine custom level_7_start {}". The fields are dumped
            // as JSON text, so an event without fields ends in {}.
            out.push_back(line["sink"].get<std::string>() + " " + line["kind"].get<std::string>() + " " +
                          line["event"].get<std::string>() + " " + line["fields"].dump());
        }
        return out;
    }

    testsupport::TempFolder folder{"formula-runner-analytics"};
    std::shared_ptr<engine::AnalyticsSink> sink;
    // Borrowed: the current-SDK slot owns the object, so this must not be used once another SDK
    // has been put in its place.
    engine::LocalAnalyticsSdk* sdk = nullptr;
    // Last of the members, so it is destroyed first, while the sink and the folder are still
    // there. Being a pointer lets StartOver() end one world before it makes the next.
    std::unique_ptr<test::GameWorld> world;
};

using Lines = std::vector<std::string>;

TEST_F(AnalyticsTest, LevelReportsGoToTheEngineThenTheSdkDesignThenTheProgression) {
    struct Case {
        int level;
        // A pointer to a member function, so one table can drive all five report methods.
        void (Analytics::*report)();
        Lines expected;
    };
    // The level number is written plainly in the event names but padded in the progression: 7
    // gives level_7_start and level_007. The last case, a revive, has no progression report at
    // all.
    const Case cases[] = {
        {7, &Analytics::LevelStart,
         {"engine custom level_7_start {}", "sdk design level_7_start {}",
          R"(sdk progression Start {"progression":"level_007"})"}},
        {1234, &Analytics::LevelComplete,
         {"engine custom level_1234_win {}", "sdk design level_1234_win {}",
          R"(sdk progression Complete {"progression":"level_1234"})"}},
        {3, &Analytics::LevelFail,
         {"engine custom level_3_lose {}", "sdk design level_3_lose {}",
          R"(sdk progression Fail {"progression":"level_003"})"}},
        // The same progression report as a lost level.
        {3, &Analytics::LevelTimeout,
         {"engine custom level_3_timeout {}", "sdk design level_3_timeout {}",
          R"(sdk progression Fail {"progression":"level_003"})"}},
        {42, &Analytics::LevelRevive, {"engine custom level_42_revive {}", "sdk design level_42_revive {}"}},
    };
    Analytics& analytics = Started();
    // Number of lines already compared. The file keeps growing, so each case looks only at what
    // was added: the first writes three lines, and the second is compared from index 3 on.
    size_t seen = 0;
    for (const Case& c : cases) {
        SetLevel(c.level);
        (analytics.*c.report)();
        const Lines all = Reports();
        // Guards the iterator arithmetic below, which would run past the end if the file had
        // become shorter.
        ASSERT_GE(all.size(), seen);
        EXPECT_EQ(Lines(all.begin() + static_cast<long>(seen), all.end()), c.expected) << "level " << c.level;
        seen = all.size();
    }
}

TEST_F(AnalyticsTest, LevelNamesUseAtLeastThreeDigitsInTheProgressionOnly) {
    struct Case {
        int level;
        const char* padded;
    };
    // Three is a minimum and not a fixed width: 1234 keeps its four digits. The minus sign is not
    // counted as a digit, so -5 becomes -005.
    for (const Case& c : {Case{7, "007"}, Case{42, "042"}, Case{100, "100"}, Case{1234, "1234"}, Case{0, "000"},
                          Case{-5, "-005"}})
        EXPECT_EQ(Analytics::ThreeDigits(c.level), c.padded) << c.level;
}

TEST_F(AnalyticsTest, FreeFormEventsCarryTheirOneEntryUnmergedWithTheSdksGlobalFields) {
    Analytics& analytics = Started();
    // Set only to show that it stays out: none of the expected lines contains the "global" entry.
    sdk->SetGlobalFields({{"global", "g"}});
    analytics.LogEvent("plain");
    analytics.LogEvent("x", "k", "v");
    EXPECT_EQ(Reports(), (Lines{"engine custom plain {}", "sdk design plain {}", R"(engine custom x {"k":"v"})",
                                R"(sdk design x {"k":"v"})"}));
}

TEST_F(AnalyticsTest, AdEventsAreNamedActionUnderscoreTypeAndEndWithTheSdksAdReport) {
    Analytics& analytics = Started();
    // Each call gives three lines: the engine event and the SDK design event under the joined
    // name, then the SDK's ad report with the action alone as its event and the type among its
    // fields.
    analytics.AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "local", "result_x5");
    // An empty placement is still reported, as an empty string, and the field is not left out.
    analytics.AdEvent(AdAction::Show, AdType::Interstitial, "local", "");
    EXPECT_EQ(Reports(),
              (Lines{"engine custom RewardReceived_RewardedVideo {}", "sdk design RewardReceived_RewardedVideo {}",
                     R"(sdk ad RewardReceived {"type":"RewardedVideo","sdkName":"local","placement":"result_x5"})",
                     "engine custom Show_Interstitial {}", "sdk design Show_Interstitial {}",
                     R"(sdk ad Show {"type":"Interstitial","sdkName":"local","placement":""})"}));
}

TEST_F(AnalyticsTest, TheRemoteConfigurationSetsTheABLabelOnTheFrameAfterInit) {
    struct Case {
        const char* config;
        const char* label;
        const char* line;
        const char* warning = nullptr;  // the one warning a value of the wrong type gives, over both updates
    };
    // Group 0 gives label A, and both 1 and 3 give B. A missing or unusable level_ab falls back to
    // group 0, so "B" and 1.5 both end in label A. The use_timer value never changes the label,
    // but one that is neither true nor false gives a warning.
    const Case cases[] = {
        {R"({"use_timer": "true"})", "A", "tamsel level_ab: 0"},
        {R"({"use_timer": "false"})", "A", "tamsel level_ab: 0"},
        {R"({"use_timer": "not a bool"})", "A", "tamsel level_ab: 0",
         "value 'use_timer' is 'not a bool', not true or false; using false"},
        {R"({"use_timer": 1})", "A", "tamsel level_ab: 0", "value 'use_timer' is '1', not true or false"},
        {R"({})", "A", "tamsel level_ab: 0"},
        {R"({"level_ab": "1"})", "B", "tamsel level_ab: 1"},
        {R"({"level_ab": 3})", "B", "tamsel level_ab: 3"},
        {R"({"level_ab": "B"})", "A", "tamsel level_ab: 0", "value 'level_ab' is 'B', not a whole number; using group 0"},
        {R"({"level_ab": 1.5})", "A", "tamsel level_ab: 0", "value 'level_ab' is '1.5', not a whole number"},
    };
    for (const Case& c : cases) {
        StartOver();  // a fresh start for each configuration
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Init() runs. Opening it also empties it, so nothing of the previous configuration
        // remains.
        std::ofstream(folder / "content" / "RemoteConfig.json") << c.config;
        Analytics& analytics = Started();
        EXPECT_EQ(sdk->CustomDimension1(), "") << "the configuration comes a frame later";
        // Begins after Init(), so it holds only what the configuration updates log.
        LogCapture log;
        world->Frame(FRAME);
        EXPECT_EQ(sdk->CustomDimension1(), c.label) << c.config;
        EXPECT_EQ(log.Count(LogLevel::Info, c.line), 1u) << c.config;
        // Each later update repeats it.
        sdk->ReloadRemoteConfig();
        // A reload also reaches the facade by the next frame, and the label line is logged a
        // second time.
        world->Frame(FRAME);
        EXPECT_EQ(log.Count(LogLevel::Info, c.line), 2u) << c.config;
        // Checked after both updates: the label line repeats with each of them, but the warning
        // about the same bad value does not.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.warning ? 1u : 0u) << c.config;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.config;
        }
        EXPECT_TRUE(analytics.Initialized);
    }
}

TEST_F(AnalyticsTest, InitStartsTheSdkOnceAndAOneFrameSequence) {
    Analytics* analytics = Analytics::Instance();
    EXPECT_FALSE(analytics->Initialized);
    EXPECT_FALSE(sdk->IsInitialized());
    // Other coroutines may already be running in the world, so the checks below compare with this
    // count and not with zero.
    const size_t before = world->GetCoroutines().RunningCount();
    analytics->Init();
    EXPECT_TRUE(analytics->Initialized);
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_EQ(world->GetCoroutines().RunningCount(), before + 1);
    analytics->Init();
    EXPECT_EQ(world->GetCoroutines().RunningCount(), before + 1) << "a second Init does nothing";

    LogCapture log;
    world->Frame(FRAME);
    EXPECT_EQ(world->GetCoroutines().RunningCount(), before) << "the sequence ends after one frame";
    // A second Init() that added another listener would log this line twice for the one update.
    EXPECT_EQ(log.Count(LogLevel::Info, "tamsel level_ab: 0"), 1u) << "one handler, however often Init ran";

    // Also starts a sequence that is over after one frame, and it can be called after Init() has
    // finished its own.
    analytics->RequestConversion();
    EXPECT_EQ(world->GetCoroutines().RunningCount(), before + 1);
    world->Frame(FRAME);
    EXPECT_EQ(world->GetCoroutines().RunningCount(), before);
}

TEST_F(AnalyticsTest, ADestroyedFacadeNoLongerHearsTheSdk) {
    Analytics& analytics = Started();
    // Done before the first frame, so the first configuration is still to come when the facade
    // goes away.
    world->Destroy(analytics.GetGameObject());
    // Carries out the destruction now, so that the frame below already runs without the facade.
    world->FlushDestroyed();
    LogCapture log;
    world->Frame(FRAME);
    // The first configuration and this reload both pass without the label line, which a living
    // facade would log for each of them.
    sdk->ReloadRemoteConfig();
    world->Frame(FRAME);
    EXPECT_EQ(log.Count(LogLevel::Info, "tamsel level_ab: 0"), 0u);
}

class MockSdk : public AnalyticsSdk {
public:
    MOCK_METHOD(void, Initialize, (), (override));
    MOCK_METHOD(bool, IsInitialized, (), (const, override));
    MOCK_METHOD(void, DesignEvent, (const std::string&, const Fields&, bool), (override));
    MOCK_METHOD(void, SetGlobalFields, (Fields), (override));
    MOCK_METHOD(void, ProgressionEvent, (ProgressionStatus, const std::string&), (override));
    MOCK_METHOD(void, AdEvent, (AdAction, AdType, const std::string&, const std::string&), (override));
    MOCK_METHOD(void, SetCustomDimension1, (const std::string&), (override));
    MOCK_METHOD(std::string, RemoteConfigValue, (const std::string&, const std::string&), (const, override));
    MOCK_METHOD(bool, IsRemoteConfigReady, (), (const, override));
    MOCK_METHOD(int, AddRemoteConfigListener, (Listener), (override));
    MOCK_METHOD(void, RemoveRemoteConfigListener, (int), (override));
};

TEST_F(AnalyticsTest, AFailingSdkAdReportOrRemoteConfigurationIsSwallowed) {
    // A StrictMock fails the test on any call without an expectation, so the facade may make no
    // SDK calls beyond those listed here.
    auto owned = std::make_unique<::testing::StrictMock<MockSdk>>();
    // Taken before the ownership moves to SetCurrent(), because the expectations below are set on
    // the same object.
    MockSdk& mock = *owned;
    AnalyticsSdk::SetCurrent(std::move(owned));
    {
        ::testing::InSequence order;
        // The design event must come first. The engine's own event goes to the service installed
        // by StartOver() and so never reaches the mock.
        EXPECT_CALL(mock, DesignEvent("RewardReceived_RewardedVideo", AnalyticsSdk::Fields{}, false));
        EXPECT_CALL(mock, AdEvent(AnalyticsSdk::AdAction::RewardReceived, AnalyticsSdk::AdType::RewardedVideo, "s",
                                  "p"))
            .WillOnce([](auto, auto, auto&, auto&) { throw std::runtime_error("ad report refused"); });
    }
    // Init() is left out on purpose: starting the SDK and adding a listener would be unexpected
    // calls on the strict mock.
    Analytics* analytics = Analytics::Instance();
    EXPECT_NO_THROW(analytics->AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "s", "p"));

    // The first value is read normally and the second read throws, so the failure comes in the
    // middle of the update.
    EXPECT_CALL(mock, RemoteConfigValue("use_timer", "true")).WillOnce(Return("true"));
    EXPECT_CALL(mock, RemoteConfigValue("level_ab", _)).WillOnce([](auto&, auto&) -> std::string {
        throw std::runtime_error("configuration gone");
    });
    LogCapture log;
    EXPECT_NO_THROW(analytics->OnRemoteConfigsUpdatedEvent());
    // The label line is missing too, because the exception ends the update before it is logged.
    EXPECT_TRUE(log.Entries().empty()) << "swallowed without a message";
    ::testing::Mock::VerifyAndClearExpectations(&mock);
    // The facade may remove its listener when the world ends, after this test's body. The strict
    // mock would report that as a failure if it were not allowed here.
    EXPECT_CALL(mock, RemoveRemoteConfigListener(_)).Times(::testing::AnyNumber());
}

TEST_F(AnalyticsTest, ParseBoolAcceptsTrueAndFalseInAnyCase) {
    struct Case {
        const char* text;
        bool parsed;
        bool value;
    };
    for (const Case& c : {Case{"true", true, true}, Case{" True ", true, true}, Case{"FALSE", true, false},
                          Case{"1", false, false}, Case{"", false, false}, Case{"yes", false, false}}) {
        // Starts as the opposite of the expected value, so each case proves that ParseBool()
        // writes its result. Text it rejects must also set the value to false: "yes" starts with
        // true and ends with false.
        bool value = !c.value;
        EXPECT_EQ(Analytics::ParseBool(c.text, value), c.parsed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(AnalyticsTest, GameManagerHoldsSixtyFramesKeepsItselfAndStartsAnalyticsAtCreation) {
    // Set to something other than 60 first, so the 60 found below can only have come from
    // GameManager.
    engine::Application::SetTargetFrameRate(-1);
    EXPECT_FALSE(GameManager::Initialized);
    engine::GameObject* object = engine::GameObject::Create("GameManager");
    object->AddComponent<GameManager>();
    // No frame runs in this test, so everything checked from here on happened while the component
    // was being added.
    EXPECT_TRUE(GameManager::Initialized);
    EXPECT_EQ(engine::Application::GetTargetFrameRate(), 60);
    EXPECT_EQ(object->GetScene(), world->GetKeptScene());
    // ASSERT, because the next line dereferences the instance.
    ASSERT_NE(Analytics::Instance(), nullptr);
    EXPECT_TRUE(Analytics::Instance()->Initialized);
    EXPECT_TRUE(sdk->IsInitialized());
}

TEST_F(AnalyticsTest, GameManagerLoadsTheSoundsAndConstantsEveryLevelNeedsAtCreation) {
    // The real sounds and constants are needed here, so the shipped content takes the place of the
    // test's own folder.
    engine::Resources::SetRoot(test::SHIPPED_CONTENT);
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetGameObject()->GetScene(), world->GetKeptScene());
    // Each key in the preload list must already have its entry, although nothing has been played
    // yet.
    for (const std::string& key : sound->preload) EXPECT_EQ(sound->Dict().count(key), 1u) << key;
    // With the content gone, only constants loaded at creation can still be read.
    engine::Resources::SetRoot(folder / "no-content-here");
    EXPECT_FALSE(GameConst::Data().playertag.empty()) << "loaded at creation, not at the first read";
}

}  // namespace

