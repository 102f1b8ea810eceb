#pragma once
// The main screen's controller, over the gameplay scene before and during a run. Its start-of-run
// widgets (the shop button, the settings gear, the "hold to run" hint, the level bar) sit in
// `startGroup`: once the run has begun they stop taking presses at once and fade out over
// `fadeDuration`, then their object is deactivated. The level caption and the gem counter, outside
// the group, stay.
//
// The run has begun on the first frame the movement controller drives the character (its `flag`,
// the same moment the level start is reported); read after the frame's updates, so the group goes in
// the frame the character starts to run. A press on one of the screen's buttons is the UI's, never
// the character's, so it does not begin the run.

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "frame/Scene.h"

class PlayerController;

class MainScene final : public Scene {
public:
    /// Seconds the start-of-run widgets take to fade out.
    static constexpr float DEFAULT_FADE_DURATION = 0.25f;

    /// The start-of-run widgets.
    engine::Handle<engine::CanvasGroup> startGroup;
    float fadeDuration = DEFAULT_FADE_DURATION;

    /// Whether the run has begun since this screen appeared.
    bool HasRunBegun() const { return runBegun_; }
    /// Whether the run has begun on the screen `screen` holds, looking the screen up while it holds
    /// none (the screen may load after the caller): how the HUD's pieces wait for the run.
    static bool RunBegun(engine::Handle<MainScene>& screen);

    /// Watches for the run's beginning (see the top of this file).
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<MainScene>& t) {
        t.Inherit<Scene>().Field("startGroup", &MainScene::startGroup).Field("fadeDuration", &MainScene::fadeDuration);
    }

private:
    /// Stops the group taking presses and fades it out.
    void HideStartGroup();

    engine::Handle<PlayerController> controller_;
    engine::Tween fade_;
    bool runBegun_ = false;
};
