#pragma once
// The Back key of the gameplay screens (Esc on a desktop, the browser's or the phone's Back, read as
// Key::Escape and Key::Back). A press closes the screen on top: the shop, else the settings panel,
// else the rate prompt. With none of them up it pauses a run in progress, showing `panel`, and a
// second press (or the panel's resume button) resumes it. Before the run begins and once its result
// screen is up the key does nothing else.
//
// A paused run holds on game time: the time scale is 0, so the physics steps, the animators, the
// scaled tweens and the timed sequences all wait, and the character's controller is disabled so that
// neither a finger nor the jump key nudges it. Resuming puts back the time scale the pause found.
//
//   {"type": "PauseMenu", "fields": {"panel": {"ref": "Canvas/Pause/Panel"},
//     "settings": {"ref": "Canvas/Settings"}, "rate": {"ref": "Canvas/Rate"}}}

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "ui/Rate.h"
#include "ui/SettingsPanel.h"

class MainScene;
class PlayerController;

class PauseMenu final : public engine::Component {
public:
    /// The pause overlay (a backdrop that takes every press, and the resume button).
    engine::Handle<engine::GameObject> panel;
    /// The screen's settings panel and rate prompt, closed before anything else.
    engine::Handle<SettingsPanel> settings;
    engine::Handle<Rate> rate;

    /// Whether the run is held.
    bool IsPaused() const { return paused_; }

    /// What the Back key does now (see the top of this file).
    void OnBack();
    /// Holds the run and shows the panel; nothing if already paused or no run is in progress.
    void Pause();
    /// Hides the panel and lets the run go on from where it was held; nothing unless paused.
    void Resume();

    /// Reads the Back key.
    void Update() override;
    /// A screen unloaded while paused (a reload, a scene change) gives the time back.
    void OnDisable() override;

    static void Reflect(engine::TypeInfo<PauseMenu>& t) {
        t.Field("panel", &PauseMenu::panel)
            .Field("settings", &PauseMenu::settings)
            .Field("rate", &PauseMenu::rate)
            .Method("OnBack", &PauseMenu::OnBack)
            .Method("Pause", &PauseMenu::Pause)
            .Method("Resume", &PauseMenu::Resume);
    }

private:
    /// Whether a run has begun and its result screen is not up.
    bool IsRunInProgress();

    engine::Handle<MainScene> main_;
    engine::Handle<PlayerController> held_;
    float timeScaleBefore_ = 1;
    bool paused_ = false;
};
