// AdsManager against the local advertising stand-in: its start-up, its log lines, the ads it keeps
// loaded (the next one after a shown one closes, failed loads retried with a growing delay), the
// rewarded ad shown for the result screen, and the ad events that reach the analytics file.

#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalAdsSdk.h"
#include "engine/platform/LocalAnalyticsSdk.h"
#include "engine/platform/LocalAnalyticsService.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "services/Analytics.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::AdOverlay;
using engine::AdsSdk;
using engine::JsonValue;
using engine::LocalAdsSdk;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// One frame's length in seconds. The SDK's 0.5 s latency is therefore 30 frames, and a RunFor(0.6)
// of 36 frames is enough to see a load finish.
constexpr double FRAME = 1.0 / 60.0;
constexpr const char* NOT_READY = "Interstitial ad is not ready yet.";

/// Content whose ads settings the test writes, analytics into a file of the test's own, a world, and
/// a local ads SDK (latency 0.5 s) with the fill rate the test asks for.
class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "content");
        std::ofstream(folder / "content" / "AdsSettings.json")
            << R"({"type": "AdsSettings", "fields": {"bannerUnitId": "unit/b", "interstitialUnitId": "unit/i",)"
            << R"( "rewardedUnitId": "unit/r", "requestKeyword": "kw"}})";
        engine::AnalyticsSink::Options options;
        options.file = folder / "analytics.jsonl";
        // The tests do not wait out this interval: whatever reads the file calls Flush() on the
        // sink first.
        options.batchSeconds = 60;
        // The SDK and the service share this one sink, so their lines land in one file in the
        // order they were reported. The "sink" field of each line tells them apart.
        sink = std::make_shared<engine::AnalyticsSink>(options);
        engine::AnalyticsSdk::SetCurrent(std::make_unique<engine::LocalAnalyticsSdk>(sink, engine::AnalyticsSettings{}));
        engine::AnalyticsService::SetCurrent(std::make_unique<engine::LocalAnalyticsService>(sink));
        Analytics::Instance()->Init();
        world.Frame(FRAME);  // the analytics SDK's first remote configuration comes (and is logged) here
    }

    /// Makes the local SDK current with `fillRate`; returns it.
    LocalAdsSdk& UseSdk(double fillRate) {
        engine::AdsSettings settings;
        settings.latencySeconds = 0.5;
        settings.fillRate = fillRate;
        // The type and amount come back in the reward's log line as "Type: Gems, amount: 2.5.", so
        // a change here has to be made in the rewarded test too.
        settings.rewardType = "Gems";
        settings.rewardAmount = 2.5;
        auto local = std::make_unique<LocalAdsSdk>(settings);
        // Taken before ownership goes to SetCurrent(). Moving the unique_ptr leaves the object
        // where it is, so the reference still names the SDK now in use.
        LocalAdsSdk& sdk = *local;
        AdsSdk::SetCurrent(std::move(local));
        return sdk;
    }
    AdsManager* MakeManager() { return engine::GameObject::Create("Ads")->AddComponent<AdsManager>(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Frame(FRAME);
    }
    // Runs whole frames until `seconds` of unscaled time have passed. The 1e-9 absorbs rounding in
    // the summed frame times, which could otherwise add one frame too many.
    void RunFor(double seconds) {
        const double until = engine::Time::UnscaledTime() + seconds;
        while (engine::Time::UnscaledTime() + 1e-9 < until) world.Frame(FRAME);
    }
    /// A started manager with both ads loaded.
    AdsManager& Ready() {
        AdsManager* ads = MakeManager();
        // One second is ample: the manager starts on the first frame, the SDK is ready on the
        // second, and the loads take another 0.5 s.
        RunFor(1);
        // EXPECT and not ASSERT, because ASSERT macros can only be used in functions that return
        // void.
        EXPECT_TRUE(ads->interstitialAd && ads->rewardedAdd);
        return *ads;
    }
    // Null both when there is no overlay and when the overlay shows nothing full screen, so a test
    // can compare with nullptr without telling the two apart.
    static const AdOverlay::FullScreen* OnScreen() {
        const AdOverlay* overlay = AdOverlay::Current();
        return overlay ? overlay->GetFullScreen() : nullptr;
    }
    /// Taps the close button of the interstitial on screen.
    static void Close() {
        // A failed ASSERT leaves only this helper, not the test that called it. It keeps onClose
        // from being reached through a null pointer; the test itself runs on with the failure
        // recorded.
        ASSERT_NE(OnScreen(), nullptr);
        OnScreen()->onClose();
    }
    /// Names of the engine's custom events so far.
    std::vector<std::string> EngineEvents() {
        // Without the flush, reports still held by the sink would be missing from the file.
        sink->Flush();
        std::vector<std::string> out;
        std::ifstream in(folder / "analytics.jsonl");
        for (std::string text; std::getline(in, text);) {
            JsonValue line;
            EXPECT_TRUE(engine::Json::ParseObject(text, line)) << text;
            // The SDK's lines are skipped, so each event is listed once although both sinks
            // receive it. The order of the file is kept.
            if (line["sink"] == "engine") out.push_back(line["event"].get<std::string>());
        }
        return out;
    }

    testsupport::TempFolder folder{"formula-runner-ads"};
    std::shared_ptr<engine::AnalyticsSink> sink;
    // Declared after `folder`, whose path its initializer uses. Members are destroyed in reverse
    // order, so the world ends while the sink and the folder still exist.
    test::GameWorld world{folder / "content"};
};

