// The result screen: what its opening shows and changes, the skin progress fill, and its exits (collect,
// replay, the skin reward check, the multiplied reward through the rewarded ad); then the shipped
// content of the screen, pressed through the UI.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/platform/AdsSdk.h"
#include "engine/platform/LocalAdsSdk.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvents.h"
#include "frame/SceneMaster.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "services/AdsManager.h"
#include "shop/ShopManager.h"
#include "ui/CollectAnimation.h"
#include "ui/OnScreen.h"
#include "ui/ConfettiRain.h"
#include "ui/ResultScene.h"

using engine::AdsSdk;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using Names = std::vector<std::string>;

namespace {

/// An ads SDK that answers only when the test says so (Answer) and whose rewarded ads the test closes
/// itself, as a real network's may close: before their end, without the reward. Interstitials never
/// load.
class HandAdsSdk final : public AdsSdk {
public:
    // A rewarded ad that does nothing by itself. Show stores the reward callback, and the test
    // then decides whether to call `earned` or raise the close event, in whichever order it wants
    // to try.
    class Rewarded final : public RewardedAd {
    public:
        // One showing per ad: once Show or Destroy has run, CanShow stays false, so another
        // attempt needs a newly loaded object.
        bool CanShow() const override { return !shown_ && !destroyed_; }
        void Destroy() override { destroyed_ = true; }
        const std::string& ResponseInfoText() const override { return response_; }
        const std::string& UnitId() const override { return unitId_; }
        void Show(std::function<void(const Reward&)> onEarned) override {
            shown_ = true;
            // Kept instead of called, so no reward is paid during Show. Before Show runs this
            // function is empty, and calling it would throw std::bad_function_call.
            earned = std::move(onEarned);
        }
        Reward GetReward() const override { return {"Reward", 1}; }

        /// What Show was given for the reward.
        std::function<void(const Reward&)> earned;

    private:
        std::string unitId_ = "unit/r";
        std::string response_ = "by hand";
        bool shown_ = false;
        bool destroyed_ = false;
    };

    // Completion is queued like a load, so a manager that waits for it stays unstarted until the
    // first Answer.
    void Initialize(std::function<void()> onComplete) override { pending_.push_back(std::move(onComplete)); }
    bool IsInitialized() const override { return true; }
    std::shared_ptr<BannerView> CreateBannerView(const std::string&, BannerSize, BannerPosition) override {
        return std::make_shared<NoBanner>();
    }
    // The callback is dropped without being queued, so a caller waiting for an interstitial hears
    // neither success nor failure.
    void LoadInterstitial(const std::string&, const Request&, LoadedInterstitial) override {}
    void LoadRewarded(const std::string&, const Request&, LoadedRewarded loaded) override {
        // The ad object is made when the answer runs, not when it is requested. Each request
        // therefore yields its own fresh Rewarded, with a null error beside it to mark success.
        pending_.push_back([loaded] { loaded(std::make_shared<Rewarded>(), nullptr); });
    }
    std::string Name() const override { return "hand"; }

    /// Runs the answers owed so far; what they ask for is answered at the next call.
    void Answer() {
        // The queue is moved to a local before anything runs, because an answer may ask for
        // another load and so push into pending_. Looping over pending_ itself would then use
        // iterators that push_back can invalidate, and would also run the new request in the same
        // call.
        const std::vector<std::function<void()>> now = std::move(pending_);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure
        // that no old answer is run twice.
        pending_.clear();
        for (const std::function<void()>& answer : now)
            if (answer) answer();
    }

private:
    // A banner with no behaviour, so that CreateBannerView can return a real object instead of
    // null.
    class NoBanner final : public BannerView {
    public:
        void Load(const Request&) override {}
        void Show() override {}
        void Hide() override {}
        void Destroy() override {}
        bool IsShowing() const override { return false; }
    };
    std::vector<std::function<void()>> pending_;
};

/// The screen as content lays it out, built inactive and then enabled (which is its opening): labels,
/// the two groups, the two reward buttons, the progress picture (the fill below its backing image,
/// both showing the content's picture "Content/Picture") and the gem effect. The scenes loaded from
/// then on are recorded by name. Ads come from the local SDK with its default settings (every load
/// filled after 0.5 s, a rewarded ad rewards after 5 s), once a test makes an AdsManager.
class ResultSceneTest : public leveltest::LevelFixture {
protected:
    static constexpr const char* CONTENT_PICTURE = "Content/Picture";

    // The base fixture goes first. The SDK is replaced before any test makes an AdsManager, and
    // the listener captures `this` to append scene names to `loads` in the order they are loaded.
    void SetUp() override {
        LevelFixture::SetUp();
        AdsSdk::SetCurrent(std::make_unique<engine::LocalAdsSdk>(engine::AdsSettings{}));
        engine::SceneManager::AddSceneLoadedListener(
            [this](engine::Scene& scene, engine::LoadSceneMode) { loads.push_back(scene.GetName()); });
    }

    /// The game's AdsManager, kept across loads as the start-up scene's is; it starts on the next frame.
    AdsManager* MakeAds() {
        GameObject* go = GameObject::Create("Ads");
        // Tests load other scenes while the manager is in use; without this the manager would go
        // with the scene it was made in, and its loaded ad with it.
        world.KeepAcrossLoads(go);
        return go->AddComponent<AdsManager>();
    }
    /// Frames until `seconds` of real time have passed.
    void RunFor(double seconds) {
        // The deadline is in unscaled time, and the small tolerance in the loop below absorbs
        // rounding in the summed frame times. Without it a sum that falls a hair short of the
        // deadline would cost one extra frame.
        const double until = engine::Time::UnscaledTime() + seconds;
        while (engine::Time::UnscaledTime() + 1e-9 < until) Frames(1);
    }
    // Null both when there is no overlay at all and when the overlay has nothing full screen, so a
    // test can compare the result with nullptr in either case.
    static const engine::AdOverlay::FullScreen* AdOnScreen() {
        const engine::AdOverlay* overlay = engine::AdOverlay::Current();
        return overlay ? overlay->GetFullScreen() : nullptr;
    }

