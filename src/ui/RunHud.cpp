#include "ui/RunHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/PlayerController.h"
#include "ui/MainScene.h"

void RunHud::Start() {
    if (engine::GameObject* badge = gemGroup.Get()) badge->SetActive(false);
}

void RunHud::FindRun() {
    engine::World* world = engine::World::Current();
    if (!world) return;
    main_ = world->FindObjectOfType<MainScene>();
    character_ = world->FindObjectOfType<PlayerController>();
    const FinishLine* finish = world->FindObjectOfType<FinishLine>();
    finish_ = finish ? finish->GetTransform() : nullptr;
    if (const PlayerController* controller = character_.Get()) startZ_ = controller->GetTransform()->GetPosition().z;
}

void RunHud::LateUpdate() {
    if (!running_) {
        // The screen is looked up every frame before the run (it may load after this one); the rest
        // once, at the run's beginning, so the run itself costs no searches.
        if (!MainScene::RunBegun(main_)) return;
        running_ = true;
        FindRun();
        if (engine::GameObject* badge = gemGroup.Get()) badge->SetActive(true);
    }
    ShowProgress();
    ShowGems();
}

void RunHud::ShowProgress() {
    const PlayerController* controller = character_.Get();
    const engine::Transform* finish = finish_.Get();
    LevelBar* chapter = bar.Get();
    engine::Image* line = chapter ? chapter->fill.Get() : nullptr;
    if (!controller || !finish || !line || chapter->dotAmount < 2) return;
    const float span = finish->GetPosition().z - startZ_;
    // A finish at or behind the start (a test layout) has no way to cover: count it as reached.
    const float covered = controller->GetTransform()->GetPosition().z - startZ_;
    progress_ = span > 0 ? std::clamp(covered / span, 0.0f, 1.0f) : 1.0f;
    // The bar was laid out with the fill up to the current dot; the run carries it on to the next.
    const int dotAmount = chapter->dotAmount;
    const float slot = 1.0f / static_cast<float>(dotAmount - 1);
    const float laidOut = slot * static_cast<float>(chapter->CurrentSlot());
    line->fillAmount = std::min(1.0f, laidOut + slot * progress_);
}

void RunHud::ShowGems() {
    const float target = static_cast<float>(Gem::Earned);
    counted_ = counted_ < target ? std::min(target, counted_ + countRate * engine::Time::DeltaTime()) : target;
    const int shown = static_cast<int>(std::floor(counted_));
    if (shown == shown_) return;
    shown_ = shown;
    if (engine::Text* label = gemText.Get()) label->text = "+" + std::to_string(shown_);
}
