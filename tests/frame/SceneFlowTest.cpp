/*
 * Steps a world frame by frame to check the scene manager and its loading overlay: what is shown,
 * for how long, and which scenes are loaded. The manager creates the overlay when it is first
 * requested, so a test that needs other content must set the content root before that. Timed
 * hiding counts in fixed steps, while the fade and scene loads advance with frames, and so there
 * is a helper for each. Some tests use the real content; others write a small overlay template of
 * their own to see the manager cope with missing parts.
 */
#include <gtest/gtest.h>

#include "support/GameWorld.h"

#include "support/TempFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "frame/FrameTypes.h"
#include "frame/LoadingPanel.h"
#include "frame/SceneID.h"
#include "frame/SceneMaster.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Screen;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SceneFlowTest : public ::testing::Test {
protected:
    /// Fixed steps so far in this world (each frame of 1/60 s runs at most one).
    static long FixedSteps() { return std::lround(engine::Time::FixedTime() / engine::Time::FixedDeltaTime()); }
    // Runs frames until the fixed-step count has grown by `steps`. A fixed step is 0.02 s and a
    // frame 1/60 s, so some frames run no step and five steps take about six frames. With at most
    // one step per frame, the loop cannot overshoot its target.
    void RunFixedSteps(long steps) {
        const long target = FixedSteps() + steps;
        while (FixedSteps() < target) world.Frame(kFrame);
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
    // Keeps duplicates, so a scene loaded twice is listed twice.
    static std::vector<std::string> LoadedSceneNames() {
        std::vector<std::string> names;
        for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) names.push_back(scene->GetName());
        return names;
    }
    /// A content folder of this test's own holding one "LoadingPanel.json" (none if `overlay` is empty).
    void UseContentWithOverlay(const std::string& overlay) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the content root points to it.
        if (!overlay.empty()) std::ofstream(tempContent / "LoadingPanel.json") << overlay;
        // Must come before the first SceneMaster::Instance() of a world, since the overlay is made
        // from the content at that moment.
        engine::Resources::SetRoot(tempContent.Path());
    }

    // The real content's scenes hold game components of every subsystem (the gameplay scene's host).
    test::GameWorld world;
    testsupport::TempFolder tempContent{"formula-runner-sceneflow"};
};

/// The manager and its overlay from the real content, with the overlay's parts checked.
struct Overlay {
    // Plain pointers taken once and not updated; after the overlay is destroyed, only the manager
    // may still be used.
    SceneMaster* master = nullptr;
    LoadingPanel* panel = nullptr;
    GameObject* root = nullptr;
    GameObject* loading = nullptr;
    GameObject* shield = nullptr;
    engine::CanvasGroup* group = nullptr;
};

Overlay MakeOverlay() {
    Overlay o;
    o.master = SceneMaster::Instance();
    // Also stores the panel. If either is missing the rest stays null, so callers assert on
    // `panel` before using the other parts.
    if (!o.master || !(o.panel = o.master->loadingPanel.Get())) return o;
    o.root = o.panel->GetGameObject();
    o.loading = o.panel->loadingObject.Get();
    o.shield = o.panel->shieldObject.Get();
    o.group = o.panel->CanvasGroup.Get();
    return o;
}

TEST(SceneIDTest, EachMemberIsNamedAfterItsScene) {
    EXPECT_EQ(SceneName(SceneID::Main), "Main");
    EXPECT_EQ(SceneName(SceneID::Gameplay), "Gameplay");
    EXPECT_EQ(SceneName(SceneID::RewardSkin), "RewardSkin");
    EXPECT_EQ(SceneName(SceneID::Shop), "Shop");
    // Pins the number itself: a member inserted ahead of Shop would shift it.
    EXPECT_EQ(static_cast<int>(SceneID::Shop), 7);
    // A value outside the enum gives an empty name instead of failing.
    EXPECT_EQ(SceneName(static_cast<SceneID>(99)), "");
}