    // FinishLine::Finished, Gem::Earned and the profile must be set before this call, since the
    // opening reads them. No collect animation, stars or screen group are wired, so tests of those
    // parts use the shipped content instead.
    void Open() {
        GameObject* go = GameObject::Create("Result");
        // Inactive while it is being wired: a component added to an active object could run its
        // opening with the labels and buttons still unset.
        go->SetActive(false);
        screen = go->AddComponent<ResultScene>();
        auto label = [this](const char* name) { return Child(screen, name)->AddComponent<engine::Text>(); };
        screen->gemText = label("Gems");
        screen->globalGemText = label("Balance");
        screen->xGemText = label("XGems");
        screen->percentText = label("Percent");
        screen->winGroup = Child(screen, "Win");
        screen->loseGroup = Child(screen, "Lose");
        screen->gemButton = Child(screen, "Collect")->AddComponent<engine::Button>();
        screen->xGemButton = Child(screen, "XGem")->AddComponent<engine::Button>();
        screen->gemFX = Child(screen, "GemFX");
        GameObject* progress = Child(screen, "Progress");
        backing = progress->AddComponent<engine::Image>();
        backing->sprite = CONTENT_PICTURE;
        GameObject* fillObject = GameObject::Create("Fill");
        fillObject->SetParent(progress, false);
        fill = fillObject->AddComponent<engine::Image>();
        fill->sprite = CONTENT_PICTURE;
        // Starts empty, so that any amount seen later was put there by the screen's own fill.
        fill->fillAmount = 0;
        screen->fillSkin = fill;
        // This activation is the opening; every field assigned above has to be in place by now.
        go->SetActive(true);
    }
    // Destroy takes effect at the flush, so both are needed before the next Open. `screen` is a
    // raw pointer and is cleared so that it does not dangle; `backing` and `fill` are left as they
    // are and must not be read until Open sets them again.
    void CloseScreen() {
        world.Destroy(screen->GetGameObject());
        world.FlushDestroyed();
        screen = nullptr;
    }
    static void OwnEverySkin() {
        ShopManager* shop = ShopManager::Instance();
        for (const std::string& id : shop->Data().skinList)
            if (!shop->Owned(id)) shop->Unlock(id, false);
        // A failed ASSERT returns from this helper alone; the calling test records the failure and
        // carries on.
        ASSERT_TRUE(shop->IsFullSkin());
    }
    static Profile& Player() { return *Profile::Instance(); }
    std::string Text(const engine::Handle<engine::Text>& label) const { return label->text; }

    ResultScene* screen = nullptr;
    engine::Image* backing = nullptr;
    engine::Image* fill = nullptr;
    Names loads;
};

// One end of a run and what the opening should make of it, starting from level 4: the level
// afterwards and the single sound expected.
struct OutcomeCase {
    bool win;
    int levelAfter;
    const char* sound;
};

// Runs the same opening for a win and a loss. The profile is reset in each round, so the second
// round's numbers do not depend on the first: 120 coins plus 35 gems gives 155, and the multiplied
// label shows 5 × 35 = 175.
TEST_F(ResultSceneTest, TheOpeningShowsTheRunAndAdvancesTheProfile) {
    for (const OutcomeCase& c : {OutcomeCase{true, 5, "win"}, OutcomeCase{false, 4, "lose"}}) {
        SCOPED_TRACE(c.win ? "win" : "loss");
        FinishLine::Finished = c.win;
        Gem::Earned = 35;
        Player().Level(4);
        Player().Coins(120);
        Player().SkinProgress(0);
        // Sounds are compared as a whole list, so anything played earlier, including the first
        // round's jingle, has to be forgotten before the screen opens.
        SoundManager::Instance()->ClearPlayed();

        Open();
        EXPECT_EQ(Text(screen->gemText), "35");
        EXPECT_EQ(Text(screen->xGemText), "175");
        EXPECT_EQ(Text(screen->globalGemText), "120");
        EXPECT_EQ(screen->winGroup->IsActiveSelf(), c.win);
        EXPECT_EQ(screen->loseGroup->IsActiveSelf(), !c.win);
        EXPECT_FALSE(screen->gemFX->IsActiveSelf());
        EXPECT_EQ(Sounds(), Names{c.sound});
        EXPECT_EQ(Player().Level(), c.levelAfter) << "the level rises at once after a win only";
        EXPECT_EQ(Player().SkinProgress(), ResultScene::SKIN_STEP) << "the progress grows after a loss too";
        EXPECT_EQ(Player().Coins(), 155) << "the run's gems are in the balance as soon as the screen opens";
        EXPECT_EQ(Text(screen->globalGemText), "120") << "the label counts up only when the player collects";
        EXPECT_EQ(fill->sprite, "Skins/Preview/Mint") << "the skin worked towards, in both pictures";
        EXPECT_EQ(backing->sprite, "Skins/Preview/Mint");

        // The collect button pops in after 2 s; the fill runs over 1.5 s.
        engine::Transform* button = screen->gemButton->GetTransform();
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::Zero());
        // 45 frames at 60 a second is 0.75 s, halfway through the 1.5 s fill, so the amount must
        // lie strictly between nothing and one step.
        Frames(45);
        EXPECT_GT(fill->fillAmount, 0.0f);
        EXPECT_LT(fill->fillAmount, ResultScene::SKIN_STEP);
        Frames(70);  // 1.92 s
        // One step is about a sixth: 16.67 rounds to 17. The fill ended at 1.5 s, while the button
        // is still at zero scale because its 2 s are not over.
        EXPECT_EQ(Text(screen->percentText), "17%");
        EXPECT_FLOAT_EQ(fill->fillAmount, ResultScene::SKIN_STEP);
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::Zero());
        Frames(20);  // 2.25 s
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::One());
        CloseScreen();
    }
}

