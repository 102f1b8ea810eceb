#pragma once
// Plays clips: once a frame, after the frame's updates, tweens and timed sequences and before the
// after-frame hooks (so LateUpdate code such as a following camera sees posed objects), it samples
// the current clip of every enabled Animator and Animation on an active object into the objects below
// it (see AnimationPose). Clips are loaded by resource name on first use, checked and cached for the
// world's life; a name that finds no clip is warned about once and animates nothing.
//
// Animator and Animation enrol themselves while enabled; reach the system with Current().

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/WorldSubsystem.h"

namespace engine {

class Animation;
class AnimationClip;
class Animator;

class AnimationSystem final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Animation; }
    /// The current world's system, made on first use; nullptr without a world.
    static AnimationSystem* Current();

    /// Starts and stops sampling a component (its OnEnable and OnDisable call these).
    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(Animation& animation);
    void Remove(Animation& animation);

    /// The checked clip of that resource name, loaded on first use; nullptr for "" and, after one
    /// warning per name, for a name that finds no clip.
    const AnimationClip* GetClip(std::string_view name);

    /// Phase 6c: poses every enrolled component's objects for this frame.
    void Animate(float deltaTime) override;
    void OnComponentDestroyed(Component& component) override;

private:
    void Sample(Animator& animator, float deltaTime);
    void Sample(Animation& animation, float deltaTime);

    std::vector<Animator*> animators_;
    std::vector<Animation*> animations_;
    /// Loaded clips by name; null for a name already warned about.
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace engine
