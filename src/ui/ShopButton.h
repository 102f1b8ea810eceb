#pragma once
// The button on other screens that opens the shop behind the loading overlay's input shield, with a
// notice marker (a pulsing dot) shown while the shop has something to get: gems enough for a random
// unlock, or a granted skin not yet worn. The notice follows every gem change.
//
//   {"type": "ShopButton", "fields": {"noticeAnimation": {"ref": "Canvas/Start/Shop/Notice"}}},
//   {"type": "Button", "fields": {"onClick": [{"ref": "Canvas/Start/Shop", "type": "ShopButton", "method": "OpenShop"}]}}

#include "engine/animation/Animation.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "frame/GameEvent.h"

class ShopButton final : public engine::Component {
public:
    /// Seconds the input shield covers the screen while the shop loads.
    static constexpr float OPEN_SHIELD_SECONDS = 1.5f;

    /// The notice's looping animation; its scene object is the notice marker.
    engine::Handle<engine::Animation> noticeAnimation;

    /// Shows the notice marker exactly when ShopManager::HasNew (parameters ignored; also called directly).
    void UpdateNotice(GameEvent type, engine::Component* sender, const EventParam& param);
    void UpdateNotice() { UpdateNotice(GameEvent::OnCoinChange, this, {}); }
    /// Shows the overlay's input shield for OPEN_SHIELD_SECONDS, then starts loading the shop additively.
    void OpenShop();

    /// Refreshes the notice, then follows OnCoinChange.
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeInfo<ShopButton>& t) {
        t.Field("noticeAnimation", &ShopButton::noticeAnimation).Method("OpenShop", &ShopButton::OpenShop);
    }
};
