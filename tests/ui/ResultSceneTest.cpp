// The result screen: what its opening shows and changes, the skin progress fill, and its exits (collect,
// replay, the skin reward check); then the shipped content of the screen, pressed through the UI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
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
#include "shop/ShopManager.h"
#include "ui/CollectAnimation.h"
#include "ui/OnScreen.h"
#include "ui/ResultScene.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using Names = std::vector<std::string>;

namespace {

/// The screen as content lays it out, built inactive and then enabled (which is its opening): labels,
/// the two groups, the two reward buttons, the progress picture (the fill below its backing image,
/// both showing the content's picture "Content/Picture") and the gem effect. The scenes loaded from
/// then on are recorded by name.
class ResultSceneTest : public leveltest::LevelFixture {
protected:
    static constexpr const char* CONTENT_PICTURE = "Content/Picture";

    void SetUp() override {
        LevelFixture::SetUp();
        listener = engine::SceneManager::AddSceneLoadedListener(
            [this](engine::Scene& scene, engine::LoadSceneMode) { loads.push_back(scene.GetName()); });
    }
    void TearDown() override {
        engine::SceneManager::RemoveSceneLoadedListener(listener);
        LevelFixture::TearDown();
    }

    void Open() {
        GameObject* go = GameObject::Create("Result");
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
        fill->fillAmount = 0;
        screen->fillSkin = fill;
        go->SetActive(true);
    }
    void CloseScreen() {
        world.Destroy(screen->GetGameObject());
        world.FlushDestroyed();
        screen = nullptr;
    }
    static void OwnEverySkin() {
        ShopManager* shop = ShopManager::Instance();
        for (const std::string& id : shop->Data().skinList)
            if (!shop->Owned(id)) shop->Unlock(id, false);
        ASSERT_TRUE(shop->IsFullSkin());
    }
    static Profile& Player() { return *Profile::Instance(); }
    std::string Text(const engine::Handle<engine::Text>& label) const { return label->text; }

    ResultScene* screen = nullptr;
    engine::Image* backing = nullptr;
    engine::Image* fill = nullptr;
    Names loads;
    int listener = 0;
};

struct OutcomeCase {
    bool win;
    int levelAfter;
    const char* sound;
};

TEST_F(ResultSceneTest, TheOpeningShowsTheRunAndAdvancesTheProfile) {
    for (const OutcomeCase& c : {OutcomeCase{true, 5, "win"}, OutcomeCase{false, 4, "lose"}}) {
        SCOPED_TRACE(c.win ? "win" : "loss");
        FinishLine::Finished = c.win;
        Gem::Earned = 35;
        Player().Level(4);
        Player().Coins(120);
        Player().SkinProgress(0);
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
        EXPECT_EQ(Player().Coins(), 120) << "nothing is paid before the player leaves";
        EXPECT_EQ(fill->sprite, "Skins/Preview/Mint") << "the skin worked towards, in both pictures";
        EXPECT_EQ(backing->sprite, "Skins/Preview/Mint");

        // The collect button pops in after 2 s; the fill runs over 1.5 s.
        engine::Transform* button = screen->gemButton->GetTransform();
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::Zero());
        Frames(45);
        EXPECT_GT(fill->fillAmount, 0.0f);
        EXPECT_LT(fill->fillAmount, ResultScene::SKIN_STEP);
        Frames(70);  // 1.92 s
        EXPECT_EQ(Text(screen->percentText), "17%");
        EXPECT_FLOAT_EQ(fill->fillAmount, ResultScene::SKIN_STEP);
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::Zero());
        Frames(20);  // 2.25 s
        EXPECT_EQ(button->GetLocalScale(), engine::Vector3::One());
        CloseScreen();
    }
}

TEST_F(ResultSceneTest, SixScreensInARowFillTheProgressExactly) {
    const Names labels = {"17%", "33%", "50%", "67%", "83%", "100%"};
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        Open();
        Frames(95);
        const std::string shown = i + 1 < labels.size() ? labels[i] : ResultScene::NEW_SKIN_TEXT;
        EXPECT_EQ(Text(screen->percentText), shown);
        CloseScreen();
    }
    EXPECT_EQ(Player().SkinProgress(), 1.0f) << "single precision reaches exactly 1 at the sixth";
}

TEST_F(ResultSceneTest, AFullProgressEndsOnAStatusWord) {
    struct Case {
        bool everySkinOwned;
        const char* word;
        const char* picture;
    };
    for (const Case& c : {Case{false, "NEW SKIN", "Skins/Preview/Mint"}, Case{true, "COMING SOON", CONTENT_PICTURE}}) {
        SCOPED_TRACE(c.word);
        if (c.everySkinOwned) OwnEverySkin();
        Player().SkinProgress(1);
        Open();
        EXPECT_EQ(Player().SkinProgress(), 1.0f) << "capped at 1";
        EXPECT_EQ(fill->sprite, c.picture) << "with nothing left to win the content's picture stays";
        EXPECT_EQ(backing->sprite, c.picture);
        Frames(60);
        EXPECT_EQ(Text(screen->percentText), "100%") << "the fill runs from 1 to 1";
        Frames(35);
        EXPECT_EQ(Text(screen->percentText), c.word);
        CloseScreen();
    }
}