TEST_F(AdsManagerTest, BeforeTheSdkIsReadyNeitherAdShows) {
    UseSdk(1);
    LogCapture log;
    AdsManager* ads = MakeManager();
    // No frame has run yet, so the unit ids must have been read from the content while the
    // component was being added.
    EXPECT_EQ(ads->_adUnitId, "unit/i");
    EXPECT_EQ(ads->_adUnitIdd, "unit/r");
    ads->ShowAd();
    EXPECT_EQ(log.Count(LogLevel::Error, NOT_READY), 1u);
    Frames(1);  // started; the SDK answers its start on a later frame
    ads->ShowAd();
    ads->ShowRewardedAd();
    // The two errors come from the two ShowAd() calls, one before the start and one after it.
    // ShowRewardedAd() added none.
    EXPECT_EQ(log.Count(LogLevel::Error, NOT_READY), 2u);
    EXPECT_FALSE(ads->IsRewardedAdReady());
    bool rewarded = false;
    EXPECT_FALSE(ads->ShowRewardedAd([&] { rewarded = true; }));
    EXPECT_EQ(log.Entries().size(), 2u) << "a rewarded ad that is not ready says nothing";
    EXPECT_EQ(OnScreen(), nullptr);
    // Long enough for a 0.5 s load followed by a 5 s rewarded showing. Had the refused request
    // been kept for later, its callback would have run by now.
    RunFor(6);
    EXPECT_FALSE(rewarded);
}

