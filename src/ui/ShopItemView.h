#pragma once
// One skin tile of the shop: the skin's preview picture with an owned, a locked and a selected look.
// Tapping it wears the skin, granting it first, at no cost, when it is not owned yet. The shop screen
// gives each tile its skin id (Init) and its selection callback.
//
//   {"type": "ShopItemView", "fields": {"ownedObject": {"ref": "Canvas/.../Tile0/Owned"},
//                                       "lockedObject": {"ref": "Canvas/.../Tile0/Locked"},
//                                       "selectedObject": {"ref": "Canvas/.../Tile0/Selected"},
//                                       "icon": {"ref": "Canvas/.../Tile0/Icon"}}},
//   {"type": "Button", "fields": {"onClick": [{"ref": "Canvas/.../Tile0", "type": "ShopItemView", "method": "OnClick"}]}}
//
// A tile that was given no id (the screen has more tiles than the catalogue has skins) is inert: a
// click does nothing, and a refresh shows only its comingSoonObject.

#include <functional>
#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

class ShopItemView final : public engine::Component {
public:
    /// Shown when the skin is owned.
    engine::Handle<engine::GameObject> ownedObject;
    /// Shown when it is not.
    engine::Handle<engine::GameObject> lockedObject;
    /// Shown when it is the worn skin.
    engine::Handle<engine::GameObject> selectedObject;
    /// Shown instead of the three above while the tile has no skin.
    engine::Handle<engine::GameObject> comingSoonObject;
    /// Shows the skin's preview picture.
    engine::Handle<engine::Image> icon;
    /// Called with the skin id after a click has worn it (the shop screen's OnItemSelected).
    std::function<void(const std::string&)> OnSelect;

    /// The skin id; empty until Init.
    const std::string& Id() const { return id_; }

    /// Takes the skin `id`, shows its preview picture (none when it has no picture) and refreshes.
    void Init(const std::string& id);
    /// Shows ownedObject exactly when the skin is owned, lockedObject exactly when it is not and
    /// selectedObject exactly when it is worn; without an id only comingSoonObject.
    void Refresh();
    bool IsOwned() const;
    /// Whether the skin is the worn one (never without an id).
    bool IsSelected() const;
    /// Button handler. Not owned: grants and wears the skin, tells OnSelect, refreshes. Owned: wears
    /// it and tells OnSelect. Nothing without an id.
    void OnClick();
    /// Grants and wears the skin and tells OnSelect (the random unlock's prize); nothing without an id.
    void Unlock();

    static void Reflect(engine::TypeInfo<ShopItemView>& t) {
        t.Field("ownedObject", &ShopItemView::ownedObject)
            .Field("lockedObject", &ShopItemView::lockedObject)
            .Field("selectedObject", &ShopItemView::selectedObject)
            .Field("comingSoonObject", &ShopItemView::comingSoonObject)
            .Field("icon", &ShopItemView::icon)
            .Method("OnClick", &ShopItemView::OnClick);
    }

private:
    void Select() {
        if (OnSelect) OnSelect(id_);
    }

    std::string id_;
};