TEST_F(SceneFlowTest, CreationMakesAHiddenKeptOverlayWithoutMakingAScene) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    ASSERT_TRUE(o.loading && o.shield && o.group && o.panel->bannerShield) << "content wires every field";
    EXPECT_EQ(o.master->GetName(), "SceneMaster (Singleton)");
    // Instance points to a handle, so it can be read even when there is no panel; the handle is
    // then empty.
    EXPECT_EQ(LoadingPanel::Instance->Get(), o.panel) << "the overlay's creation ran although it starts hidden";
    EXPECT_FALSE(o.root->IsActiveSelf());
    EXPECT_EQ(o.root->GetScene(), world.GetKeptScene());
    // The kept scene, where the manager and overlay live, is not part of this count.
    EXPECT_EQ(engine::SceneManager::GetSceneCount(), 0u);

    engine::Destroy(o.root);
    world.FlushDestroyed();
    // The other pointers in `o` dangle from here on; only the manager is used below.
    EXPECT_FALSE(*LoadingPanel::Instance) << "empty after destruction";
    o.master->ShowLoading(1, true);  // the manager's handle is empty too: nothing happens
    o.master->HideLoading();
    o.master->ShowBannerShield();
    // Lets the countdown and any fade have a chance to run, which would reach the destroyed panel
    // if the calls above had started them.
    RunFrames(3);
}

TEST_F(SceneFlowTest, ShieldShowsAtOnceAndGoesOnceTheTimeHasPassedWhileTheOverlayStaysUp) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    o.master->ShowLoading(1.5f, true);
    EXPECT_TRUE(o.root->IsActiveSelf());
    EXPECT_TRUE(o.shield->IsActiveSelf());
    EXPECT_FALSE(o.loading->IsActiveSelf());

    RunFixedSteps(74);  // 1.48 s
    EXPECT_TRUE(o.shield->IsActiveSelf());
    // Two steps, because step 75 falls exactly on 1.5 s, where rounding would decide the result.
    RunFixedSteps(2);  // 1.52 s
    EXPECT_FALSE(o.shield->IsActiveSelf());
    EXPECT_FALSE(o.loading->IsActiveSelf());
    EXPECT_TRUE(o.root->IsActiveSelf());
    EXPECT_FLOAT_EQ(o.group->alpha, 1);
}

TEST_F(SceneFlowTest, IndicatorShownForNoTimeGoesAtTheFirstFixedStep) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    o.master->ShowLoading(0, false);
    EXPECT_TRUE(o.loading->IsActiveSelf());
    EXPECT_FALSE(o.shield->IsActiveSelf());
    // Even a time of zero waits for the next fixed step, so the indicator is visible for a moment
    // after the call.
    RunFixedSteps(1);
    EXPECT_FALSE(o.loading->IsActiveSelf());
    EXPECT_TRUE(o.root->IsActiveSelf());
}

TEST_F(SceneFlowTest, ShowingDuringTheFadeStopsItAtFullAlpha) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    o.master->ShowLoading(1, false);
    o.master->HideLoading();
    // 0.1 s, about the middle of the fade, so the alpha is strictly between 0 and 1.
    RunFrames(6);
    ASSERT_LT(o.group->alpha, 1);
    ASSERT_GT(o.group->alpha, 0);

    o.master->ShowLoading(5, true);
    EXPECT_FLOAT_EQ(o.group->alpha, 1);
    // Half a second against a fade of 0.2 s: a fade left running would have reached zero and
    // hidden the root. The shield's own 5 s are far from over.
    RunFrames(30);  // well past the end of the stopped fade
    EXPECT_TRUE(o.root->IsActiveSelf());
    EXPECT_TRUE(o.shield->IsActiveSelf());
    EXPECT_FLOAT_EQ(o.group->alpha, 1);
}

