#include "frame/SceneMaster.h"

#include <memory>
#include <string>

#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

namespace {
void SetActiveIfSet(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.Get()) go->SetActive(active);
}
}  // namespace

void SceneMaster::Awake() {
    std::shared_ptr<const engine::Template> overlay = engine::Resources::LoadTemplate(LOADING_PANEL_NAME);
    if (!overlay) {
        engine::Log::Warning(std::string("SceneMaster: no \"") + LOADING_PANEL_NAME +
                             "\" template in the content folder; running without the loading overlay");
        return;
    }
    if (!overlay->GetRoot().GetComponent<LoadingPanel>()) {
        engine::Log::Warning(std::string("SceneMaster: the \"") + LOADING_PANEL_NAME +
                             "\" template has no LoadingPanel on its root; running without the loading overlay");
        return;
    }
    engine::World* world = engine::World::Current();
    std::unique_ptr<engine::GameObject> root = overlay->InstantiateDetached();
    LoadingPanel* panel = root->GetComponent<LoadingPanel>();
    // The template keeps the overlay hidden, but its Awake (Instance, kept across loads) must run now,
    // not at the first ShowLoading: attach it active, then hide it as authored. Straight into the kept
    // scene, so that no scene is made for it when none is loaded yet.
    const bool shown = root->IsActiveSelf();
    root->SetActive(true);
    engine::GameObject* placed = world->Attach(std::move(root), nullptr, world->GetKeptScene());
    placed->SetActive(shown);
    loadingPanel = panel;
}

void SceneMaster::FixedUpdate() {
    LoadingPanel* panel = loadingPanel.Get();
    if (!panel || !panel->GetGameObject()->IsActiveInHierarchy()) return;
    showLoadingTime -= engine::Time::FixedDeltaTime();
    if (showLoadingTime < 0) {
        SetActiveIfSet(panel->loadingObject, false);
        SetActiveIfSet(panel->shieldObject, false);
    }
}

void SceneMaster::OpenScene(SceneID scene) {
    engine::SceneManager::LoadScene(std::string(SceneName(scene)), engine::LoadSceneMode::Additive);
}

void SceneMaster::CloseScene(SceneID scene) {
    // One unload by name takes every copy loaded now, in the engine's order.
    engine::SceneManager::UnloadScene(std::string(SceneName(scene)));
}

void SceneMaster::ReloadScene(SceneID scene) {
    engine::SceneManager::LoadScene(std::string(SceneName(scene)), engine::LoadSceneMode::Single);
}

void SceneMaster::ShowLoading(float time, bool useShield) {
    LoadingPanel* panel = loadingPanel.Get();
    if (!panel) return;
    panel->GetGameObject()->SetActive(true);
    SetActiveIfSet(panel->loadingObject, !useShield);
    SetActiveIfSet(panel->shieldObject, useShield);
    if (engine::CanvasGroup* group = panel->CanvasGroup.Get()) {
        engine::Tweens::Kill(group, false);
        group->alpha = 1;
    }
    showLoadingTime = time;
}

void SceneMaster::HideLoading() {
    LoadingPanel* panel = loadingPanel.Get();
    if (!panel) return;
    engine::CanvasGroup* group = panel->CanvasGroup.Get();
    if (!group) {
        // Nothing to fade: hide at once rather than leave the overlay up for good.
        panel->GetGameObject()->SetActive(false);
        return;
    }
    engine::Tweens::Kill(group, false);
    engine::Tweens::Fade(group, 0, HIDE_FADE_DURATION).OnComplete([overlay = loadingPanel] {
        if (LoadingPanel* p = overlay.Get()) p->GetGameObject()->SetActive(false);
    });
}

void SceneMaster::ShowBannerShield() {
    if (LoadingPanel* panel = loadingPanel.Get()) panel->ShowBannerShield();
}

void SceneMaster::Reflect(engine::TypeInfo<SceneMaster>& t) {
    t.Field("loadingPanel", &SceneMaster::loadingPanel).Field("showLoadingTime", &SceneMaster::showLoadingTime);
}
