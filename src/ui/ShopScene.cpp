/*
 * Fills the shop's tiles with skins, keeps a preview model per skin and snaps the page scroller.
 * Enabling has a fixed order: the previews come first, because the tiles take their ids from the
 * names of the preview holder's children, and RefreshUI then looks among those tiles for the
 * selected one. RefreshUI runs both on direct calls and on coin events. Update works apart from
 * this, on the pageCount and interval that InitScroll left behind.
 */
#include "ui/ShopScene.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "frame/EventManager.h"
#include "frame/GameConstanst.h"
#include "frame/SceneMaster.h"
#include "playerdata/Profile.h"
#include "services/Utils.h"
#include "shop/ShopManager.h"

using engine::Maths;

void ShopScene::OnEnable() {
    itemViews.clear();
    for (ShopItemView* tile : GetComponentsInChildren<ShopItemView>()) itemViews.emplace_back(tile);

    ShopManager* shop = ShopManager::Instance();
    playerSkins = shop ? shop->Data().skinList : std::vector<std::string>{};

    BuildPreviews();
    // Has to follow BuildPreviews: the recursion starts at the holder and reaches just the
    // instances that hang below it by now.
    if (engine::Transform* holder = previewTransform.Get())
        zentri::Utils::SetLayerRecursively(holder->GetGameObject(), GameConstanst::UILayer);
    InitTiles();

    if (engine::Text* price = priceText.Get()) price->text = std::to_string(ShopManager::UNLOCK_RANDOM_PRICE);
    RefreshUI();
    InitScroll();
    // Registered last, so a coin event cannot run RefreshUI on a half-built screen.
    if (EventManager* bus = EventManager::Instance())
        bus->AddListener(GameEvent::OnCoinChange, OnEvent::Of(this, &ShopScene::RefreshUI));
}

void ShopScene::OnDisable() {
    if (EventManager* bus = EventManager::Instance())
        bus->RemoveEvent(GameEvent::OnCoinChange, OnEvent::Of(this, &ShopScene::RefreshUI));
}

void ShopScene::BuildPreviews() {
    engine::Transform* holder = previewTransform.Get();
    // Instances of an earlier enable leave the holder now, not at the destroy flush: the tiles below
    // read the holder's children, which must be this enable's instances alone.
    for (auto& [id, model] : previewModels) {
        if (engine::GameObject* old = model.Get()) {
            old->SetParent(nullptr);
            if (engine::World* world = engine::World::Current()) world->Destroy(old);
        }
    }
    previewModels.clear();
    if (!holder) {
        engine::Log::Warning("ShopScene '" + GetName() +
                             "' has no previewTransform: the skins get no preview and the tiles no skin; "
                             "set it to the holder of the preview models");
        return;
    }
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    // With 9 skins and 6 tiles, skins 0 to 5 are tried. If skin 2 has no model, five instances
    // result and, in a holder with no other children, tile 2 shows skin 3.
    const size_t count = std::min(playerSkins.size(), itemViews.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& id = playerSkins[i];
        auto model = shop->GetSkinModel(id);
        if (!model) continue;
        engine::GameObject* instance = model->Instantiate(holder->GetGameObject());
        // The name carries the id to InitTiles, which reads it back from the holder's children.
        instance->SetName(id);
        previewModels[id] = instance;
    }
}

void ShopScene::InitTiles() {
    engine::Transform* holder = previewTransform.Get();
    if (!holder) return;
    ShopManager* shop = ShopManager::Instance();
    const std::string worn = shop ? shop->CurrentSkin() : "";
    const size_t count = std::min(itemViews.size(), holder->GetChildCount());
    for (size_t i = 0; i < count; ++i) {
        ShopItemView* tile = itemViews[i].Get();
        if (!tile) continue;
        const std::string id = holder->GetChild(i)->GetGameObject()->GetName();
        tile->Init(id);
        // The callback holds a bare pointer to this scene, so it may be called only while the
        // scene exists.
        tile->OnSelect = [this](const std::string& selected) { OnItemSelected(selected); };
        if (id == worn) ShowPreview(id);
    }
}

void ShopScene::ShowPreview(const std::string& id) {
    // Hiding every instance first saves keeping track of which one was showing.
    for (auto& [skin, model] : previewModels)
        if (engine::GameObject* go = model.Get()) go->SetActive(false);
    auto found = previewModels.find(id);
    if (found == previewModels.end()) return;
    if (engine::GameObject* go = found->second.Get()) go->SetActive(true);
}

void ShopScene::OnItemSelected(const std::string& id) {
    for (const auto& handle : itemViews) {
        ShopItemView* tile = handle.Get();
        if (!tile) continue;
        tile->Refresh();
        if (tile->IsSelected()) ShowPreview(id);
    }
}

