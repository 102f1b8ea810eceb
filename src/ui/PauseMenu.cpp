/*
 * Routes a Back press to the first open screen, or else toggles the pause. Pause saves the time
 * scale and the controller it disables, and Resume puts both back, so the two must run in pairs;
 * `paused_` enforces that by making a repeated call do nothing.
 */
#include "ui/PauseMenu.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "player/PlayerController.h"
#include "ui/MainScene.h"
#include "ui/ResultScene.h"
#include "ui/ShopScene.h"

namespace {

bool IsShown(const engine::GameObject* object) { return object && object->IsActiveInHierarchy(); }

}  // namespace

void PauseMenu::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back)) OnBack();
}

void PauseMenu::OnBack() {
    engine::World* world = engine::World::Current();
    if (ShopScene* shop = world ? world->FindObjectOfType<ShopScene>() : nullptr) {
        shop->Close();
        return;
    }
    if (SettingsPanel* open = settings.Get(); open && IsShown(open->panel.Get())) {
        open->Close();
        return;
    }
    if (Rate* prompt = rate.Get(); prompt && IsShown(prompt->content.Get())) {
        prompt->Close();
        return;
    }
    if (paused_) {
        Resume();
    } else {
        Pause();
    }
}

bool PauseMenu::IsRunInProgress() {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    if (!main_) main_ = world->FindObjectOfType<MainScene>();
    const MainScene* screen = main_.Get();
    // The result screen is looked up afresh on each call because it can open at any point after
    // the main screen was found.
    return screen && screen->HasRunBegun() && !world->FindObjectOfType<ResultScene>();
}

void PauseMenu::Pause() {
    if (paused_ || !IsRunInProgress()) return;
    paused_ = true;
    timeScaleBefore_ = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    engine::World* world = engine::World::Current();
    PlayerController* controller = world ? world->FindObjectOfType<PlayerController>() : nullptr;
    // Only a controller that was enabled is remembered, so Resume does not switch on one that was
    // already disabled before the pause.
    held_ = controller && controller->IsEnabled() ? controller : nullptr;
    if (controller) controller->SetEnabled(false);
    if (engine::GameObject* shown = panel.Get()) shown->SetActive(true);
}

void PauseMenu::Resume() {
    // OnDisable calls this even when nothing is paused; without the guard it would overwrite the
    // current time scale with an old saved one.
    if (!paused_) return;
    paused_ = false;
    engine::Time::SetTimeScale(timeScaleBefore_);
    if (PlayerController* controller = held_.Get()) controller->SetEnabled(true);
    held_ = nullptr;
    if (engine::GameObject* shown = panel.Get()) shown->SetActive(false);
}

void PauseMenu::OnDisable() { Resume(); }