TEST_F(SceneFlowTest, HidingTwiceRestartsTheFadeFromTheCurrentAlphaAndEndsHidden) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    o.master->ShowLoading(10, false);
    o.master->HideLoading();
    RunFrames(6);  // half of the 0.2 s fade
    const float halfway = o.group->alpha;
    ASSERT_GT(halfway, 0);
    ASSERT_LT(halfway, 1);

    // Must not jump back to full alpha; the new fade starts from the halfway value and takes its
    // own full time.
    o.master->HideLoading();
    EXPECT_FLOAT_EQ(o.group->alpha, halfway);
    // 13 frames since the first call are about 0.217 s, past the end of the first fade. The second
    // is only 0.117 s in, so the overlay is still up and dimmer than halfway.
    RunFrames(7);  // the first fade would have ended by now
    EXPECT_TRUE(o.root->IsActiveSelf());
    EXPECT_GT(o.group->alpha, 0);
    EXPECT_LT(o.group->alpha, halfway);
    RunFrames(10);
    EXPECT_FALSE(o.root->IsActiveSelf());
    EXPECT_FLOAT_EQ(o.group->alpha, 0);

    // Most of the 10 s remain, so a countdown that kept running would show as a lower value.
    const float left = o.master->showLoadingTime;
    RunFixedSteps(5);
    EXPECT_FLOAT_EQ(o.master->showLoadingTime, left) << "the countdown is idle while the overlay is hidden";
}

TEST_F(SceneFlowTest, BannerStripHeightFollowsTheScreenWidthInDensityIndependentUnits) {
    struct Case {
        int widthPixels;
        int heightPixels;
        // Units are pixels × 160 / dpi: 1893 pixels at 420 dpi are about 721 units, above the
        // limit of 720, so the strip is 90 units or 236.25 pixels high.
        float dpi;
        float expectedHeightPixels;
    };
    // Heights are screen pixels; the strip's canvas scales with the screen, so the canvas pixels it is
    // given differ from them on every screen but the reference one.
    const Case cases[] = {
        {1080, 1920, 420, 131.25f},  // 411 units: the narrow strip, 50 × 2.625, at canvas scale 1
        {1536, 1920, 160, 90},       // 1536 units: the wide strip
        {720, 1280, 160, 50},        // exactly 720 units is not wider than 720
        {1890, 3360, 420, 131.25f},  // exactly 720 units at 2.625 pixels per unit
        {1893, 3360, 420, 236.25f},  // just above: 90 × 2.625
        {540, 960, 160, 50},         // canvas scale 0.5: 100 canvas pixels
    };
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    engine::RectTransform* strip = o.panel->bannerShield.Get();
    // Remembered because the call may change the strip's height only.
    const float width = strip->sizeDelta.x;
    o.root->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthPixels) + "x" + std::to_string(c.heightPixels) + " px at " +
                     std::to_string(c.dpi) + " dpi");
        // Switched off before each case, so the last check proves that the call itself turns the
        // strip on.
        strip->GetGameObject()->SetActive(false);
        Screen::SetSize(c.widthPixels, c.heightPixels);
        Screen::SetDpi(c.dpi);
        o.master->ShowBannerShield();
        // Measured on screen, not in canvas pixels. In the last case, 100 canvas pixels at scale
        // 0.5 give the expected 50.
        const engine::UiRect onScreen = strip->GetWorldRect();
        EXPECT_NEAR(onScreen.height, c.expectedHeightPixels, 1e-3f);
        EXPECT_NEAR(onScreen.YMax(), static_cast<float>(c.heightPixels), 1e-3f) << "the strip hangs from the top";
        EXPECT_NEAR(onScreen.width, static_cast<float>(c.widthPixels), 1e-3f) << "and spans the width";
        EXPECT_FLOAT_EQ(strip->sizeDelta.x, width);
        EXPECT_TRUE(strip->GetGameObject()->IsActiveSelf());
    }
}