// Progress is carried in the profile from one screen to the next, so the rounds build on each
// other and none of them resets it. The sum matters because a total just under 1 after six steps
// would leave the skin unawarded.
TEST_F(ResultSceneTest, SixScreensInARowFillTheProgressExactly) {
    const Names labels = {"17%", "33%", "50%", "67%", "83%", "100%"};
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        Open();
        // 95 frames is about 1.58 s, just past the end of the 1.5 s fill, when the label has its
        // final text.
        Frames(95);
        // On the sixth round the status word has replaced the percentage, so the last entry of
        // `labels` is not compared; it is there to give the loop its sixth round.
        const std::string shown = i + 1 < labels.size() ? labels[i] : ResultScene::NEW_SKIN_TEXT;
        EXPECT_EQ(Text(screen->percentText), shown);
        CloseScreen();
    }
    EXPECT_EQ(Player().SkinProgress(), 1.0f) << "single precision reaches exactly 1 at the sixth";
}

// Progress starts at 1, so the fill has no distance to cover, yet the status word still waits
// until the 1.5 s are over.
TEST_F(ResultSceneTest, AFullProgressEndsOnAStatusWord) {
    struct Case {
        bool everySkinOwned;
        const char* word;
        const char* picture;
    };
    // The case that owns every skin comes last because ownership is not undone between rounds; the
    // other way round, no skin would be left for the first word.
    for (const Case& c : {Case{false, "NEW SKIN", "Skins/Preview/Mint"}, Case{true, "COMING SOON", CONTENT_PICTURE}}) {
        SCOPED_TRACE(c.word);
        if (c.everySkinOwned) OwnEverySkin();
        Player().SkinProgress(1);
        Open();
        EXPECT_EQ(Player().SkinProgress(), 1.0f) << "capped at 1";
        EXPECT_EQ(fill->sprite, c.picture) << "with nothing left to win the content's picture stays";
        EXPECT_EQ(backing->sprite, c.picture);
        // One second in, the fill is still running and the label is a percentage. The 35 frames
        // further down take the total to 95, past 1.5 s, where the word takes over.
        Frames(60);
        EXPECT_EQ(Text(screen->percentText), "100%") << "the fill runs from 1 to 1";
        Frames(35);
        EXPECT_EQ(Text(screen->percentText), c.word);
        CloseScreen();
    }
}

// Separates the payment from its display: the profile has the 135 from the opening on, while the
// label climbs from 100 during the half second after the press.
TEST_F(ResultSceneTest, CollectPaysTheRunsGemsAfterHalfASecondThenStartsTheNextRun) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(100);
    Player().Level(4);
    Open();
    EXPECT_EQ(Player().Coins(), 135) << "paid as the screen opens";
    Frames(1);
    screen->OnCloseClicked();
    EXPECT_TRUE(screen->gemFX->IsActiveSelf());
    EXPECT_FALSE(screen->gemButton->interactable);
    EXPECT_FALSE(screen->xGemButton->interactable);

    // Until the delay is over, the collect animation's steps count the label up.
    screen->OnCollectStep(0.5f);
    EXPECT_EQ(Text(screen->globalGemText), "118") << "ceil(100 + 35 × 0.5)";
    screen->OnCloseClicked();  // presses while leaving change nothing
    screen->OnReplayClicked();
    // 28 frames is about 0.47 s, just inside the 0.5 s delay. The four more below make 32, about
    // 0.53 s, which leaves room for the load in the frame after it.
    Frames(28);
    EXPECT_EQ(Text(screen->globalGemText), "118");
    EXPECT_TRUE(loads.empty());
    Frames(4);
    EXPECT_EQ(Player().Coins(), 135) << "paid once";
    EXPECT_EQ(Player().Level(), 5);
    EXPECT_EQ(loads, Names{"Gameplay"}) << "a new run, loaded in the frame after the delay";
}

// Guards the final label against a late animation step. Once the delay has put 60 on the label, a
// step of 0.1 must not pull it back towards 50.
TEST_F(ResultSceneTest, OnceTheCollectDelayIsOverTheStepsNoLongerCount) {
    Gem::Earned = 10;
    Player().Coins(50);
    Open();
    screen->OnCloseClicked();
    // Frame by frame up to the end of the delay: the screen is still up in that frame.
    for (int frame = 0; frame < 40 && Text(screen->globalGemText) == "50"; ++frame) Frames(1);
    ASSERT_EQ(Text(screen->globalGemText), "60");
    EXPECT_EQ(Player().Coins(), 60);
    screen->OnCollectStep(0.1f);
    EXPECT_EQ(Text(screen->globalGemText), "60");
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 0), 50);
    // Rounding up makes the first gem show at once: 50 + 10 × 0.01 is 50.1, which is displayed as
    // 51. The two ends stay exact, 50 at progress 0 and 60 at progress 1.
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 0.01f), 51);
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 1), 60);
}

