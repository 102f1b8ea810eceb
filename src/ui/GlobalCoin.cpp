/*
 * Writes one label from two sources, the stored balance or the text a preview event carries. Both
 * handlers listen only while the component is enabled, and whichever ran last decides what is
 * shown.
 */
#include "ui/GlobalCoin.h"

#include <string>

#include "frame/EventManager.h"
#include "playerdata/Profile.h"

void GlobalCoin::OnCoinChange(GameEvent, engine::Component*, const EventParam&) {
    engine::Text* label = coinText.Get();
    if (label == nullptr) return;
    if (Profile* profile = Profile::Instance()) label->text = std::to_string(profile->Coins());
}

void GlobalCoin::OnPreviewCoin(GameEvent, engine::Component*, const EventParam& param) {
    if (engine::Text* label = coinText.Get()) label->text = EventParamText(param);
}

void GlobalCoin::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        bus->AddListener(GameEvent::OnCoinChange, OnEvent::Of(this, &GlobalCoin::OnCoinChange));
        bus->AddListener(GameEvent::OnPreviewCoin, OnEvent::Of(this, &GlobalCoin::OnPreviewCoin));
    }
    // Called directly because the balance may have changed while nothing was subscribed; this also
    // fills the label when there is no event bus.
    OnCoinChange(GameEvent::OnCoinChange, this, {});
}

void GlobalCoin::OnDisable() {
    if (EventManager* bus = EventManager::Instance()) {
        bus->RemoveEvent(GameEvent::OnCoinChange, OnEvent::Of(this, &GlobalCoin::OnCoinChange));
        bus->RemoveEvent(GameEvent::OnPreviewCoin, OnEvent::Of(this, &GlobalCoin::OnPreviewCoin));
    }
}
