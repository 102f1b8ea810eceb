// The advertising stand-in: its start on a later frame, loads answered after the latency and filled
// by the fill rate, the interstitial shown until its close button is tapped, the rewarded ad's
// countdown and reward, an ad that shows only once, banners, and presses that belong to the ads
// while they are on screen.

#include "engine/platform/LocalAdsSdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"

using engine::AdOverlay;
using engine::AdsSdk;
using engine::LocalAdsSdk;
using engine::Vector2;

namespace {

/// What the game saw through Input.
struct GameProbe : engine::Component {
    // A finger held for two frames adds two to heldFrames but one to presses, since the down state
    // lasts only for the first frame.
    int heldFrames = 0, presses = 0;
    void Update() override {
        heldFrames += engine::Input::GetMouseButton(0) ? 1 : 0;
        presses += engine::Input::GetMouseButtonDown(0) ? 1 : 0;
    }
};

/// Every event of one ad, in order, as names ("opened", "closed", "failed 1", ...).
struct EventLog {
    std::vector<std::string> seen;

    // Replaces any handlers the ad had, and a handler set later replaces these. They capture this
    // log, so it must be alive whenever a frame may deliver an event.
    void Watch(AdsSdk::FullScreenAd& ad) {
        ad.events.onOpened = [this] { seen.push_back("opened"); };
        ad.events.onClosed = [this] { seen.push_back("closed"); };
        ad.events.onFailedToShow = [this](const AdsSdk::Error& e) { seen.push_back("failed " + std::to_string(e.code)); };
        ad.events.onPaid = [this](const AdsSdk::Value&) { seen.push_back("paid"); };
        ad.events.onImpression = [this] { seen.push_back("impression"); };
        ad.events.onClicked = [this] { seen.push_back("clicked"); };
    }
};

engine::AdsSettings TestSettings(double fillRate = 1) {
    engine::AdsSettings settings;
    settings.bannerUnitId = "test/banner";
    settings.interstitialUnitId = "test/interstitial";
    settings.rewardedUnitId = "test/rewarded";
    settings.latencySeconds = 0.5;
    settings.fillRate = fillRate;
    settings.rewardType = "Gems";
    settings.rewardAmount = 2.5;
    return settings;
}

/// A world with pointer input from code and the screen UI's events, and an SDK of the test's own.
class LocalAdsSdkTest : public uitest::UiFixture {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Frame(FRAME);
    }
    /// Runs frames until `seconds` of real time have passed since the world began.
    void RunUntil(double seconds) {
        while (engine::Time::UnscaledTime() + 1e-9 < seconds) world.Frame(FRAME);
    }
    // Null means either that there is no overlay or that nothing covers the screen. Callers ask
    // again after each step, since the pointer leads into the overlay's own state.
    const AdOverlay::FullScreen* OnScreen() const {
        const AdOverlay* overlay = AdOverlay::Current();
        return overlay ? overlay->GetFullScreen() : nullptr;
    }

    struct Loaded {
        std::shared_ptr<AdsSdk::InterstitialAd> ad;
        std::optional<AdsSdk::Error> error;
        // Tells a request still waiting from one answered; before the answer, both the ad and the
        // error are empty.
        bool answered = false;
    };
    /// Asks for an interstitial; the answer lands in the returned record.
    std::shared_ptr<Loaded> RequestInterstitial(LocalAdsSdk& from, const std::string& unitId = "test/interstitial") {
        // The callback holds its own share of the record, so an answer has somewhere to land even
        // if the caller no longer keeps it.
        auto loaded = std::make_shared<Loaded>();
        from.LoadInterstitial(unitId, {}, [loaded](std::shared_ptr<AdsSdk::InterstitialAd> ad, const AdsSdk::Error* error) {
            loaded->answered = true;
            loaded->ad = std::move(ad);
            // The error is copied, so the record does not depend on the pointer after the callback
            // returns.
            if (error) loaded->error = *error;
        });
        return loaded;
    }
    std::shared_ptr<AdsSdk::InterstitialAd> LoadedInterstitial() {
        auto loaded = RequestInterstitial(sdk);
        // Waits from the current time, so this works at any point of a test. The 0.6 seconds are
        // the latency and a margin for whole frames.
        RunUntil(engine::Time::UnscaledTime() + 0.6);
        EXPECT_TRUE(loaded->ad) << "the test SDK fills every request";
        return loaded->ad;
    }
    std::shared_ptr<AdsSdk::RewardedAd> LoadedRewarded() {
        std::shared_ptr<AdsSdk::RewardedAd> out;
        // The callback writes to a local by reference, so the wait below must outlast the latency:
        // the answer has to arrive before this function returns.
        sdk.LoadRewarded("test/rewarded", {}, [&out](std::shared_ptr<AdsSdk::RewardedAd> ad, const AdsSdk::Error*) {
            out = std::move(ad);
        });
        RunUntil(engine::Time::UnscaledTime() + 0.6);
        EXPECT_TRUE(out);
        return out;
    }