// The skin reward needs both a full progress and a skin still to be won. Starting at 0.5, one step
// gives about 0.67, which is not full; starting at 1 with everything owned there is nothing to
// hand out, so the next run is loaded.
TEST_F(ResultSceneTest, CloseOpensTheSkinRewardOnlyWhenASkinIsWaiting) {
    struct Case {
        float progressBefore;
        bool everySkinOwned;
        Names loaded;
    };
    const std::vector<Case> cases = {
        {0.5f, false, {"Gameplay"}},
        {1, false, {"RewardSkin"}},
        {1, true, {"Gameplay"}},
    };
    // Owning every skin cannot be taken back here, so the case that needs it is the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE("progress " + std::to_string(c.progressBefore) + (c.everySkinOwned ? ", all owned" : ""));
        if (c.everySkinOwned) OwnEverySkin();
        Player().SkinProgress(c.progressBefore);
        Open();
        Frames(2);  // the previous case's loads settle
        loads.clear();
        // Called directly, skipping the collect delay, so one frame is enough to see which scene
        // it loads.
        screen->Close();
        Frames(1);
        EXPECT_EQ(loads, c.loaded);
    }
}

// With progress at 1 and a skin unowned, Close would go to the reward scene; replay must not. The
// gems are in the balance from the opening, 10 + 35 = 45, and replay just brings the label up to
// that number without the half-second wait.
TEST_F(ResultSceneTest, ReplayPaysAtOnceAndStartsANewRunEvenWithASkinWaiting) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(10);
    Player().Level(4);
    Player().SkinProgress(1);
    Open();
    EXPECT_EQ(Player().Coins(), 45) << "paid as the screen opens";
    // There is no AdsManager in this test, so this press has no ad to show and must leave the
    // screen usable for the replay that follows.
    screen->OnXGemClicked();
    screen->OnSkipLevelClicked();
    EXPECT_EQ(Player().Coins(), 45) << "the multiplied reward without an ad and the skip grant nothing more";
    screen->OnReplayClicked();
    EXPECT_EQ(Player().Coins(), 45);
    EXPECT_EQ(Text(screen->globalGemText), "45");
    EXPECT_FALSE(screen->gemButton->interactable);
    EXPECT_FALSE(screen->xGemButton->interactable);
    screen->OnReplayClicked();
    Frames(1);
    EXPECT_EQ(Player().Coins(), 45) << "paid once";
    EXPECT_EQ(Player().Level(), 5);
    EXPECT_EQ(loads, Names{"Gameplay"}) << "no skin reward from replay";
}

// Two ways past the limit: a balance 10 short of the maximum that receives 35, and a run that
// earned INT_MAX. Both must stop at MAX_COINS and not wrap to a negative balance.
TEST_F(ResultSceneTest, AWinAtTheTopLevelAndBalanceSaturatesInsteadOfOverflowing) {
    struct Case {
        int earned;
        int balanceBefore;
        const char* multiplied;
    };
    // 5 × 2147483647 = 10737418235 does not fit in 32 bits, so this label shows that the
    // multiplication is done in a wider type and that the label itself is not capped.
    for (const Case& c : {Case{35, Profile::MAX_COINS - 10, "175"}, Case{INT_MAX, 0, "10737418235"}}) {
        SCOPED_TRACE("earned " + std::to_string(c.earned));
        FinishLine::Finished = true;
        Gem::Earned = c.earned;
        Player().Level(Profile::MAX_LEVEL);
        Player().Coins(c.balanceBefore);
        Open();
        EXPECT_EQ(Player().Level(), Profile::MAX_LEVEL) << "the last level number stays the last";
        EXPECT_EQ(Player().Coins(), Profile::MAX_COINS);
        EXPECT_EQ(Text(screen->xGemText), c.multiplied);
        screen->OnCloseClicked();
        // A full step would give the balance plus all the gems if it were computed from the
        // uncapped sum. The label has to agree with the capped amount in the profile instead.
        screen->OnCollectStep(1);
        EXPECT_EQ(Text(screen->globalGemText), std::to_string(Profile::MAX_COINS)) << "the count ends on the paid balance";
        CloseScreen();
    }
}

// Stars depend on girth and height together: Power is their sum divided by 200, with the second
// star at 0.4 and the third at 0.6. In whole numbers that means sums of 80 and 120, so 40 + 39 =
// 79 still earns one star and 60 + 59 = 119 still earns two.
TEST(ResultStarsTest, AWinEarnsOneToThreeStarsByThePowerItFinishesWith) {
    struct Case {
        bool won;
        int32_t weight, tall;
        int stars;
    };
    const Case cases[] = {
        {false, 500, 500, 0},  // a loss has none, however big the body
        {true, 20, 20, 1},     // the body as it starts: Power 0.2
        {true, 40, 39, 1},     // Power 0.395, a hundredth short
        {true, 40, 40, 2},     // Power 0.4
        {true, 0, 80, 2},      // one value alone can carry it
        {true, 60, 59, 2},
        {true, 60, 60, 3},     // Power 0.6
        {true, 440, 440, 3},
        {true, INT32_MAX, INT32_MAX, 3},  // no overflow on the sum
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultScene::Stars(c.won, c.weight, c.tall), c.stars)
            << (c.won ? "win" : "loss") << " girth " << c.weight << " height " << c.tall;
    // With a null body there is no Power to measure, so a win falls back to its minimum of one
    // star and a loss stays at none.
    EXPECT_EQ(ResultScene::Stars(true, nullptr), 1) << "a win whose body is gone";
    EXPECT_EQ(ResultScene::Stars(false, nullptr), 0);
}

TEST_F(ResultSceneTest, PercentLabelsRoundHalfToEven) {
    EXPECT_EQ(ResultScene::PercentLabel(0), "0%");
    // 0.125 is exact in binary, so this is a true tie at 12.5: it goes to the even 12, where
    // rounding half up would give 13.
    EXPECT_EQ(ResultScene::PercentLabel(0.125f), "12%");
    EXPECT_EQ(ResultScene::PercentLabel(0.135f), "14%");
    // 0.835f lies slightly below 0.835, but multiplied by 100 in single precision it comes to
    // 83.5, a tie whose even neighbour is 84. Doing the product in double would give 83.499998 and
    // the label 83%, so a change of type here is visible to players.
    EXPECT_EQ(ResultScene::PercentLabel(0.835f), "84%");
    EXPECT_EQ(ResultScene::PercentLabel(1), "100%");
}

