#pragma once
// The shop screen's controller: the skin tiles on horizontally scrolling pages that snap to whole
// pages (with page dots and previous/next markers), a 3D preview of the worn skin, a button that
// unlocks a random skin for ShopManager::UNLOCK_RANDOM_PRICE gems and one that adds gems.
//
// When enabled it builds the previews and gives the tiles their skins: one preview instance of each
// catalogue skin that has a model (as many as there are tiles), made below `previewTransform`, named
// after the skin id and put on the UI layer (GameConstanst::UILayer) for the preview camera alone;
// tile i then takes the id of the holder's child i, so the tiles follow the skins that have a model.
// Only the worn skin's instance is shown.
//
//   {"type": "ShopScene", "fields": {"unlockButton": {"ref": "Canvas/Bottom/Unlock"},
//     "priceText": {"ref": "Canvas/Bottom/Unlock/Price"}, "previewTransform": {"ref": "Stage/Holder"},
//     "scroll": {"ref": "Canvas/Scroll"}, "dots": [{"ref": "Canvas/Dots/D0/On"}, ...],
//     "navs": [{"ref": "Canvas/Prev"}, {"ref": "Canvas/Next"}]}}
//
// The scroll content's children are the pages. Snapping needs at least two of them: with fewer the
// view is left where it is, dot 0 shows and both markers hide (after one warning).

#include <map>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "frame/GameEvent.h"
#include "frame/Scene.h"
#include "ui/ShopItemView.h"

class ShopScene final : public Scene {
public:
    /// The tiles, found when enabled among the active objects at or below this one, in hierarchy order.
    std::vector<engine::Handle<ShopItemView>> itemViews;
    /// Gems GetCoin adds.
    int rewardCoinAmount = 500;
    /// The random unlock button: interactable only with gems enough.
    engine::Handle<engine::Button> unlockButton;
    /// Shows the random unlock's price.
    engine::Handle<engine::Text> priceText;
    /// Holder of the preview instances (its children's names are the tiles' ids).
    engine::Handle<engine::Transform> previewTransform;
    /// The catalogue's ids, copied when enabled.
    std::vector<std::string> playerSkins;
    /// The preview instance of each skin that has one.
    std::map<std::string, engine::Handle<engine::GameObject>> previewModels;
    /// The page scroller; its content's children are the pages.
    engine::Handle<engine::ScrollRect> scroll;
    /// One marker per page, shown for the page in view.
    std::vector<engine::Handle<engine::GameObject>> dots;
    /// Element 0 shown when the view is not at the first page, element 1 when it is not at the last.
    std::vector<engine::Handle<engine::GameObject>> navs;
    /// Normalised distance between two pages, 1 / (pageCount − 1); 0 with fewer than two pages.
    float interval = 0;
    int pageCount = 1;
    /// Canvas pixels a second above which the view coasts on unsnapped.
    float snapVelocity = 50;
    /// Share of the way to the nearest page covered per second (the blend factor is this × frame time).
    float snapForce = 50;

    /// Button handler: with gems enough, grants and wears a uniformly drawn skin that is not owned,
    /// paying the price once, through its first tile (a drawn skin without a tile costs nothing). Nothing
    /// with too few gems or every skin owned.
    void UnlockRandom();
    /// Button handler: adds rewardCoinAmount gems.
    void GetCoin();
    /// Button handler: reloads the gameplay scene alone and closes the shop.
    void Close();

    /// The unlock button's state from the balance, then the view scrolled to the worn skin's tile: to
    /// position 1 when the tile lies in the right half of the scroll content, 0 in the left (bus
    /// listener of OnCoinChange; parameters ignored).
    void RefreshUI(GameEvent type, engine::Component* sender, const EventParam& param);
    void RefreshUI() { RefreshUI(GameEvent::OnCoinChange, this, {}); }
    /// The tiles' selection callback: refreshes every tile and shows the preview of `id` once a tile
    /// holds the worn skin.
    void OnItemSelected(const std::string& id);
    /// Hides every preview instance, then shows the one of `id`, if there is one.
    void ShowPreview(const std::string& id);
    /// Counts the pages and works out `interval`.
    void InitScroll();

    /// Whether the primary pointer is held (a drag on the view included).
    static bool IsPressed();
    /// Whether the primary pointer was released in this frame (a drag on the view included).
    static bool WasReleased();

    /// Builds the previews and tiles, refreshes, and follows OnCoinChange.
    void OnEnable() override;
    void OnDisable() override;
    /// Snaps the view to the nearest page once it is let go and slow, and shows the dots and markers.
    void Update() override;

    static void Reflect(engine::TypeInfo<ShopScene>& t) {
        t.Inherit<Scene>()
            .Field("rewardCoinAmount", &ShopScene::rewardCoinAmount)
            .Field("unlockButton", &ShopScene::unlockButton)
            .Field("priceText", &ShopScene::priceText)
            .Field("previewTransform", &ShopScene::previewTransform)
            .Field("scroll", &ShopScene::scroll)
            .Field("dots", &ShopScene::dots)
            .Field("navs", &ShopScene::navs)
            .Field("snapVelocity", &ShopScene::snapVelocity)
            .Field("snapForce", &ShopScene::snapForce)
            .Method("UnlockRandom", &ShopScene::UnlockRandom)
            .Method("GetCoin", &ShopScene::GetCoin)
            .Method("Close", &ShopScene::Close);
    }

private:
    /// Makes the preview instances below previewTransform (dropping those of an earlier enable).
    void BuildPreviews();
    /// Gives the tiles the holder's children's names as ids.
    void InitTiles();
    /// Shows the dots and markers for `position` on page `page`.
    void ShowPage(float position, int page);
};
