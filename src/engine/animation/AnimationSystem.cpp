/*
 * Samples the enrolled animators and animations into their poses and keeps the clips they play.
 * Animate walks the two lists, and each Sample overload turns its component's own clock into a
 * clip index, a normalised time and a pass number for that component's AnimationPose. GetClip owns
 * the clips through its cache and hands out plain pointers, which the poses keep. Components are
 * held as raw pointers too, so each must leave its list before it dies, through Remove or
 * OnComponentDestroyed.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Compares addresses as Component pointers, so no cast down is needed and a component of another
// type matches nothing. A pointer that is not listed is ignored, which makes a second removal
// harmless.
template <class T>
void RemoveFrom(std::vector<T*>& list, const Component* component) {
    auto it = std::find(list.begin(), list.end(), component);
    if (it != list.end()) list.erase(it);
}

}  // namespace

AnimationSystem* AnimationSystem::Current() {
    World* world = World::Current();
    return world ? &world->GetOrAddSubsystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::Add(Animator& animator) {
    // A component listed twice would be sampled twice a frame, and its cross-fade would run at
    // double speed.
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) { RemoveFrom(animators_, &animator); }

void AnimationSystem::Add(Animation& animation) {
    if (std::find(animations_.begin(), animations_.end(), &animation) == animations_.end())
        animations_.push_back(&animation);
}

void AnimationSystem::Remove(Animation& animation) { RemoveFrom(animations_, &animation); }

void AnimationSystem::OnComponentDestroyed(Component& component) {
    RemoveFrom(animators_, &component);
    RemoveFrom(animations_, &component);
}

const AnimationClip* AnimationSystem::GetClip(std::string_view name) {
    if (name.empty()) return nullptr;
    std::string key(name);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second.get();
    std::shared_ptr<AnimationClip> clip;
    if (std::shared_ptr<AnimationClip> loaded = Resources::LoadAsset<AnimationClip>(key)) {
        // A copy: the resource cache is shared by every world, the checked curves are this one's.
        clip = std::make_shared<AnimationClip>(*loaded);
        clip->Prepare(key);
    } else {
        Log::Warning("AnimationClip '" + key + "': not found (expected " + Resources::PathOf(key).string() +
                     " holding {\"type\": \"AnimationClip\", ...}); what plays it animates nothing");
    }
    // A null result is stored as well, so later calls return at the lookup above without loading
    // or warning again.
    return clips_.emplace(std::move(key), std::move(clip)).first->second.get();
}

void AnimationSystem::Animate(float deltaTime) {
    for (Animator* animator : animators_) Sample(*animator, deltaTime);
    for (Animation* animation : animations_) Sample(*animation, deltaTime);
}

void AnimationSystem::Sample(Animator& animator, float deltaTime) {
    AnimationPose& pose = animator.pose_;
    GameObject& root = *animator.GetGameObject();
    // Every state's clip is bound before the first sample, so each driven object's rest pose is taken
    // before any clip has moved it.
    if (!pose.IsBound()) {
        for (size_t i = 0; i < animator.GetStateCount(); ++i) {
            const std::string& name = animator.GetStateClip(i);
            if (pose.FindClip(name) < 0) pose.AddClip(name, GetClip(name), root);
        }
        pose.MarkBound();
    }
    const std::string& clip = animator.GetCurrentClip();
    int index = pose.FindClip(clip);
    if (index < 0) index = pose.AddClip(clip, GetClip(clip), root);  // the controller changed since
    float t = animator.GetNormalizedTime();
    // Keeps only the place in the loop: 2.25 becomes 0.25. A state that does not loop skips this,
    // since its final 1 would become 0 and show the first frame instead of the last.
    if (animator.IsStateLooping()) t -= std::floor(t);
    pose.Sample(index, t, animator.GetStateEntryCount(), deltaTime);
}

void AnimationSystem::Sample(Animation& animation, float deltaTime) {
    AnimationPose& pose = animation.pose_;
    int index = pose.FindClip(animation.clip);
    if (index < 0) index = pose.AddClip(animation.clip, GetClip(animation.clip), *animation.GetGameObject());
    const float length = animation.GetLength();
    // A zero length would divide by zero, so it gives 0. Otherwise time past the end holds the
    // last frame: 3 seconds into a 2-second clip gives 1.
    const float t = length > 0 ? std::clamp(animation.GetTime() / length, 0.0f, 1.0f) : 0.0f;
    pose.Sample(index, t, animation.GetPlayCount(), deltaTime);
}

}  // namespace engine