// --- The multiplied reward through the rewarded ad ---------------------------------------------------

TEST_F(ResultSceneTest, TheMultipliedRewardCanBePressedOnlyWhileARewardedAdIsLoaded) {
    Gem::Earned = 35;
    Open();
    EXPECT_FALSE(screen->xGemButton->interactable) << "no ads manager";
    Frames(3);
    screen->OnXGemClicked();
    EXPECT_TRUE(screen->gemButton->interactable) << "a press without an ad changes nothing";
    EXPECT_FALSE(screen->xGemButton->interactable);

    // Made after the screen has opened, so the screen must find the manager later and cannot
    // settle the button's state once at its opening.
    AdsManager* ads = MakeAds();
    Frames(2);
    EXPECT_FALSE(screen->xGemButton->interactable) << "started; the ad is still loading";
    // Just over the local SDK's 0.5 s load time.
    RunFor(0.6);
    EXPECT_TRUE(screen->xGemButton->interactable);
    ads->LoadRewardedAd();
    Frames(1);
    EXPECT_FALSE(screen->xGemButton->interactable) << "the loaded ad was dropped for a new load";
    RunFor(0.6);
    EXPECT_TRUE(screen->xGemButton->interactable);

    screen->OnCloseClicked();
    Frames(1);
    EXPECT_FALSE(screen->xGemButton->interactable) << "the player is leaving, ad or not";
}

TEST_F(ResultSceneTest, TheAdsRewardPaysFiveTimesTheRunsGemsOnceThenCloses) {
    struct Case {
        float progressBefore;
        const char* next;
    };
    // Made once for both rounds and kept across the loads, so the second round relies on the
    // manager loading another ad after the first has been shown.
    MakeAds();
    for (const Case& c : {Case{0.5f, "Gameplay"}, Case{1, "RewardSkin"}}) {
        SCOPED_TRACE("progress " + std::to_string(c.progressBefore));
        Gem::Earned = 35;
        Player().Coins(100);
        Player().SkinProgress(c.progressBefore);
        Open();
        RunFor(1);  // an ad is loaded (again, after the previous case's), earlier loads settled
        // The previous round's exit is recorded in the same list and must not be taken for this
        // round's.
        loads.clear();
        ASSERT_TRUE(screen->xGemButton->interactable);

        screen->OnXGemClicked();
        EXPECT_FALSE(screen->gemButton->interactable);
        EXPECT_FALSE(screen->xGemButton->interactable);
        EXPECT_NE(AdOnScreen(), nullptr);
        screen->OnXGemClicked();  // while the ad is up nothing else leaves
        screen->OnCloseClicked();
        screen->OnReplayClicked();
        // Stops 0.2 s before the 5 s reward; the 0.3 s that follow take the total to 5.1 s, so the
        // payment is pinned between the two.
        RunFor(4.8);
        EXPECT_FALSE(screen->gemButton->interactable) << "not given back while the ad is up";
        EXPECT_EQ(Player().Coins(), 135) << "the plain gems, paid as the screen opened";
        EXPECT_TRUE(loads.empty());

        RunFor(0.3);  // the reward; with no collect animation the screen closes at once
        // The opening has paid 35 of the 175 already, so the reward adds the other 140: 135 + 140
        // = 275. Adding the full 175 would count the run's gems twice.
        EXPECT_EQ(Player().Coins(), 100 + 5 * 35) << "the rest of five times the run's gems";
        ASSERT_FALSE(loads.empty());
        EXPECT_EQ(loads.front(), c.next) << "as Close decides";
        // Longer than an entire rewarded ad, so a second payment from the same ad would show up in
        // the balance by now.
        RunFor(6);  // the next ad loads meanwhile
        EXPECT_EQ(Player().Coins(), 275) << "paid once";
    }
}

// Covers a player who closes the ad early: the screen must become usable again, and a reward
// callback that arrives after the close must not pay.
TEST_F(ResultSceneTest, AnAdGoneWithoutItsRewardGivesTheButtonsBack) {
    auto owned = std::make_unique<HandAdsSdk>();
    // Taken before the move. SetCurrent receives the unique_ptr, and the object stays at the same
    // address, so the reference can go on driving it afterwards.
    HandAdsSdk& sdk = *owned;
    // Has to come before MakeAds, so that the manager starts against this SDK and not the local
    // one from SetUp.
    AdsSdk::SetCurrent(std::move(owned));
    Gem::Earned = 35;
    Player().Coins(100);
    AdsManager* ads = MakeAds();
    Frames(1);
    sdk.Answer();  // started: both ads are requested
    sdk.Answer();  // the rewarded one arrives
    Open();
    ASSERT_TRUE(screen->xGemButton->interactable);

    screen->OnXGemClicked();
    // A shared copy keeps this ad alive when the manager lets go of it after the close; the late
    // reward below is called on this very object.
    const std::shared_ptr<AdsSdk::RewardedAd> shown = ads->rewardedAdd;
    Frames(3);
    EXPECT_FALSE(screen->gemButton->interactable) << "still waiting for the ad";
    shown->events.onClosed();  // dismissed before its end
    Frames(1);
    EXPECT_TRUE(screen->gemButton->interactable) << "collect is usable again";
    EXPECT_FALSE(screen->xGemButton->interactable) << "until the next ad is loaded";
    // The cast holds because LoadRewarded hands out no other type, and `earned` was filled when
    // the press called Show.
    static_cast<HandAdsSdk::Rewarded&>(*shown).earned({"Reward", 1});  // a stray reward after the close
    Frames(1);
    EXPECT_EQ(Player().Coins(), 135) << "only the plain gems";
    EXPECT_TRUE(loads.empty());
    // Delivers the replacement ad that was requested once the first one had closed.
    sdk.Answer();
    Frames(1);
    EXPECT_TRUE(screen->xGemButton->interactable) << "the next ad";

    screen->OnCloseClicked();
    // 32 frames outlast the half-second collect delay and include the frame in which the next
    // scene loads.
    Frames(32);
    EXPECT_EQ(Player().Coins(), 135) << "the collect pays nothing more";
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.front(), "Gameplay");
}