TEST_F(ResultSceneTest, CollectPaysTheRunsGemsAfterHalfASecondThenStartsTheNextRun) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(100);
    Player().Level(4);
    Open();
    Frames(1);
    screen->OnCloseClicked();
    EXPECT_TRUE(screen->gemFX->IsActiveSelf());
    EXPECT_FALSE(screen->gemButton->interactable);
    EXPECT_FALSE(screen->xGemButton->interactable);

    // While the payment waits, the collect animation's steps count the balance up.
    screen->OnCollectStep(0.5f);
    EXPECT_EQ(Text(screen->globalGemText), "118") << "ceil(100 + 35 × 0.5)";
    screen->OnCloseClicked();  // presses while leaving change nothing
    screen->OnReplayClicked();
    Frames(28);
    EXPECT_EQ(Player().Coins(), 100);
    Frames(4);
    EXPECT_EQ(Player().Coins(), 135) << "paid once, 0.5 s after the press";
    EXPECT_EQ(Player().Level(), 5);
    EXPECT_EQ(loads, Names{"Gameplay"}) << "a new run, loaded in the frame after the payment";
}

TEST_F(ResultSceneTest, OnceThePaymentIsMadeTheStepsNoLongerCount) {
    Gem::Earned = 10;
    Player().Coins(50);
    Open();
    screen->OnCloseClicked();
    // Frame by frame up to the payment: the screen is still up in the frame of its payment.
    for (int frame = 0; frame < 40 && Player().Coins() == 50; ++frame) Frames(1);
    ASSERT_EQ(Player().Coins(), 60);
    screen->OnCollectStep(0.1f);
    EXPECT_EQ(Text(screen->globalGemText), "60");
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 0), 50);
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 0.01f), 51);
    EXPECT_EQ(ResultScene::CountedBalance(50, 10, 1), 60);
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE("progress " + std::to_string(c.progressBefore) + (c.everySkinOwned ? ", all owned" : ""));
        if (c.everySkinOwned) OwnEverySkin();
        Player().SkinProgress(c.progressBefore);
        Open();
        Frames(2);  // the previous case's loads settle
        loads.clear();
        screen->Close();
        Frames(1);
        EXPECT_EQ(loads, c.loaded);
    }
}

TEST_F(ResultSceneTest, ReplayPaysAtOnceAndStartsANewRunEvenWithASkinWaiting) {
    FinishLine::Finished = true;
    Gem::Earned = 35;
    Player().Coins(10);
    Player().Level(4);
    Player().SkinProgress(1);
    Open();
    screen->OnXGemClicked();
    screen->OnSkipLevelClicked();
    EXPECT_EQ(Player().Coins(), 10) << "the multiplied reward and the skip grant nothing";
    screen->OnReplayClicked();
    EXPECT_EQ(Player().Coins(), 45);
    EXPECT_FALSE(screen->gemButton->interactable);
    EXPECT_FALSE(screen->xGemButton->interactable);
    screen->OnReplayClicked();
    Frames(1);
    EXPECT_EQ(Player().Coins(), 45) << "paid once";
    EXPECT_EQ(Player().Level(), 5);
    EXPECT_EQ(loads, Names{"Gameplay"}) << "no skin reward from replay";
}

TEST_F(ResultSceneTest, PercentLabelsRoundHalfToEven) {
    EXPECT_EQ(ResultScene::PercentLabel(0), "0%");
    EXPECT_EQ(ResultScene::PercentLabel(0.125f), "12%");
    EXPECT_EQ(ResultScene::PercentLabel(0.135f), "14%");
    EXPECT_EQ(ResultScene::PercentLabel(0.835f), "84%");
    EXPECT_EQ(ResultScene::PercentLabel(1), "100%");
}

// --- The content -----------------------------------------------------------------------------------

/// "Scenes/Result.json" opened over a world with no level, on a 1080 × 1920 screen with the UI's
/// pointer events.
class ResultContentTest : public uitest::OnScreen<ResultSceneTest> {
protected:
    bool Load() {
        LogCapture log;
        SceneMaster::Instance()->OpenScene(SceneID::Result);
        Frames(1);
        screen = world.FindObjectOfType<ResultScene>();
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << "content/Scenes/Result.json loads cleanly";
        if (!screen) ADD_FAILURE() << "no ResultScene in content/Scenes/Result.json";
        return screen != nullptr;
    }
};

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
    const CollectAnimation* flight = screen->collectAnimation.Get();
    ASSERT_TRUE(flight->target);
    ASSERT_GE(flight->icons.size(), 2u);

    Frames(130);  // the collect button has popped in
    Tap(CentreOf(screen->xGemButton.Get()));
    EXPECT_EQ(Player().Coins(), 100) << "the multiplied reward grants nothing";
    EXPECT_TRUE(screen->xGemButton->interactable);

    Tap(CentreOf(screen->gemButton.Get()));
    EXPECT_TRUE(screen->gemFX->IsActiveSelf());
    EXPECT_TRUE(flight->icons[0]->GetGameObject()->IsActiveSelf()) << "the content starts the gems' flight";
    Frames(33);
    EXPECT_EQ(Player().Coins(), 135);
    EXPECT_FALSE(IsLoaded("Result"));
    EXPECT_TRUE(IsLoaded("Gameplay"));
}

TEST_F(ResultContentTest, ALossShowsTheLoseGroupWhoseReplayStartsANewRun) {
    FinishLine::Finished = false;
    Gem::Earned = 5;
    ASSERT_TRUE(Load());
    EXPECT_FALSE(screen->winGroup->IsActiveInHierarchy());
    ASSERT_TRUE(screen->loseGroup->IsActiveInHierarchy());
    engine::Button* replay = nullptr;
    for (engine::Button* button : screen->loseGroup->GetComponentsInChildren<engine::Button>())
        for (const engine::MethodRef& listener : button->onClick.listeners)
            if (listener.method == "OnReplayClicked") replay = button;
    ASSERT_NE(replay, nullptr) << "the lose group has a replay button";
    Frames(5);
    Tap(CentreOf(replay));
    EXPECT_EQ(Player().Coins(), 5);
    Frames(1);
    EXPECT_FALSE(IsLoaded("Result"));
    EXPECT_TRUE(IsLoaded("Gameplay"));
}

}  // namespace
