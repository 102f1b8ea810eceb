/*
 * Turns the profile's level into a chapter of numbered dots and a fill line, then pops the current
 * dot when the level ends. Start runs Init, which leaves behind dotAmount and the active flags of
 * each dot's children; OnLevelEnd works from those rather than from the level, so it relies on an
 * earlier Init. A dot that lacks one of its role children is tolerated, as lookups go through
 * ChildAt.
 */
#include "ui/LevelBar.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "frame/EventManager.h"
#include "playerdata/Profile.h"

namespace {

constexpr size_t CHILD_LABEL = 3;
constexpr size_t CHILD_SPECIAL = 4;
constexpr float POP_FROM = 0.9f;
constexpr float POP_TO = 1.1f;
constexpr float POP_SECONDS = 0.35f;
constexpr float POP_DELAY = 1.0f;

/// Child `index` of `parent`, or nullptr when it has fewer children (content may give short dots).
engine::Transform* ChildAt(engine::Transform* parent, size_t index) {
    if (parent == nullptr || index >= parent->GetChildCount()) return nullptr;
    return parent->GetChild(index);
}

void SetChildActive(engine::Transform* dot, size_t index, bool active) {
    if (engine::Transform* child = ChildAt(dot, index)) child->GetGameObject()->SetActive(active);
}

}  // namespace

void LevelBar::Init(int level) {
    // Hiding the bar does not end Init: the dots and the fill are still laid out below.
    GetGameObject()->SetActive(startAppearLevel <= level);

    engine::GameObject* group = dotGroup.Get();
    if (group == nullptr) {
        engine::Log::Error("Error: dotGroup is null!");
        return;
    }
    engine::Transform* dots = group->GetTransform();
    dotAmount = static_cast<int>(dots->GetChildCount());
    if (dotAmount == 0) {
        // Without dots there is no chapter to divide the levels into.
        engine::Log::Warning("LevelBar: dotGroup '" + group->GetName() + "' has no dots; the bar is left as it is");
        chapterIndex = 0;
        return;
    }
    // Levels count from 1, so one is taken off first to keep a chapter's last level in its own
    // chapter: with 5 dots, level 10 gives chapter 9 / 5 = 1 and slot 4, where 10 / 5 would give
    // chapter 2.
    chapterIndex = (level - 1) / dotAmount;
    currentSlot_ = (level - 1) % dotAmount;

    for (int i = 0; i < dotAmount; ++i) {
        engine::Transform* dot = dots->GetChild(static_cast<size_t>(i));
        engine::Transform* labelHolder = ChildAt(dot, CHILD_LABEL);
        engine::Text* label = labelHolder ? labelHolder->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        // A dot without a Text on its label child is passed over whole, keeping its status and
        // special markers as they were.
        if (label == nullptr) continue;
        // With 5 dots, chapter 1 is numbered 6 to 10, and only 10 divides evenly by 5, which marks
        // the last dot special.
        int number = chapterIndex * dotAmount + i + 1;
        label->text = std::to_string(number);
        int status = number == level ? STATUS_CURRENT : number < level ? STATUS_PASSED : STATUS_AHEAD;
        SetStatus(dot, status);
        SetSpecial(dot, number % dotAmount == 0);
    }

    engine::Image* line = fill.Get();
    if (line == nullptr) return;
    if (dotAmount == 1) {
        // A one-dot chapter has no span to fill: its only level is both first and last, so show it done.
        engine::Log::Warning("LevelBar: dotGroup '" + group->GetName() +
                             "' has a single dot; at least two are needed, the fill is shown full");
        line->fillAmount = 1;
        return;
    }
    // Five dots have four gaps, so slot 1 fills 0.25 and slot 4 fills 1. A single dot has returned
    // above, as it would divide by zero here.
    line->fillAmount = (1.0f / static_cast<float>(dotAmount - 1)) * static_cast<float>(currentSlot_);
}

void LevelBar::SetStatus(engine::Transform* dot, int status) {
    SetChildActive(dot, 0, status == STATUS_AHEAD);
    SetChildActive(dot, 1, status == STATUS_PASSED);
    SetChildActive(dot, 2, status == STATUS_CURRENT);
}

void LevelBar::SetSpecial(engine::Transform* dot, bool isSpecial) {
    SetChildActive(dot, CHILD_LABEL, !isSpecial);
    SetChildActive(dot, CHILD_SPECIAL, isSpecial);
}

void LevelBar::OnLevelWarmup(GameEvent, engine::Component*, const EventParam&) {}

void LevelBar::OnLevelStart(GameEvent, engine::Component*, const EventParam&) {}

void LevelBar::OnLevelEnd(GameEvent, engine::Component*, const EventParam&) {
    engine::CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) return;
    group->GetGameObject()->SetActive(true);

    for (engine::Tween& tween : popTweens_) tween.Kill();
    popTweens_.clear();
    engine::Transform* dots = dotGroup ? dotGroup->GetTransform() : nullptr;
    for (int i = 0; i < dotAmount; ++i) {
        engine::Transform* dot = ChildAt(dots, static_cast<size_t>(i));
        // The status code doubles as the child index, and the child's own active flag tells
        // whether this dot is current.
        engine::Transform* current = ChildAt(dot, STATUS_CURRENT);
        if (current == nullptr || !current->GetGameObject()->IsActiveSelf()) continue;
        // The shrink to 0.9 is applied at once; only the growth to 1.1 waits for the delay.
        dot->SetLocalScale({POP_FROM, POP_FROM, POP_FROM});
        // The callback runs over a second later, so it holds a handle: once the dot is gone,
        // SetChildActive gets null and does nothing.
        engine::Handle<engine::Transform> popped = dot;
        popTweens_.push_back(engine::Tweens::Scale(dot, POP_TO, POP_SECONDS)
                                 .SetDelay(POP_DELAY)
                                 .SetEase(engine::Ease::InOutBack)
                                 .OnComplete([popped] {
                                     SetChildActive(popped.Get(), STATUS_PASSED, true);
                                     SetChildActive(popped.Get(), STATUS_CURRENT, false);
                                 }));
    }
}

void LevelBar::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        bus->AddListener(GameEvent::OnLevelWarmup, OnEvent::Of(this, &LevelBar::OnLevelWarmup));
        bus->AddListener(GameEvent::OnLevelStart, OnEvent::Of(this, &LevelBar::OnLevelStart));
        bus->AddListener(GameEvent::OnLevelEnd, OnEvent::Of(this, &LevelBar::OnLevelEnd));
    }
}

void LevelBar::OnDisable() {
    if (EventManager* bus = EventManager::Instance()) {
        // Each removal names the same event, object and method as its AddListener in OnEnable;
        // keep the two lists matched.
        bus->RemoveEvent(GameEvent::OnLevelWarmup, OnEvent::Of(this, &LevelBar::OnLevelWarmup));
        bus->RemoveEvent(GameEvent::OnLevelStart, OnEvent::Of(this, &LevelBar::OnLevelStart));
        bus->RemoveEvent(GameEvent::OnLevelEnd, OnEvent::Of(this, &LevelBar::OnLevelEnd));
    }
}

void LevelBar::Start() {
    if (Profile* profile = Profile::Instance()) Init(profile->Level());
}
