/*
 * A click arms timeSinceAnti and Update runs it down; above zero means blocked.
 */
#include "ui/AntiDoubleClick.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

void AntiDoubleClick::Awake() { graphic_ = GetComponent<engine::Graphic>(); }

void AntiDoubleClick::OnPointerClick(const engine::PointerEvent&) {
    engine::Graphic* graphic = graphic_.Get();
    if (!graphic) return;
    timeSinceAnti = antiTime;
    graphic->raycastTarget = false;
}

void AntiDoubleClick::Update() {
    // Without this return, each idle frame would switch raycastTarget on again, even if other code
    // had switched it off.
    if (timeSinceAnti <= 0) return;
    timeSinceAnti -= engine::Time::DeltaTime();
    if (timeSinceAnti > 0) return;
    if (engine::Graphic* graphic = graphic_.Get()) graphic->raycastTarget = true;
}