TEST_F(AdsManagerTest, StartRequestsTheBannerThenLoadsBothAdsOnceTheSdkIsReady) {
    LocalAdsSdk& sdk = UseSdk(1);
    LogCapture log;
    AdsManager* ads = MakeManager();
    Frames(1);
    // ASSERT, because the lines below index into the list. Only one request after the first frame
    // shows that both full-screen loads wait for the SDK.
    ASSERT_EQ(sdk.GetRequests().size(), 1u) << "the banner first, before the SDK is ready";
    EXPECT_EQ(sdk.GetRequests()[0].kind, "banner");
    EXPECT_EQ(sdk.GetRequests()[0].unitId, "unit/b");
    EXPECT_TRUE(sdk.GetRequests()[0].keywords.empty());
    EXPECT_TRUE(log.Entries().empty());

    Frames(1);
    ASSERT_EQ(sdk.GetRequests().size(), 3u);
    EXPECT_EQ(sdk.GetRequests()[1].kind, "interstitial");
    EXPECT_EQ(sdk.GetRequests()[1].unitId, "unit/i");
    // The keyword from the settings goes with the interstitial request alone; the banner and
    // rewarded requests carry none.
    EXPECT_EQ(sdk.GetRequests()[1].keywords, std::vector<std::string>{"kw"});
    EXPECT_EQ(sdk.GetRequests()[2].kind, "rewarded");
    EXPECT_EQ(sdk.GetRequests()[2].unitId, "unit/r");
    EXPECT_TRUE(sdk.GetRequests()[2].keywords.empty());

    RunFor(0.6);
    // All three pointers are dereferenced below, the two ads already while the expected log texts
    // are built, so the test stops here if one is missing.
    ASSERT_TRUE(ads->interstitialAd && ads->rewardedAdd && ads->bannerView);
    EXPECT_TRUE(ads->bannerView->IsShowing());
    const std::vector<engine::LogEntry> expected = {
        {LogLevel::Info, "Loading the interstitial ad."},
        {LogLevel::Info, "Loading the rewarded ad."},
        {LogLevel::Info, "Interstitial ad loaded with response : " + ads->interstitialAd->ResponseInfoText()},
        {LogLevel::Info, "Rewarded ad loaded with response : " + ads->rewardedAdd->ResponseInfoText()},
    };
    // The whole log is compared, in order, so an extra line fails as well. Equal sizes also keep
    // the index in range for both lists.
    ASSERT_EQ(log.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Entries()[i].level, expected[i].level) << i;
        EXPECT_EQ(log.Entries()[i].message, expected[i].message) << i;
    }
    EXPECT_TRUE(ads->IsRewardedAdReady());
}

TEST_F(AdsManagerTest, WithNoFillTheLoadErrorsAreLoggedWithTheirTextAndNothingShows) {
    UseSdk(0);
    LogCapture log;
    AdsManager* ads = MakeManager();
    // Covers the first failure at about 0.5 s but ends before the first retry, which comes 2 s
    // after it. That is why each error is counted exactly once.
    RunFor(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "interstitial ad failed to load an ad with error : No fill. (code 3)"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Rewarded ad failed to load an ad with error : No fill. (code 3)"), 1u);
    // A banner that fails to load is only a warning, while the other two kinds log errors.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Banner ad failed to load an ad with error : No fill. (code 3)"), 1u);
    EXPECT_FALSE(ads->interstitialAd);
    EXPECT_FALSE(ads->rewardedAdd);

    ads->ShowAd();
    EXPECT_EQ(log.Count(LogLevel::Error, NOT_READY), 1u);
    EXPECT_FALSE(ads->ShowRewardedAd([] {}));
    Frames(1);
    EXPECT_EQ(OnScreen(), nullptr);
}

TEST_F(AdsManagerTest, AFailedLoadIsRetriedWithADoublingDelayUpToAMinuteThenFromTheStartOnceOneWorks) {
    // A pointer and not a reference, because the test changes to another SDK further down. The
    // lambda captures it by reference and so reads the list of whichever SDK is set at the time.
    LocalAdsSdk* sdk = &UseSdk(0);
    AdsManager* ads = MakeManager();
    // When each interstitial request was made, in seconds of real time.
    std::vector<double> requested;
    // Does what RunFor() does, but looks for new requests after every frame, so each recorded time
    // is exact to about one frame.
    auto watch = [&](double seconds) {
        const double until = engine::Time::UnscaledTime() + seconds;
        while (engine::Time::UnscaledTime() + 1e-9 < until) {
            const size_t before = sdk->GetRequests().size();
            world.Frame(FRAME);
            for (size_t i = before; i < sdk->GetRequests().size(); ++i)
                if (sdk->GetRequests()[i].kind == "interstitial") requested.push_back(engine::Time::UnscaledTime());
        }
    };
    LogCapture log;
    // The seven delays add up to 182 s, and seven failures of 0.5 s make it 185.5 s, when the
    // eighth request goes out. The ninth would follow only at about 246 s, so 190 s gives eight
    // requests.
    watch(190);
    // Each failure is known 0.5 s after its request; the retry follows after 2, 4, 8, ... at most 60 s.
    const std::vector<double> delays = {2, 4, 8, 16, 32, 60, 60};
    ASSERT_EQ(requested.size(), delays.size() + 1);
    for (size_t i = 0; i < delays.size(); ++i)
        EXPECT_NEAR(requested[i + 1] - requested[i], 0.5 + delays[i], 2 * FRAME) << "retry " << i + 1;
    EXPECT_EQ(ads->InterstitialRetrySeconds(), AdsManager::MAX_RETRY_SECONDS);
    EXPECT_EQ(ads->RewardedRetrySeconds(), AdsManager::MAX_RETRY_SECONDS) << "the rewarded ad backs off alike";
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading the interstitial ad again in 2 s."), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading the interstitial ad again in 32 s."), 1u);
    // Contains and not a count of one, because the 60 s delay comes up more than once in this
    // time.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loading the interstitial ad again in 60 s."));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Loading the interstitial ad again in 120"));

    // Ads come in again: the next retry works, and a later failure waits the first delay again.
    sdk = &UseSdk(1);
    // The eighth request failed at about 186 s, so its retry is due about 56 s from here and its
    // ad arrives 0.5 s later. The 61 s cover both.
    watch(61);
    ASSERT_TRUE(ads->interstitialAd);
    EXPECT_EQ(ads->InterstitialRetrySeconds(), AdsManager::FIRST_RETRY_SECONDS);
}

