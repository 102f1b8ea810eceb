/*
 * Holds one skin id and derives its looks from ShopManager on each Refresh, keeping no owned or
 * worn flag itself. Changes go to the shop first and are announced through OnSelect afterwards, so
 * the callback already reads the new state.
 */
#include "ui/ShopItemView.h"

#include "shop/ShopManager.h"

namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

}  // namespace

void ShopItemView::Init(const std::string& id) {
    id_ = id;
    if (engine::Image* picture = icon.Get()) {
        ShopManager* shop = ShopManager::Instance();
        picture->sprite = shop ? shop->GetSkinPreview(id) : "";
    }
    Refresh();
}

void ShopItemView::Refresh() {
    const bool hasSkin = !id_.empty();
    const bool owned = hasSkin && IsOwned();
    Show(ownedObject, owned);
    Show(lockedObject, hasSkin && !owned);
    // IsSelected tests for an empty id itself, so it needs no hasSkin here.
    Show(selectedObject, IsSelected());
    Show(comingSoonObject, !hasSkin);
}

bool ShopItemView::IsOwned() const {
    ShopManager* shop = ShopManager::Instance();
    return shop && shop->Owned(id_);
}

bool ShopItemView::IsSelected() const {
    ShopManager* shop = ShopManager::Instance();
    return shop && !id_.empty() && shop->CurrentSkin() == id_;
}

void ShopItemView::OnClick() {
    // A tile without a skin would otherwise write an empty id into the owned list and wear it.
    if (id_.empty()) return;
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    if (!IsOwned()) {
        shop->Unlock(id_, true);
        Select();
        // Repaints this tile even when no OnSelect is set.
        Refresh();
    } else {
        shop->CurrentSkin(id_);
        // The owned branch does not repaint itself: moving the selected look between tiles is left
        // to the callback.
        Select();
    }
}

void ShopItemView::Unlock() {
    if (id_.empty()) return;
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    shop->Unlock(id_, true);
    shop->CurrentSkin(id_);
    Select();
}
