/*
 * Carries out calls on a tween handle by looking its id up in the current world's TweenManager
 * each time, so a finished tween or a missing world turns the call into a no-op. Setters write
 * into the found record and return the handle for chaining; those for timing and playback refuse
 * nested tweens.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Find also clears the root's restKnown, so after a setter the next update judges afresh whether
// the tween may rest.
detail::TweenRecord* Resolve(uint64_t id) {
    TweenManager* manager = TweenManager::Current();
    return manager ? manager->Find(id) : nullptr;
}

// Timing and playback of a nested tween belong to its sequence.
detail::TweenRecord* ResolveTopLevel(uint64_t id, const char* caller) {
    detail::TweenRecord* r = Resolve(id);
    // Nest has already fixed the item's end from delay, duration and loops; changing them
    // afterwards would leave the sequence's timeline out of step.
    if (r && r->parent != detail::kNoSlot) {
        Log::Warning(std::string("Tween::") + caller +
                     ": this tween plays inside a sequence, which sets its timing; set it before adding the tween, "
                     "or on the sequence");
        return nullptr;
    }
    return r;
}

}  // namespace

bool Tween::IsActive() const { return Resolve(id_) != nullptr; }

bool Tween::IsPlaying() const {
    TweenManager* manager = TweenManager::Current();
    detail::TweenRecord* r = manager ? manager->Find(id_) : nullptr;
    // The root's flag decides, because Nest clears the child's own: a nested tween pauses with its
    // sequence.
    return r && !manager->Root(*r).paused;
}

void Tween::Kill(bool complete) {
    if (TweenManager* manager = TweenManager::Current()) manager->Kill(id_, complete);
}

void Tween::Pause() {
    if (auto* r = ResolveTopLevel(id_, "Pause")) r->paused = true;
}

void Tween::Play() {
    if (auto* r = ResolveTopLevel(id_, "Play")) r->paused = false;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = Resolve(id_)) r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* r = ResolveTopLevel(id_, "SetDelay")) r->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* r = ResolveTopLevel(id_, "SetLoops")) {
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto* r = ResolveTopLevel(id_, "SetUpdate")) r->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    TweenManager* manager = TweenManager::Current();
    // Goes through the manager because the record must also be relinked in the per-target list
    // that OnComponentDestroyed walks; a null target just unlinks it.
    if (detail::TweenRecord* r = manager ? manager->Find(id_) : nullptr)
        manager->SetTarget(*r, target ? target->GetInstanceId() : ObjectId{});
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* r = Resolve(id_)) r->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* r = Resolve(id_)) r->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (auto* r = Resolve(id_)) r->onKill = std::move(callback);
    return *this;
}

}  // namespace engine