// The failure comes from the overlay being occupied, not from a missing ad. The press first locks
// the buttons, and the next frame has to notice that no ad is running and unlock them, or the
// player would be stuck on this screen.
TEST_F(ResultSceneTest, AnAdThatCannotGoOnScreenGivesTheButtonsBackOnTheNextFrame) {
    AdsManager* ads = MakeAds();
    // One second covers the 0.5 s loads, so both kinds of ad are ready before the screen opens.
    RunFor(1);
    Open();
    ads->ShowAd();  // an interstitial covers the screen: the rewarded ad fails to show
    screen->OnXGemClicked();
    EXPECT_FALSE(screen->gemButton->interactable);
    Frames(1);
    EXPECT_TRUE(screen->gemButton->interactable);
    EXPECT_TRUE(screen->xGemButton->interactable) << "the rewarded ad is still loaded for another try";
}

// --- The content -----------------------------------------------------------------------------------

/// "Scenes/Result.json" opened over a world with no level, on a 1080 × 1920 screen with the UI's
/// pointer events.
class ResultContentTest : public uitest::OnScreen<ResultSceneTest> {
protected:
    // Opens the shipped screen and points `screen` at it. Set the run's outcome and the profile
    // first, since the opening reads them. It returns a bool, so gtest's ASSERT macros cannot be
    // used inside; callers wrap the call in ASSERT_TRUE to stop when the screen is missing.
    bool Load() {
        // Begins capturing before the scene is requested, so that errors logged during loading are
        // counted.
        LogCapture log;
        SceneMaster::Instance()->OpenScene(SceneID::Result);
        Frames(1);
        screen = world.FindObjectOfType<ResultScene>();
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << "content/Scenes/Result.json loads cleanly";
        if (!screen) ADD_FAILURE() << "no ResultScene in content/Scenes/Result.json";
        return screen != nullptr;
    }
};

// Plays a whole collect through real taps: the content's wiring, a press that must do nothing,
// then the gems' flight and the exit. Unlike the bare screen, this one has a collect animation, so
// it stays up until the last gem lands and not just for the half-second delay.
TEST_F(ResultContentTest, TheScreenIsWiredAndCollectFliesThenPays) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(100);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(screen->gemText && screen->globalGemText && screen->xGemText && screen->winGroup &&
                screen->loseGroup && screen->gemButton && screen->xGemButton && screen->percentText &&
                screen->gemFX && screen->collectAnimation && screen->fillSkin)
        << "every field is set in the content";
    const engine::Canvas* canvas = screen->GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortOrder, 10);
    EXPECT_EQ(screen->fillSkin->fillMethod, engine::ImageFillMethod::Horizontal);
    EXPECT_EQ(Text(screen->gemText), "35");
    EXPECT_EQ(Text(screen->globalGemText), "100");
    // Belongs to the result scene, so it may be used only while that scene is loaded; the loop
    // below checks IsLoaded before each use.
    const CollectAnimation* flight = screen->collectAnimation.Get();
    ASSERT_TRUE(flight->target);
    ASSERT_GE(flight->icons.size(), 2u);

    // 130 frames is about 2.17 s, past the 2 s at which the button pops in. Before that its scale
    // is zero and a tap has no area to hit.
    Frames(130);  // the collect button has popped in
    Tap(CentreOf(screen->xGemButton.Get()));
    EXPECT_EQ(Player().Coins(), 135) << "without an ads manager the multiplied reward cannot be pressed";
    EXPECT_FALSE(screen->xGemButton->interactable);

    Tap(CentreOf(screen->gemButton.Get()));
    // Read after Tap's three frames, so the times below are measured from just after the release.
    const double pressed = engine::Time::UnscaledTime();
    EXPECT_TRUE(screen->gemFX->IsActiveSelf());
    EXPECT_TRUE(flight->icons[0]->GetGameObject()->IsActiveSelf()) << "the content starts the gems' flight";

    // The screen stays while the gems fly, the balance counting up as they land, and goes once the
    // last one has reached it.
    const auto inTheAir = [flight] {
        for (const auto& icon : flight->icons)
            if (icon->GetGameObject()->IsActiveSelf()) return true;
        return false;
    };
    int shown = 100;
    double landed = -1;
    // The 5 s limit ends the loop if the screen fails to leave; the checks on `closed` then report
    // it.
    while (IsLoaded("Result") && engine::Time::UnscaledTime() - pressed < 5) {
        const int label = std::stoi(Text(screen->globalGemText));
        EXPECT_GE(label, shown) << "the balance only counts up";
        shown = label;
        // Records the first frame with no icon active and then keeps it. The check of icons[0]
        // above matters here: with no flight started, the gems would count as landed at once.
        if (landed < 0 && !inTheAir()) landed = engine::Time::UnscaledTime() - pressed;
        Frames(1);
    }
    const double closed = engine::Time::UnscaledTime() - pressed;
    EXPECT_GT(closed, ResultScene::COLLECT_DELAY + 0.5) << "the flight is seen, not cut off at the delay";
    EXPECT_LT(closed, 2.5) << "ten gems land in about 1.8 s";
    ASSERT_GT(landed, 0) << "every gem landed while the screen was up";
    EXPECT_NEAR(closed, landed, 2 * leveltest::FRAME) << "it goes as the last gem lands";
    EXPECT_EQ(shown, 135) << "the label ended on the paid balance";
    EXPECT_EQ(Player().Coins(), 135);
    EXPECT_FALSE(IsLoaded("Result"));
    EXPECT_TRUE(IsLoaded("Gameplay"));
}