TEST_F(AdsManagerTest, ACallToLoadWhileARetryWaitsTakesItsPlace) {
    LocalAdsSdk* sdk = &UseSdk(0);
    AdsManager* ads = MakeManager();
    LogCapture log;
    RunFor(1);  // both failed; their retries wait 2 s
    // The new SDK starts with an empty request list, so the count below leaves out the requests
    // that failed before the change.
    sdk = &UseSdk(1);
    ads->LoadInterstitialAd();
    // The old retry was due about 2.5 s after the start, which falls well inside these 5 s. If it
    // were still waiting, it would send a second interstitial request.
    RunFor(5);
    size_t interstitials = 0;
    // Counted by kind, because the rewarded ad's own retry also reaches this SDK.
    for (const auto& request : sdk->GetRequests()) interstitials += request.kind == "interstitial" ? 1 : 0;
    EXPECT_EQ(interstitials, 1u) << "the waiting retry was dropped, not sent as a second request";
    EXPECT_TRUE(ads->interstitialAd);
}

TEST_F(AdsManagerTest, AShownInterstitialIsReplacedByTheNextOnceItCloses) {
    UseSdk(1);
    AdsManager& ads = Ready();
    LogCapture log;
    ads.ShowAd();
    EXPECT_EQ(log.Count(LogLevel::Info, "Showing interstitial ad."), 1u);
    ASSERT_NE(OnScreen(), nullptr);
    ads.ShowAd();
    EXPECT_EQ(log.Count(LogLevel::Error, NOT_READY), 1u) << "the shown ad cannot show again";
    RunFor(3);
    // The capture began after Ready(), so the first load is not in it. Zero means that showing the
    // ad did not ask for the next one; only closing it does.
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading the interstitial ad."), 0u) << "nothing loads while it shows";

    Close();
    RunFor(0.6);
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading the interstitial ad."), 1u);
    ads.ShowAd();
    EXPECT_EQ(log.Count(LogLevel::Info, "Showing interstitial ad."), 2u) << "the next ad shows";
    EXPECT_EQ(log.Count(LogLevel::Error, NOT_READY), 1u);
}

