#include "frame/LoadingPanel.h"

#include "engine/content/FieldCode.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

void LoadingPanel::Awake() {
    Instance = this;
    if (engine::World* world = engine::World::Current()) world->KeepAcrossLoads(GetGameObject());
}

void LoadingPanel::OnDestroy() {
    // Only the live overlay clears the class-level handle: a stray second one going must not.
    if (Instance->Get() == this) Instance->Reset();
}

void LoadingPanel::ShowBannerShield() {
    engine::RectTransform* strip = bannerShield.Get();
    if (!strip) {
        engine::Log::Warning("LoadingPanel '" + GetName() +
                             "': bannerShield is not set; give the template's strip a RectTransform and reference it");
        return;
    }
    // Pixels per density-independent unit; Screen keeps the density positive.
    const float scale = engine::Screen::Dpi() / engine::Screen::BASELINE_DPI;
    const float widthUnits = static_cast<float>(engine::Screen::Width()) / scale;
    const float heightUnits = widthUnits > WIDE_SCREEN_WIDTH ? WIDE_BANNER_HEIGHT : NARROW_BANNER_HEIGHT;
    // The strip is laid out in canvas pixels, the banner is measured in screen pixels.
    const engine::Canvas* canvas = strip->GetCanvas();
    const float canvasScale = canvas ? canvas->GetScaleFactor() : 1.0f;
    strip->sizeDelta.y = heightUnits * scale / canvasScale;
    strip->GetGameObject()->SetActive(true);
}

void LoadingPanel::Reflect(engine::TypeInfo<LoadingPanel>& t) {
    t.Field("CanvasGroup", &LoadingPanel::CanvasGroup)
        .Field("loadingObject", &LoadingPanel::loadingObject)
        .Field("shieldObject", &LoadingPanel::shieldObject)
        .Field("bannerShield", &LoadingPanel::bannerShield);
}