    /// The middle of the close button, and a point of the ad away from it.
    static Vector2 CloseButton() { return AdOverlay::CloseButtonRect().Center(); }
    // The centre of the 1080 × 1920 screen.
    static constexpr Vector2 MIDDLE{540, 960};

    LocalAdsSdk sdk{TestSettings()};
};

TEST_F(LocalAdsSdkTest, InitializeCompletesOnALaterFrameAndRunsEveryCallersCallback) {
    int first = 0, second = 0;
    sdk.Initialize([&] { ++first; });
    EXPECT_EQ(first, 0) << "never inside the call";
    EXPECT_FALSE(sdk.IsInitialized());
    Frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(sdk.IsInitialized());

    sdk.Initialize([&] { ++second; });
    sdk.Initialize({});  // an empty callback is allowed
    EXPECT_EQ(second, 0) << "a started SDK still answers on a later frame";
    // More frames than needed, to show that the first callback is not run again by the later
    // calls.
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(LocalAdsSdkTest, LoadsAnswerAfterTheLatencyFilledByTheFillRate) {
    struct Case {
        double fillRate;
        std::vector<bool> filled;  // answers to consecutive requests
    };
    // The fill is a fixed pattern and not chance, so answers can be compared one by one. A quarter
    // fills the first of four requests, three quarters fill the first three, and a half fills
    // every other one.
    const Case cases[] = {
        {1, {true, true, true, true}},
        {0, {false, false, false, false}},
        {0.5, {true, false, true, false}},
        {0.25, {true, false, false, false}},
        {0.75, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        // Each case has its own SDK, so its pattern starts at the first request whatever the case
        // before asked for.
        LocalAdsSdk local(TestSettings(c.fillRate));
        const double start = engine::Time::UnscaledTime();
        std::vector<std::shared_ptr<Loaded>> answers;
        for (size_t i = 0; i < c.filled.size(); ++i) answers.push_back(RequestInterstitial(local));
        // The two checks lie 0.05 seconds on either side of the half second of latency, which
        // leaves room for the length of a frame.
        RunUntil(start + 0.45);
        for (const auto& answer : answers) EXPECT_FALSE(answer->answered) << "before the latency, at " << c.fillRate;
        RunUntil(start + 0.55);
        for (size_t i = 0; i < answers.size(); ++i) {
            const Loaded& answer = *answers[i];
            ASSERT_TRUE(answer.answered) << "fill " << c.fillRate << ", request " << i;
            EXPECT_EQ(static_cast<bool>(answer.ad), c.filled[i]) << "fill " << c.fillRate << ", request " << i;
            // With both sides boolean, "not equal" demands exactly one of the two: a filled
            // request has no error and an unfilled one has.
            EXPECT_NE(answer.error.has_value(), c.filled[i]) << "either the ad or the error";
            if (answer.error) {
                EXPECT_EQ(answer.error->code, AdsSdk::ERROR_NO_FILL);
                EXPECT_EQ(answer.error->Text(), "No fill. (code 3)");
            } else {
                EXPECT_TRUE(answer.ad->CanShow());
                EXPECT_EQ(answer.ad->UnitId(), "test/interstitial");
                EXPECT_NE(answer.ad->ResponseInfoText().find("test/interstitial"), std::string::npos);
            }
        }
    }
}

TEST_F(LocalAdsSdkTest, ARequestWithoutUnitFailsAsInvalidAndTakesNoShareOfTheFill) {
    // At a half, the first request is filled and the second is not. Had the invalid request
    // counted as the first, the next one would have come back empty.
    LocalAdsSdk local(TestSettings(0.5));
    auto invalid = RequestInterstitial(local, "");
    auto next = RequestInterstitial(local);
    // Measured from the start of the world, which is enough because no frame has run before the
    // requests.
    RunUntil(0.6);
    ASSERT_TRUE(invalid->error);
    EXPECT_EQ(invalid->error->code, AdsSdk::ERROR_INVALID_REQUEST);
    EXPECT_TRUE(next->ad) << "the invalid request did not count as the first of the fill rate's";
    // The refused request is still recorded, in its place before the other.
    ASSERT_EQ(local.GetRequests().size(), 2u);
    EXPECT_EQ(local.GetRequests()[0].unitId, "");
}

TEST_F(LocalAdsSdkTest, RequestsKeepTheirKindUnitAndKeywords) {
    // Empty callbacks will do here: requests are recorded when made, so no frame has to run before
    // they are checked.
    sdk.LoadInterstitial("test/interstitial", {{"casual-game"}}, {});
    sdk.LoadRewarded("test/rewarded", {}, {});
    sdk.CreateBannerView("test/banner", AdsSdk::STANDARD_BANNER, AdsSdk::BannerPosition::Top)->Load({});
    ASSERT_EQ(sdk.GetRequests().size(), 3u);
    EXPECT_EQ(sdk.GetRequests()[0].kind, "interstitial");
    EXPECT_EQ(sdk.GetRequests()[0].keywords, std::vector<std::string>{"casual-game"});
    EXPECT_EQ(sdk.GetRequests()[1].kind, "rewarded");
    EXPECT_TRUE(sdk.GetRequests()[1].keywords.empty());
    EXPECT_EQ(sdk.GetRequests()[2].kind, "banner");
    EXPECT_EQ(sdk.GetRequests()[2].unitId, "test/banner");
}

TEST_F(LocalAdsSdkTest, AnInterstitialCoversTheScreenUntilItsCloseButtonIsTappedAndShowsOnce) {
    auto ad = LoadedInterstitial();
    EventLog log;
    log.Watch(*ad);
    EXPECT_EQ(OnScreen(), nullptr);

    ad->Show();
    ASSERT_NE(OnScreen(), nullptr) << "on screen from the frame it was shown in";
    EXPECT_EQ(OnScreen()->title, "Advertisement");
    EXPECT_TRUE(OnScreen()->closable);
    EXPECT_FALSE(ad->CanShow()) << "an ad shows once";
    EXPECT_TRUE(log.seen.empty()) << "events come on a later frame";
    Frames(1);
    // The whole list is compared, so the order counts and no other event may come between.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"opened", "impression", "paid"}));

    Tap(MIDDLE);
    ASSERT_NE(OnScreen(), nullptr) << "a tap on the ad itself does not close it";
    Frames(1);
    EXPECT_EQ(log.seen.back(), "clicked");

    // The press begins on the close button and is lifted in the middle of the ad. Closing needs
    // both ends of the press on the button, as in the tap that follows.
    Hold(CloseButton());
    Hold(MIDDLE);
    Release();
    EXPECT_NE(OnScreen(), nullptr) << "a press that leaves the close button does not close";

    Tap(CloseButton());
    EXPECT_EQ(OnScreen(), nullptr);
    Frames(1);
    EXPECT_EQ(log.seen.back(), "closed");

    // Cleared so that the second Show is judged only by its own events, which must be a single
    // failure without "opened".
    log.seen.clear();
    ad->Show();
    Frames(1);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"failed " + std::to_string(AdsSdk::SHOW_ERROR_ALREADY_SHOWN)}));
    EXPECT_EQ(OnScreen(), nullptr);
}

