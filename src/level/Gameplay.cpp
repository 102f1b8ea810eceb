#include "level/Gameplay.h"

#include <string>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "frame/SceneMaster.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/AnimatorNames.h"
#include "playerdata/Profile.h"
#include "track/Road.h"

int Gameplay::TemplateIndex(int level, int count) {
    if (count <= 0) return -1;
    return (level - 1) % count;
}

void Gameplay::Awake() {
    Instance = this;
    if (SceneMaster* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Main);
    Init();
}

void Gameplay::OnDestroy() {
    // A reload creates the next host before this one is destroyed; leave that one in place.
    if (Instance->Get() == this) Instance->Reset();
}

void Gameplay::Init() {
    // A scene built with its level already in it (a test scene, a level being edited) keeps it.
    if (!GetComponentInChildren<Road>()) PlaceLevel();
    playerLoader_ = GetComponentInChildren<::PlayerLoader>();
    Gem::Earned = 0;
}

void Gameplay::PlaceLevel() {
    if (levels.empty()) {
        engine::Log::Error("[Gameplay] No level templates set on the level host; no level placed");
        return;
    }
    Profile* profile = Profile::Instance();
    if (!profile) return;  // only during teardown, which already warned
    const int index = TemplateIndex(profile->PlayLevel(), static_cast<int>(levels.size()));
    const engine::TemplateRef& level = levels[static_cast<size_t>(index)];
    std::shared_ptr<const engine::Template> levelTemplate = level.Get();
    if (!levelTemplate) {
        engine::Log::Error("[Gameplay] Level template '" + level.name + "' could not be loaded; no level placed");
        return;
    }
    engine::GameObject* placed = levelTemplate->Instantiate(GetGameObject());
    for (const FinishLine* finish : placed->GetComponentsInChildren<FinishLine>(true))
        AnimatorNames::CheckTriggers(finish->boss.Get(), AnimatorNames::BOSS_TRIGGERS, level.name);
}
