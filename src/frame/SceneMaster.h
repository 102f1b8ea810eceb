#pragma once
// Opens, closes and reloads the game's scenes by SceneID, and owns the loading overlay: shown with
// an indicator or an input shield for a while, faded out on request.
//
//   SceneMaster::Instance()->ShowLoading(1.5f, true);
//   SceneMaster::Instance()->OpenScene(SceneID::Shop);
//
// Scene loads and unloads complete in a later frame (see engine::SceneManager). Without a usable
// "LoadingPanel" template there is no overlay: the overlay calls then do nothing.

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "frame/LoadingPanel.h"
#include "frame/SceneID.h"
#include "frame/Singleton.h"

class SceneMaster : public Singleton<SceneMaster> {
public:
    /// Resource name of the overlay template.
    static constexpr const char* LOADING_PANEL_NAME = "LoadingPanel";
    /// Seconds HideLoading takes to fade the overlay out.
    static constexpr float HIDE_FADE_DURATION = 0.2f;

    /// The overlay made at creation; empty when the content has none.
    engine::Handle<LoadingPanel> loadingPanel;
    /// Seconds left of the indicator or shield; counts down by fixed steps while the overlay is active.
    float showLoadingTime = 0;

    /// Makes the overlay from the "LoadingPanel" template, hidden as the template has it.
    void Awake() override;
    /// The countdown: once the time has gone below 0, hides the indicator and the shield (the overlay
    /// itself stays up, at its alpha, until HideLoading).
    void FixedUpdate() override;

    /// Starts an additive load of the scene. Opening a loaded scene again loads a second copy.
    void OpenScene(SceneID scene);
    /// Starts unloading every loaded scene of that name; nothing if none is loaded.
    void CloseScene(SceneID scene);
    /// Starts loading the scene as the only one: when it is in, every other scene, and every object not
    /// kept across loads, is gone.
    void ReloadScene(SceneID scene);

    /// Shows the overlay at full alpha (stopping a fade-out) with the shield (useShield) or the
    /// indicator, for `time` seconds of fixed steps.
    void ShowLoading(float time, bool useShield);
    /// Fades the overlay out from its current alpha over HIDE_FADE_DURATION, then deactivates it.
    void HideLoading();
    /// The overlay's LoadingPanel::ShowBannerShield.
    void ShowBannerShield();

    static void Reflect(engine::TypeInfo<SceneMaster>& t);
};