// The same flight after a rewarded ad, where the label has further to go: from the 100 before the
// run up to 275, although the profile holds 135 during the ad and 275 from the reward on.
TEST_F(ResultContentTest, TheAdsRewardFliesTheGemsCountingTheBalanceUpToExactlyThePaidOne) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(100);
    MakeAds();
    ASSERT_TRUE(Load());
    RunFor(2.3);  // the ad is loaded and the collect button has popped in
    ASSERT_TRUE(screen->xGemButton->interactable);
    Tap(CentreOf(screen->xGemButton.Get()));
    ASSERT_NE(AdOnScreen(), nullptr);
    EXPECT_EQ(Player().Coins(), 135) << "the plain gems, paid as the screen opened";
    // 400 frames is about 6.7 s, enough for the 5 s ad. Stopping in the very frame of the payment
    // lets the next check see the label before the count has moved.
    for (int frame = 0; frame < 400 && Player().Coins() == 135; ++frame) Frames(1);
    ASSERT_EQ(Player().Coins(), 275) << "the rest paid at the reward";
    EXPECT_EQ(Text(screen->globalGemText), "100") << "the count starts from the old balance";
    EXPECT_TRUE(screen->gemFX->IsActiveSelf());

    // Frame by frame until the screen is gone, pressing ×5 again once the next ad is loaded.
    const engine::Handle<ResultScene> me = screen;
    // Taken now because the button's rectangle can be read only while the screen exists.
    const engine::Vector2 xGem = CentreOf(screen->xGemButton.Get());
    std::vector<int> shown;
    bool pressedAgain = false;
    for (int frame = 0; frame < 300 && me; ++frame) {
        if (!pressedAgain && AdsManager::Find()->IsRewardedAdReady()) {
            pressedAgain = true;
            EXPECT_FALSE(me->xGemButton->interactable) << "the player is leaving";
            // Tap runs three frames of its own, which leave no samples in `shown`; the order of
            // the remaining samples is still valid.
            Tap(xGem);
            EXPECT_EQ(AdOnScreen(), nullptr) << "no second ad";
        }
        Frames(1);
        // The frame just run may have removed the screen, so the handle is tested again before its
        // label is read.
        if (me) shown.push_back(std::stoi(Text(me->globalGemText)));
    }
    EXPECT_TRUE(pressedAgain) << "the next ad loads while the gems fly";
    ASSERT_GE(shown.size(), 2u);
    EXPECT_LT(shown.front(), shown.back());
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1], shown[i]) << "frame " << i;
    EXPECT_EQ(shown.back(), 275) << "the label ends exactly on the paid balance";
    EXPECT_EQ(Player().Coins(), 275);
    EXPECT_FALSE(IsLoaded("Result"));
    EXPECT_TRUE(IsLoaded("Gameplay"));
}

// Checks that the star objects follow Stars for a real body. Adding 20 to each value gives 40 +
// 40, Power 0.4 and two stars; tripling gives 60 + 60, Power 0.6 and three; the same big body
// lights none after a loss.
TEST_F(ResultContentTest, TheStarsLightAsTheBodyEarnedThem) {
    MakeCharacter();
    struct Case {
        bool win;
        const char* height;
        const char* girth;
        int lit;
    };
    // The body starts at height 20 and girth 20 (Power 0.2).
    for (const Case& c : {Case{true, "", "", 1}, Case{true, "+20", "+20", 2}, Case{true, "*3", "*3", 3},
                          Case{false, "*3", "*3", 0}}) {
        SCOPED_TRACE(std::string(c.win ? "win" : "loss") + " height " + c.height + " girth " + c.girth);
        body->CalculateTall(c.height);
        body->CalculateWeight(c.girth);
        FinishLine::Finished = c.win;
        // The body must already have its size here, because the opening decides which stars are
        // lit.
        ASSERT_TRUE(Load());
        ASSERT_EQ(screen->stars.size(), 3u);
        int lit = 0;
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(screen->stars[i]) << "star " << i;
            const bool on = screen->stars[i]->IsActiveSelf();
            EXPECT_EQ(on, static_cast<int>(i) < c.lit) << "star " << i << " (they light left to right)";
            lit += on;
        }
        EXPECT_EQ(lit, ResultScene::Stars(c.win, body));
        CloseScreen();
        // Brings the body back to its starting 20 for the next round by subtracting the excess: at
        // 60 the formula is "-40". Without it the rounds would compound, and "*3" would start from
        // 40 and not 20.
        body->CalculateTall("-" + std::to_string(body->TallHundredths() - 20));
        body->CalculateWeight("-" + std::to_string(body->WeightHundredths() - 20));
    }
}

