#pragma once
// The loading overlay, on the root of the "LoadingPanel" template: a full-screen panel that shows
// either a loading indicator or an input shield (SceneMaster decides which and for how long), and a
// strip over the banner advertisement's place. Everything that shows or blocks input sits in those
// three children, never in the root: the root stays active at full alpha after the countdown.

#include "engine/state/WorldLocal.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

class LoadingPanel : public engine::Component {
public:
    /// Alpha of the whole overlay, faded out to hide it.
    engine::Handle<engine::CanvasGroup> CanvasGroup;
    /// The visible loading indicator.
    engine::Handle<engine::GameObject> loadingObject;
    /// The input shield, shown instead of the indicator.
    engine::Handle<engine::GameObject> shieldObject;
    /// The strip at the banner's place; its height is set by ShowBannerShield.
    engine::Handle<engine::RectTransform> bannerShield;

    /// The live overlay; empty before one was created and after it was destroyed.
    static inline engine::WorldLocal<engine::Handle<LoadingPanel>> Instance;

    /// Registers itself as Instance and keeps its object across scene loads.
    void Awake() override;
    void OnDestroy() override;

    /// Sizes the banner strip for this screen, 90 density-independent units high on screens wider
    /// than 720 units, else 50, and shows it. Nothing (with a warning) when the template has no strip.
    void ShowBannerShield();

    static void Reflect(engine::TypeInfo<LoadingPanel>& t);

private:
    /// The screen width, in density-independent units, above which the banner is the tall one.
    static constexpr float WIDE_SCREEN_WIDTH = 720;
    static constexpr float WIDE_BANNER_HEIGHT = 90;
    static constexpr float NARROW_BANNER_HEIGHT = 50;
};