TEST_F(AdsManagerTest, TheRewardedAdRewardsThroughTheCallbackThenTheNextOneLoads) {
    UseSdk(1);
    AdsManager& ads = Ready();
    LogCapture log;
    int rewards = 0;
    ASSERT_TRUE(ads.ShowRewardedAd([&] { ++rewards; }));
    EXPECT_FALSE(ads.IsRewardedAdReady());
    // Both callbacks raise the same counter. The count of 1 further down therefore also shows that
    // the refused callback was not kept.
    EXPECT_FALSE(ads.ShowRewardedAd([&] { ++rewards; })) << "one showing at a time";
    // The reward is due after 5 s on screen. Checking at 4.9 s and again at 5.1 s catches one that
    // comes too early as well as one that comes too late.
    RunFor(4.9);
    EXPECT_EQ(rewards, 0);
    RunFor(0.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Rewarded ad rewarded the user. Type: Gems, amount: 2.5."), 1u);
    EXPECT_EQ(OnScreen(), nullptr);
    RunFor(0.6);
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading the rewarded ad."), 1u);
    EXPECT_TRUE(ads.IsRewardedAdReady());

    ads.ShowRewardedAd();  // the content-bound form: logs the reward and grants nothing
    RunFor(5.1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Rewarded ad rewarded the user. Type: Gems, amount: 2.5."), 2u);
    // Still 1 after a second complete showing, so the first callback is not called again for a
    // later ad.
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsManagerTest, LoadingAgainDestroysTheLoadedAdFirst) {
    UseSdk(1);
    AdsManager& ads = Ready();
    // These copies keep the old ads alive after the manager lets go of them, so they can still be
    // asked CanShow(). They also keep their addresses taken, which makes the inequality checks at
    // the end meaningful.
    const std::shared_ptr<AdsSdk::InterstitialAd> oldInterstitial = ads.interstitialAd;
    const std::shared_ptr<AdsSdk::RewardedAd> oldRewarded = ads.rewardedAdd;
    ads.LoadInterstitialAd();
    ads.LoadRewardedAd();
    // No frame has run since the two calls, so the members are cleared by the calls themselves and
    // not when the new ads arrive.
    EXPECT_FALSE(ads.interstitialAd) << "cleared until the new one is loaded";
    EXPECT_FALSE(ads.rewardedAdd);
    EXPECT_FALSE(oldInterstitial->CanShow()) << "destroyed";
    EXPECT_FALSE(oldRewarded->CanShow());
    RunFor(0.6);
    ASSERT_TRUE(ads.interstitialAd && ads.rewardedAdd);
    EXPECT_NE(ads.interstitialAd, oldInterstitial);
    EXPECT_NE(ads.rewardedAdd, oldRewarded);
}

TEST_F(AdsManagerTest, AdMomentsReachAnalyticsAsEventsNamedByActionAndKind) {
    UseSdk(1);
    AdsManager& ads = Ready();
    LogCapture log;
    ads.ShowAd();
    Frames(1);
    OnScreen()->onClick();
    ads.ShowRewardedAd();  // refused: the interstitial covers the screen
    Frames(1);
    EXPECT_TRUE(ads.IsRewardedAdReady()) << "a refused show leaves the ad usable";
    Close();
    Frames(1);
    ads.ShowRewardedAd();
    RunFor(5.1);
    // Closing the interstitial requests the next one at once, but that load takes 0.5 s. The
    // rewarded ad shows a frame after the close, so Show_RewardedVideo comes before
    // Loaded_Interstitial, and its reward follows about 5 s later. The next rewarded request comes
    // last.
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{
                                  "Request_Banner", "Request_Interstitial", "Request_RewardedVideo", "Loaded_Banner",
                                  "Loaded_Interstitial", "Loaded_RewardedVideo", "Show_Interstitial",
                                  "Clicked_Interstitial", "FailedShow_RewardedVideo", "Request_Interstitial",
                                  "Show_RewardedVideo", "Loaded_Interstitial", "RewardReceived_RewardedVideo",
                                  "Request_RewardedVideo"}));

    sink->Flush();
    std::ifstream in(folder / "analytics.jsonl");
    // EngineEvents() drops the SDK's lines, so the file is read again as raw text. The match
    // covers the order of the JSON fields as well as their values.
    size_t rewardReports = 0;
    for (std::string text; std::getline(in, text);)
        rewardReports += text.find(R"("sink":"sdk","kind":"ad","event":"RewardReceived","fields":)"
                                   R"({"type":"RewardedVideo","sdkName":"local","placement":"unit/r"})") != std::string::npos;
    EXPECT_EQ(rewardReports, 1u) << "the SDK's own advertisement event, with the SDK's name and the ad unit";
}

}  // namespace