// Follows a death from the fatal formula to the covered screen, all measured from `hit` in game
// time. The screen object exists early but stays transparent and lets presses through, so the
// player sees the body's end first.
TEST_F(ResultContentTest, ADeathOpensTheScreenOnTimeAndItCoversTheBodyOnlyASecondLater) {
    MakeCharacter();
    FinishLine::Finished = false;
    body->CalculateWeight("-20");  // girth 0: dead at once
    const double hit = engine::Time::GetTime();
    while (!(screen = world.FindObjectOfType<ResultScene>()) && engine::Time::GetTime() - hit < 2) Frames(1);
    ASSERT_NE(screen, nullptr) << "the death opens the result screen";
    const double opened = engine::Time::GetTime() - hit;
    // The body's own animation decides when: one body animation after the fatal formula.
    EXPECT_NEAR(opened, 0.45, 2 * leveltest::FRAME);
    engine::CanvasGroup* group = screen->screenGroup.Get();
    ASSERT_NE(group, nullptr) << "the content gives the screen its group";

    double coveredAt = -1;
    while (engine::Time::GetTime() - hit < 3) {
        const double since = engine::Time::GetTime() - hit;
        // Sampled each frame, so even a single frame of early fade or of blocked presses within
        // the first second fails.
        if (since < 1.0) {
            EXPECT_FLOAT_EQ(group->alpha, 0) << since << " s after the hit the body is still in full view";
            EXPECT_FALSE(group->blocksRaycasts);
        }
        // Latches the first frame at full alpha; later frames are also at 1 and must not move the
        // time.
        if (coveredAt < 0 && group->alpha >= 1) coveredAt = since;
        Frames(1);
    }
    ASSERT_GT(coveredAt, 0) << "the screen comes in";
    // The hold and the fade are counted from the screen's opening, not from the hit. Two frames of
    // slack allow for sampling once a frame.
    EXPECT_NEAR(coveredAt, opened + ResultScene::LOSE_HOLD + ResultScene::LOSE_FADE_TIME, 2 * leveltest::FRAME);
    EXPECT_TRUE(group->interactable && group->blocksRaycasts) << "and takes presses once in";
}

// The hold and fade belong to the loss: after a win the group must be opaque and take presses by
// the first frame after loading.
TEST_F(ResultContentTest, AWinShowsTheScreenAtOnce) {
    FinishLine::Finished = true;
    ASSERT_TRUE(Load());
    ASSERT_TRUE(screen->screenGroup);
    EXPECT_FLOAT_EQ(screen->screenGroup->alpha, 1);
    EXPECT_TRUE(screen->screenGroup->interactable && screen->screenGroup->blocksRaycasts);
}

// Confetti rains over the win screen (the lose screen has none), never takes a press, and is gone
// some seconds after its time is up.
TEST_F(ResultContentTest, TheWinScreenRainsConfettiForAWhile) {
    FinishLine::Finished = true;
    ASSERT_TRUE(Load());
    auto* rain = screen->GetComponentInChildren<ConfettiRain>(true);
    ASSERT_NE(rain, nullptr) << "content/Scenes/Result.json has its confetti";
    bool inWinGroup = false;
    // Climbs the parents from the confetti to the root. Being somewhere under the win group is
    // what keeps it off the lose screen, at whatever depth the content puts it.
    for (const GameObject* at = rain->GetGameObject(); at; at = at->GetParent())
        inWinGroup = inWinGroup || at == screen->winGroup.Get();
    EXPECT_TRUE(inWinGroup);
    Frames(2);
    EXPECT_EQ(rain->PieceCount(), rain->count);
    EXPECT_GT(rain->FallingCount(), rain->count / 4) << "some show at once";
    // The strips lie over the screen, so one that caught raycasts would swallow taps meant for the
    // buttons.
    for (const engine::Image* strip : rain->GetComponentsInChildren<engine::Image>(true))
        EXPECT_FALSE(strip->raycastTarget);
    RunFor(rain->duration * 0.5f);
    EXPECT_GT(rain->FallingCount(), rain->count / 4) << "still falling";
    // Runs out the second half of the duration, then allows the slowest piece to cross the
    // 1920-pixel height, with one second to spare for a piece that set off at the very end.
    RunFor(rain->duration * 0.5f + 1920 / rain->minSpeed + 1);
    EXPECT_EQ(rain->FallingCount(), 0) << "all fallen out";
}

TEST_F(ResultContentTest, ALossShowsTheLoseGroupWhoseReplayStartsANewRun) {
    FinishLine::Finished = false;
    Gem::Earned = 5;
    ASSERT_TRUE(Load());
    EXPECT_FALSE(screen->winGroup->IsActiveInHierarchy());
    if (auto* rain = screen->GetComponentInChildren<ConfettiRain>(true)) {
        EXPECT_EQ(rain->PieceCount(), 0) << "no confetti";
    }
    ASSERT_TRUE(screen->loseGroup->IsActiveInHierarchy());
    engine::Button* replay = nullptr;
    // Finds the button by the method its click calls, so the content may rename or move it without
    // breaking the test.
    for (engine::Button* button : screen->loseGroup->GetComponentsInChildren<engine::Button>())
        for (const engine::MethodRef& listener : button->onClick.listeners)
            if (listener.method == "OnReplayClicked") replay = button;
    ASSERT_NE(replay, nullptr) << "the lose group has a replay button";
    // Five frames is under a tenth of a second, well inside the hold, when the group does not yet
    // take presses.
    Frames(5);
    Tap(CentreOf(replay));
    EXPECT_TRUE(IsLoaded("Result")) << "a press before the screen has come in goes nowhere";
    // Waits the full hold and fade again from this point; the frames already spent give the
    // margin.
    RunFor(ResultScene::LOSE_HOLD + ResultScene::LOSE_FADE_TIME);
    Tap(CentreOf(replay));
    EXPECT_EQ(Player().Coins(), 5);
    // The tap requests the load, and one more frame lets the new scene replace this one.
    Frames(1);
    EXPECT_FALSE(IsLoaded("Result"));
    EXPECT_TRUE(IsLoaded("Gameplay"));
}

}  // namespace
