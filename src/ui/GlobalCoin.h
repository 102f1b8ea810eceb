#pragma once
// The gem counter: shows the profile's gem balance, refreshed when enabled and on every OnCoinChange;
// OnPreviewCoin shows the event's parameter instead until the next refresh.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "frame/GameEvent.h"

class GlobalCoin final : public engine::Component {
public:
    engine::Handle<engine::Text> coinText;

    /// coinText := Profile.Coins (parameter ignored).
    void OnCoinChange(GameEvent type, engine::Component* sender, const EventParam& param);
    /// coinText := the parameter's text.
    void OnPreviewCoin(GameEvent type, engine::Component* sender, const EventParam& param);

    /// Subscribes, then refreshes as OnCoinChange does.
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeInfo<GlobalCoin>& t) { t.Field("coinText", &GlobalCoin::coinText); }
};
