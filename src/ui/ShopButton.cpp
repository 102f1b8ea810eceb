/*
 * Keeps the shop's notice marker in step with the gem balance between enable and disable, and
 * opens the shop on a press.
 */
#include "ui/ShopButton.h"

#include "frame/EventManager.h"
#include "frame/SceneID.h"
#include "frame/SceneMaster.h"
#include "shop/ShopManager.h"

void ShopButton::UpdateNotice(GameEvent, engine::Component*, const EventParam&) {
    engine::Animation* notice = noticeAnimation.Get();
    if (!notice) return;
    ShopManager* shop = ShopManager::Instance();
    // Without a shop manager the marker is hidden.
    notice->GetGameObject()->SetActive(shop && shop->HasNew());
}

void ShopButton::OpenShop() {
    SceneMaster* master = SceneMaster::Instance();
    if (!master) return;
    master->ShowLoading(OPEN_SHIELD_SECONDS, true);
    master->OpenScene(SceneID::Shop);
}

void ShopButton::OnEnable() {
    // The bus reports later changes only, so the present state is read once here.
    UpdateNotice();
    if (EventManager* bus = EventManager::Instance())
        bus->AddListener(GameEvent::OnCoinChange, OnEvent::Of(this, &ShopButton::UpdateNotice));
}

void ShopButton::OnDisable() {
    if (EventManager* bus = EventManager::Instance())
        bus->RemoveEvent(GameEvent::OnCoinChange, OnEvent::Of(this, &ShopButton::UpdateNotice));
}