TEST_F(LocalAdsSdkTest, TheRewardedAdCountsDownFiveSecondsThenGrantsItsRewardAndCloses) {
    auto ad = LoadedRewarded();
    EXPECT_EQ(ad->GetReward().type, "Gems");
    EventLog log;
    log.Watch(*ad);
    std::vector<std::string> order;
    // Takes the place of the handler set by Watch, so that the closing and the reward go into one
    // list and their order can be compared.
    ad->events.onClosed = [&] { order.push_back("closed"); };
    std::optional<AdsSdk::Reward> earned;
    ad->Show([&](const AdsSdk::Reward& reward) {
        earned = reward;
        order.push_back("earned");
    });
    // Read straight after Show with no frame between, so it is the time at which the countdown
    // began.
    const double shownAt = engine::Time::UnscaledTime();
    ASSERT_NE(OnScreen(), nullptr);
    EXPECT_FALSE(OnScreen()->closable);
    EXPECT_EQ(OnScreen()->detail, "Reward in 5");
    EXPECT_FALSE(ad->CanShow());

    // With 2.5 seconds left the text rounds up to 3. At 4.9 seconds a tenth is left and it still
    // reads 1.
    RunUntil(shownAt + 2.5);
    ASSERT_NE(OnScreen(), nullptr);
    EXPECT_EQ(OnScreen()->detail, "Reward in 3");
    // The tap itself runs frames, but the later waits count from shownAt, so they do not shift.
    Tap(CloseButton());
    EXPECT_NE(OnScreen(), nullptr) << "no close button: the tap is a click on the ad";
    RunUntil(shownAt + 4.9);
    EXPECT_FALSE(earned);
    ASSERT_NE(OnScreen(), nullptr);
    EXPECT_EQ(OnScreen()->detail, "Reward in 1");

    RunUntil(shownAt + 5.05);
    ASSERT_TRUE(earned);
    EXPECT_EQ(earned->type, "Gems");
    EXPECT_EQ(earned->amount, 2.5);
    EXPECT_EQ(OnScreen(), nullptr);
    // The reward and the free screen are checked before this frame. The extra one lets the closing
    // event arrive, which has to come after the reward.
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"earned", "closed"}));
}

