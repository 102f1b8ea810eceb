/*
 * Passes name, tag and transform queries to the owning GameObject, and enable changes and timed
 * sequences to the current World. The plain getters read gameObject_ unchecked, so they need a
 * component that is already attached. Without a world, starting a sequence logs an error and
 * returns an empty handle, while stopping does nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

Component::~Component() = default;

Transform* Component::GetTransform() const { return gameObject_->GetTransform(); }

const std::string& Component::GetName() const { return gameObject_->GetName(); }

const std::string& Component::GetTag() const { return gameObject_->GetTag(); }

bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag is stored; the world is told just when the object is
    // active.
    if (World* world = World::Current(); world && gameObject_ && gameObject_->IsActiveInHierarchy())
        world->RefreshComponent(*this);
}

CoroutineHandle Component::StartSequence(Coroutine sequence) {
    World* world = World::Current();
    if (!world) {
        Log::Error("StartSequence on '" + GetName() + "' with no world; the sequence was not started");
        return {};
    }
    return world->GetCoroutines().Start(this, std::move(sequence));
}

void Component::StopSequence(CoroutineHandle handle) {
    if (World* world = World::Current()) world->GetCoroutines().Stop(handle);
}

void Component::StopAllSequences() {
    if (World* world = World::Current()) world->GetCoroutines().StopAllOwnedBy(this);
}

}  // namespace engine
