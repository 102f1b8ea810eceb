// The reward-skin screen: the skin the full progress has earned, and claiming it; then the shipped
// content of the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/SceneMaster.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"
#include "ui/RewardSkinScene.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using Names = std::vector<std::string>;

namespace {

/// The screen with its picture, caption and claim button, built inactive and then enabled, with the
/// skin progress full; the scenes loaded from then on are recorded by name.
class RewardSkinSceneTest : public leveltest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::SceneManager::AddSceneLoadedListener(
            [this](engine::Scene& scene, engine::LoadSceneMode) { loads.push_back(scene.GetName()); });
        // 1 is full progress. A successful claim resets it to 0, so the tests can tell from this
        // value whether the claim went through.
        Profile::Instance()->SkinProgress(1);
    }
    void Open() {
        GameObject* go = GameObject::Create("RewardSkin");
        // Inactive until the fields are set: the screen fills in its picture and caption when
        // enabled and needs the references by then.
        go->SetActive(false);
        screen = go->AddComponent<RewardSkinScene>();
        screen->preview = Child(screen, "Preview")->AddComponent<engine::Image>();
        // The picture and the "?" caption are placeholders that match no skin, so a test can tell
        // a screen that filled them in from one that left them alone.
        screen->preview->sprite = "Content/Picture";
        screen->skinNameText = Child(screen, "Name")->AddComponent<engine::Text>();
        screen->skinNameText->text = "?";
        screen->claimButton = Child(screen, "Claim")->AddComponent<engine::Button>();
        go->SetActive(true);
    }

    RewardSkinScene* screen = nullptr;
    Names loads;
};

TEST_F(RewardSkinSceneTest, ClaimingGrantsAndWearsTheSkinAndStartsTheNextProgress) {
    Open();
    EXPECT_EQ(screen->preview->sprite, "Skins/Preview/Mint");
    EXPECT_EQ(screen->skinNameText->text, "MINT");
    // Gives the pop-in animation time to finish; the scale is then compared for exact equality
    // with one.
    Frames(30);
    EXPECT_EQ(screen->preview->GetTransform()->GetLocalScale(), engine::Vector3::One()) << "popped in";

    screen->OnClaimClicked();
    screen->OnClaimClicked();  // a second press grants nothing more
    EXPECT_FALSE(screen->claimButton->interactable);
    ShopManager* shop = ShopManager::Instance();
    // Comparing the whole list also catches a double grant: a second "Mint" from the second press
    // would make it three entries long.
    EXPECT_EQ(shop->Record().owned, (Names{"Default", "Mint"}));
    EXPECT_EQ(shop->CurrentSkin(), "Mint");
    EXPECT_TRUE(shop->Record().newUnlocks.empty());
    EXPECT_EQ(Profile::Instance()->SkinProgress(), 0.0f);
    EXPECT_EQ(Profile::Instance()->UnlockSkinIndex(), 1);
    // The scene change is seen after a frame. Two presses must still leave a single "Gameplay" in
    // the list.
    Frames(1);
    EXPECT_EQ(loads, Names{"Gameplay"});
    EXPECT_EQ(shop->SkinInProgress(Profile::Instance()->UnlockSkinIndex()), "Berry") << "the next skin worked towards";
}

TEST_F(RewardSkinSceneTest, WithEverySkinOwnedAClaimOnlyStartsANewRun) {
    ShopManager* shop = ShopManager::Instance();
    // Passing false grants the skin without wearing it.
    for (const std::string& id : shop->Data().skinList)
        if (!shop->Owned(id)) shop->Unlock(id, false);
    // A copy taken before the claim, so the comparison below covers the whole record and not just
    // the owned skins.
    const ShopManager::ShopSave before = shop->Record();
    Open();
    EXPECT_EQ(screen->preview->sprite, "Content/Picture") << "nothing to show: the content's picture stays";
    EXPECT_EQ(screen->skinNameText->text, "?");
    LogCapture log;
    screen->OnClaimClicked();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no skin to grant"));
    EXPECT_EQ(shop->Record(), before);
    // With nothing granted the progress is not used up: it stays at 1 and the index at 0, where a
    // real claim gives 0 and 1.
    EXPECT_EQ(Profile::Instance()->SkinProgress(), 1.0f);
    EXPECT_EQ(Profile::Instance()->UnlockSkinIndex(), 0);
    Frames(1);
    EXPECT_EQ(loads, Names{"Gameplay"});
}

TEST_F(RewardSkinSceneTest, TheContentScreenIsWiredAndClosesOnClaim) {
    // Capturing starts before the scene is opened, so that errors logged while it loads are
    // counted too.
    LogCapture log;
    SceneMaster::Instance()->OpenScene(SceneID::RewardSkin);
    Frames(1);
    screen = world.FindObjectOfType<RewardSkinScene>();
    ASSERT_NE(screen, nullptr) << "no RewardSkinScene in content/Scenes/RewardSkin.json";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    // Fatal on failure, because the lines below dereference these references.
    ASSERT_TRUE(screen->preview && screen->skinNameText && screen->claimButton);
    EXPECT_EQ(screen->GetComponentInParent<engine::Canvas>()->sortOrder, 20);
    EXPECT_EQ(screen->preview->sprite, "Skins/Preview/Mint");
    bool bound = false;
    // Listeners are bound by method name, so the content is checked by looking for that name;
    // other listeners beside it are allowed.
    for (const engine::MethodRef& listener : screen->claimButton->onClick.listeners)
        bound = bound || listener.method == "OnClaimClicked";
    EXPECT_TRUE(bound) << "the claim button calls OnClaimClicked";
    screen->OnClaimClicked();
    Frames(1);
    for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) EXPECT_NE(scene->GetName(), "RewardSkin");
    // Just the last name is compared, since scenes loaded before the claim are recorded in the
    // same list.
    EXPECT_EQ(loads.back(), "Gameplay");
}

}  // namespace