void ShopScene::RefreshUI(GameEvent, engine::Component*, const EventParam&) {
    Profile* profile = Profile::Instance();
    // A balance equal to the price is enough, as in UnlockRandom; without a profile the button is
    // disabled.
    if (engine::Button* button = unlockButton.Get())
        button->interactable = profile && profile->Coins() >= ShopManager::UNLOCK_RANDOM_PRICE;

    // The width and positions read below depend on layout, which must be up to date first.
    engine::Canvas::ForceUpdateCanvases();
    engine::ScrollRect* view = scroll.Get();
    engine::RectTransform* content = view ? view->content.Get() : nullptr;
    for (const auto& handle : itemViews) {
        ShopItemView* tile = handle.Get();
        if (!tile || !tile->IsSelected()) continue;
        const float width = content ? content->GetRect().width : 0.0f;
        // Covers missing content as well as an empty layout, so the lines below neither follow a
        // null pointer nor divide by zero.
        if (width <= 0) break;
        const engine::Vector3 local = content->GetTransform()->InverseTransformPoint(tile->GetTransform()->GetPosition());
        // With a width of 1000, x = 300 gives 0.3 and rounds to 0, x = 700 rounds to 1, and
        // exactly 500 goes to the even 0. The clamp holds a tile outside the content to an end.
        view->SetHorizontalNormalizedPosition(static_cast<float>(std::clamp(Maths::RoundHalfEven(local.x / width), 0, 1)));
        break;
    }
}

void ShopScene::UnlockRandom() {
    Profile* profile = Profile::Instance();
    ShopManager* shop = ShopManager::Instance();
    if (!profile || !shop || profile->Coins() < ShopManager::UNLOCK_RANDOM_PRICE) return;
    const std::string drawn = shop->RandomRewardSkin();
    if (drawn.empty()) return;
    // Copied: paying posts OnCoinChange, whose listeners may change the screen.
    const std::vector<engine::Handle<ShopItemView>> tiles = itemViews;
    for (const auto& handle : tiles) {
        ShopItemView* tile = handle.Get();
        if (!tile || tile->Id() != drawn) continue;
        // One skin, one price, even if two tiles showed it.
        if (!profile->SpendCoins(ShopManager::UNLOCK_RANDOM_PRICE)) break;
        // The handle is read again because listeners run by the payment may have removed the tile.
        if ((tile = handle.Get())) tile->Unlock();
        break;
    }
    // The refresh caused by the payment ran before Unlock, so the state after the unlock needs one
    // more.
    RefreshUI();
}

void ShopScene::GetCoin() {
    if (Profile* profile = Profile::Instance()) profile->AddCoins(rewardCoinAmount);
}

void ShopScene::Close() {
    SceneMaster* scenes = SceneMaster::Instance();
    if (!scenes) return;
    scenes->ReloadScene(SceneID::Gameplay);
    scenes->CloseScene(SceneID::Shop);
}

void ShopScene::InitScroll() {
    engine::ScrollRect* view = scroll.Get();
    engine::RectTransform* content = view ? view->content.Get() : nullptr;
    // Counted at enable and not again in Update, so pages added later need another InitScroll.
    pageCount = content ? static_cast<int>(content->GetGameObject()->GetChildCount()) : 0;
    if (pageCount >= 2) {
        // Four pages give 1/3, which puts them at 0, 1/3, 2/3 and 1. A single page would divide by
        // zero, hence the test above.
        interval = 1.0f / static_cast<float>(pageCount - 1);
        return;
    }
    interval = 0;
    engine::Log::Warning("ShopScene '" + GetName() + "': " +
                         (content ? "the scroll content '" + content->GetName() + "' has " + std::to_string(pageCount) +
                                        " page(s)"
                                  : std::string("there is no scroll view with a content")) +
                         "; the view snaps between two pages or more, so it does not snap. Give the content a child per page");
}

bool ShopScene::IsPressed() { return engine::Input::GetMouseButtonIncludingUi(0); }

bool ShopScene::WasReleased() { return engine::Input::GetMouseButtonUpIncludingUi(0); }

void ShopScene::Update() {
    if (IsPressed()) return;
    engine::ScrollRect* view = scroll.Get();
    if (!view) return;
    // A fast fling coasts on; until it slows, the dots and markers keep their last state.
    if (view->GetVelocity().Magnitude() > snapVelocity) return;
    // Drops the leftover speed on release, so that inertia does not pull against the snap.
    if (WasReleased()) view->SetVelocity({});

    float position = view->GetHorizontalNormalizedPosition();
    if (pageCount < 2) {
        ShowPage(position, 0);
        return;
    }
    // Past an elastic end the nearest page would be one that does not exist.
    const int nearest = std::clamp(Maths::RoundHalfEven(position / interval), 0, pageCount - 1);
    // At 60 frames a second the factor is 50 / 60, about 0.83, so a view at 0.4 moves to about
    // 0.344 on its way to 1/3.
    position = Maths::Lerp(position, static_cast<float>(nearest) * interval, snapForce * engine::Time::DeltaTime());
    view->SetHorizontalNormalizedPosition(position);
    ShowPage(position, Maths::RoundHalfEven(position * static_cast<float>(pageCount - 1)));
}

void ShopScene::ShowPage(float position, int page) {
    for (size_t i = 0; i < dots.size(); ++i)
        if (engine::GameObject* dot = dots[i].Get()) dot->SetActive(static_cast<int>(i) == page);
    const bool pages = pageCount >= 2;
    // Four pages give 0.25: the first marker shows above 0.25 and the second below 0.75, so page 1
    // at 1/3 shows both. The margin hides a marker while the view is still settling on an end
    // page.
    const float edge = pages ? 1.0f / static_cast<float>(pageCount) : 0.0f;
    if (navs.size() > 0)
        if (engine::GameObject* previous = navs[0].Get()) previous->SetActive(pages && position > edge);
    if (navs.size() > 1)
        if (engine::GameObject* next = navs[1].Get()) next->SetActive(pages && position < 1 - edge);
}