TEST_F(LocalAdsSdkTest, OnlyOneAdCoversTheScreenAndADestroyedOneLeavesItSilently) {
    auto first = LoadedInterstitial();
    auto second = LoadedInterstitial();
    EventLog firstLog, secondLog;
    firstLog.Watch(*first);
    secondLog.Watch(*second);
    first->Show();
    second->Show();
    Frames(1);
    // A refusal is reported as an event on a later frame, like a normal showing, and Show itself
    // just returns.
    EXPECT_EQ(secondLog.seen, (std::vector<std::string>{"failed " + std::to_string(AdsSdk::SHOW_ERROR_ANOTHER_SHOWING)}));
    EXPECT_TRUE(second->CanShow()) << "refused, not used up";

    first->Destroy();
    EXPECT_EQ(OnScreen(), nullptr);
    // Drops what the ad reported while it showed, so that anything seen in the next two frames
    // would have come after Destroy.
    firstLog.seen.clear();
    Frames(2);
    EXPECT_TRUE(firstLog.seen.empty()) << "no event of a destroyed ad, not even its closing";
    EXPECT_FALSE(first->CanShow());

    second->Show();
    EXPECT_NE(OnScreen(), nullptr) << "the screen is free again";
    // The test holds the last reference, so the screen becoming free shows that neither the SDK
    // nor the overlay keeps the ad alive.
    second.reset();  // let go of while it shows: it leaves the screen with its last holder
    EXPECT_EQ(OnScreen(), nullptr);
}

TEST_F(LocalAdsSdkTest, PressesBelongToTheAdWhileItCoversTheScreen) {
    auto* game = engine::GameObject::Create("Game")->AddComponent<GameProbe>();
    // A button over the whole screen, where the ad's presses would otherwise land.
    auto* button = MakeImage(MakeCanvas()->GetGameObject(), "Button", {0, 0}, {1080, 1920})
                       ->GetGameObject()
                       ->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto ad = LoadedInterstitial();

    // A press the UI holds when the ad appears must not click what is under the ad.
    Hold(MIDDLE);
    // Shown in the middle of a hold: the button took the press before the ad came, and the release
    // falls on the ad. The button must give up that press without a click.
    ad->Show();
    Hold(MIDDLE);
    Release();
    EXPECT_EQ(clicks, 0);

    Tap(MIDDLE);
    // A point near the corner, to show that the ad takes presses over the whole screen and not
    // just around its middle.
    Tap({20, 20});
    EXPECT_EQ(clicks, 0) << "no press reaches the screen UI under the ad";
    // Still zero although the first Hold came before the ad. The button fills the screen, and a
    // press the UI takes is not passed to the game.
    EXPECT_EQ(game->presses, 0);
    EXPECT_EQ(game->heldFrames, 0);

    Tap(CloseButton());
    EXPECT_EQ(OnScreen(), nullptr);
    EXPECT_EQ(clicks, 0) << "the tap that closed the ad is the ad's too";
    Tap(MIDDLE);
    EXPECT_EQ(clicks, 1) << "once the ad is gone the UI has its presses back";
}

TEST_F(LocalAdsSdkTest, AGameHoldBegunBeforeTheAdStopsWhileItShows) {
    auto* game = engine::GameObject::Create("Game")->AddComponent<GameProbe>();
    auto ad = LoadedInterstitial();
    Hold(MIDDLE);
    Hold(MIDDLE);
    // Each Hold runs one frame, and with no UI under the finger the game sees both.
    EXPECT_EQ(game->heldFrames, 2);
    ad->Show();
    Hold(MIDDLE);
    Hold(MIDDLE);
    EXPECT_EQ(game->heldFrames, 2) << "the game sees the finger lifted while the ad covers the screen";
    // The finger is lifted while the ad still shows, so the Hold after the close is a new press.
    // The tap on the close button adds none, which leaves two.
    Release();
    Tap(CloseButton());
    Hold(MIDDLE);
    EXPECT_EQ(game->presses, 2) << "the first press, and the one after the ad";
}