TEST_F(SceneFlowTest, OpeningTwiceLoadsTwoCopiesAndOneCloseUnloadsBoth) {
    SceneMaster* master = SceneMaster::Instance();
    LogCapture log;
    master->CloseScene(SceneID::Result);  // not loaded: nothing
    master->OpenScene(SceneID::Result);
    // A second open is not folded into the first; both requests are kept and give a copy each.
    master->OpenScene(SceneID::Result);
    EXPECT_TRUE(LoadedSceneNames().empty()) << "loads complete in a later frame";
    RunFrames(1);
    EXPECT_EQ(LoadedSceneNames(), (std::vector<std::string>{"Result", "Result"}));

    // Closing goes by scene, not by copy, so one call is enough for both. Like a load, it takes
    // effect in a later frame.
    master->CloseScene(SceneID::Result);
    RunFrames(1);
    EXPECT_TRUE(LoadedSceneNames().empty());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(SceneFlowTest, ReloadLeavesOnlyTheNewSceneAndWhatIsKept) {
    Overlay o = MakeOverlay();
    ASSERT_NE(o.panel, nullptr);
    // Opened first, so Main becomes the active scene and receives the stray object created below.
    o.master->OpenScene(SceneID::Main);
    o.master->OpenScene(SceneID::Shop);
    RunFrames(1);
    ASSERT_EQ(LoadedSceneNames(), (std::vector<std::string>{"Main", "Shop"}));
    engine::Handle<GameObject> stray = GameObject::Create("Stray");  // in the active scene, Main

    o.master->ReloadScene(SceneID::Gameplay);
    RunFrames(1);
    EXPECT_EQ(LoadedSceneNames(), (std::vector<std::string>{"Gameplay"}));
    EXPECT_FALSE(stray);
    // The manager and overlay are in the kept scene, so the reload must leave the same objects,
    // not new ones that look alike.
    EXPECT_EQ(SceneMaster::Instance(), o.master);
    EXPECT_EQ(o.master->loadingPanel.Get(), o.panel);
    EXPECT_EQ(LoadingPanel::Instance->Get(), o.panel);
}

TEST_F(SceneFlowTest, WithoutAUsableOverlayTemplateTheManagerWorksAndOverlayCallsDoNothing) {
    const std::string templates[] = {
        "",  // no "LoadingPanel" resource at all
        R"({"name": "LoadingPanel", "components": [{"type": "CanvasGroup"}]})",  // no LoadingPanel on it
    };
    for (const std::string& overlay : templates) {
        // Without a world of its own, the second pass would get the manager already made from the
        // first template.
        engine::World run;  // each content folder gets an application run of its own
        UseContentWithOverlay(overlay);
        // Opened before the manager exists, because the warning about the overlay is logged while
        // it is created.
        LogCapture log;
        SceneMaster* master = SceneMaster::Instance();
        ASSERT_NE(master, nullptr);
        EXPECT_FALSE(master->loadingPanel);
        EXPECT_FALSE(*LoadingPanel::Instance);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << overlay;
        EXPECT_EQ(run.GetKeptScene()->GetRootCount(), 1u) << "nothing but the manager";

        master->ShowLoading(1.5f, true);
        // The requested 1.5 s are not even stored: with no panel the call returns before it sets
        // the countdown.
        EXPECT_FLOAT_EQ(master->showLoadingTime, 0);
        master->HideLoading();
        master->ShowBannerShield();
        for (int i = 0; i < 10; ++i) run.Frame(kFrame);
        EXPECT_FLOAT_EQ(master->showLoadingTime, 0) << "the countdown never runs";
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    }
}

TEST_F(SceneFlowTest, AnOverlayWithItsFieldsUnsetShowsAndHidesWithoutItsParts) {
    UseContentWithOverlay(R"({"name": "LoadingPanel", "active": false, "components": [{"type": "LoadingPanel"}]})");
    SceneMaster* master = SceneMaster::Instance();
    ASSERT_NE(master->loadingPanel.Get(), nullptr);
    GameObject* root = master->loadingPanel->GetGameObject();

    master->ShowLoading(0.1f, false);
    EXPECT_TRUE(root->IsActiveSelf());
    // Ten steps are 0.2 s, twice the time asked for, so the countdown is sure to end while both
    // parts to hide are unset.
    RunFixedSteps(10);  // the countdown passes zero with no parts to hide
    LogCapture log;
    master->ShowBannerShield();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "bannerShield is not set"));
    // No frame runs before the next check, so a fade started here would leave the root active and
    // fail it.
    master->HideLoading();
    EXPECT_FALSE(root->IsActiveSelf()) << "with no group to fade, hidden at once";
}

}  // namespace
