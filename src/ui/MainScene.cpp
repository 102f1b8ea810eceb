/*
 * Polls the player controller's `flag` until it is set, then latches the run as begun and fades
 * the start widgets out. The latch is not cleared again, so the fade starts once per screen.
 * Callers of RunBegun pass their own handle, which keeps the screen found for later calls.
 */
#include "ui/MainScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "player/PlayerController.h"

bool MainScene::RunBegun(engine::Handle<MainScene>& screen) {
    if (!screen) {
        engine::World* world = engine::World::Current();
        screen = world ? world->FindObjectOfType<MainScene>() : nullptr;
    }
    const MainScene* found = screen.Get();
    return found && found->HasRunBegun();
}

void MainScene::LateUpdate() {
    if (runBegun_) return;
    if (!controller_) {
        // The level (and its character) is placed before this screen loads; a screen shown without
        // one (a content preview) simply waits.
        engine::World* world = engine::World::Current();
        controller_ = world ? world->FindObjectOfType<PlayerController>() : nullptr;
    }
    const PlayerController* controller = controller_.Get();
    if (!controller || !controller->flag) return;
    runBegun_ = true;
    HideStartGroup();
}

void MainScene::HideStartGroup() {
    engine::CanvasGroup* group = startGroup.Get();
    if (!group) return;
    group->interactable = false;
    group->blocksRaycasts = false;
    fade_.Kill();
    // The callback captures a handle rather than `this` or the raw group, since either may be gone
    // when the fade ends.
    fade_ = engine::Tweens::Fade(group, 0, fadeDuration).OnComplete([hidden = startGroup] {
        if (engine::CanvasGroup* g = hidden.Get()) g->GetGameObject()->SetActive(false);
    });
}