TEST_F(LocalAdsSdkTest, ABannerShowsFromItsLoadAtTheTopAndTakesTheTapsOnIt) {
    struct Case {
        bool drawBanner;
        bool drawn;
    };
    // drawBanner decides only whether the overlay draws the banner. Loading, IsShowing and
    // onLoaded must behave the same in both cases.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        engine::AdsSettings settings = TestSettings();
        settings.drawBanner = c.drawBanner;
        LocalAdsSdk local(settings);
        auto banner = local.CreateBannerView("test/banner", AdsSdk::STANDARD_BANNER, AdsSdk::BannerPosition::Top);
        std::vector<std::string> seen;
        banner->onLoaded = [&] { seen.push_back("loaded"); };
        banner->onClicked = [&] { seen.push_back("clicked"); };
        banner->Load({});
        EXPECT_FALSE(banner->IsShowing()) << "nothing before the load";
        RunUntil(engine::Time::UnscaledTime() + 0.6);
        EXPECT_TRUE(banner->IsShowing());
        EXPECT_EQ(seen, std::vector<std::string>{"loaded"});

        const AdOverlay* overlay = AdOverlay::Current();
        // No overlay, no banner in it and a banner not visible all count as not drawn.
        const bool drawn = overlay && !overlay->GetBanners().empty() && overlay->GetBanners().back().visible;
        EXPECT_EQ(drawn, c.drawn) << "drawBanner " << c.drawBanner;
        if (drawn) {
            // 320 × 50 dp at the default 420 dpi, centred at the top of the 1080 × 1920 screen.
            const engine::UiRect rect = AdOverlay::BannerRect(overlay->GetBanners().back());
            // One dp is 420 / 160 = 2.625 pixels, so 320 × 50 dp become 840 × 131.25. Centring
            // leaves (1080 - 840) / 2 = 120 on the left. The y axis points up, so the top edge is
            // at 1920.
            EXPECT_FLOAT_EQ(rect.width, 840);
            EXPECT_FLOAT_EQ(rect.height, 131.25f);
            EXPECT_FLOAT_EQ(rect.x, 120);
            EXPECT_FLOAT_EQ(rect.YMax(), 1920);
            auto* game = engine::GameObject::Create("Game")->AddComponent<GameProbe>();
            Tap(rect.Center());
            Frames(1);
            EXPECT_EQ(seen.back(), "clicked");
            EXPECT_EQ(game->presses, 0) << "the banner's press is not the game's";
            Tap(MIDDLE);
            EXPECT_EQ(game->presses, 1) << "beside the banner the game has its presses";
            // The probe belongs to this case alone, so it is removed before the loop goes on.
            world.Destroy(game->GetGameObject());
        }
        banner->Hide();
        EXPECT_FALSE(banner->IsShowing());
        if (drawn) {
            // Hiding keeps the banner in the overlay's list and only turns it invisible, whereas
            // Destroy further down takes it out.
            EXPECT_FALSE(overlay->GetBanners().back().visible);
        }
        // Showing again needs no second load, as the banner is still filled.
        banner->Show();
        EXPECT_TRUE(banner->IsShowing());
        banner->Destroy();
        EXPECT_FALSE(banner->IsShowing());
        // With drawing off there may be no overlay at all, so the pointer is checked first.
        if (overlay) {
            EXPECT_TRUE(overlay->GetBanners().empty());
        }
    }
}

TEST_F(LocalAdsSdkTest, CountdownTextRoundsTheSecondsLeftUp) {
    struct Case {
        double left;
        const char* text;
    };
    // A part of a second counts as a whole one, so 4.2 reads 5 while exactly 4.0 stays 4. The text
    // reaches 0 only when no time is left, and a negative rest, as after a late frame, is held at
    // 0.
    for (const Case c : {Case{5, "Reward in 5"}, Case{4.2, "Reward in 5"}, Case{4.0, "Reward in 4"},
                         Case{0.01, "Reward in 1"}, Case{0, "Reward in 0"}, Case{-1, "Reward in 0"}})
        EXPECT_EQ(LocalAdsSdk::CountdownText(c.left), c.text) << c.left;
}

}  // namespace
