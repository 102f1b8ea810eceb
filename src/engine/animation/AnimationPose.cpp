/*
 * Poses the objects below a root from one clip at a time, fading over when a new pass starts.
 * AddClip resolves curve paths to shared targets, which remember the transform's rest pose, and
 * Sample later works by index alone. Each sample starts from rest, lays the clip's values over it,
 * blends with the pose held when the pass changed and writes the result to the transforms. Clips
 * therefore have to be added before they can be sampled.
 */
#include "engine/animation/AnimationPose.h"

#include "engine/animation/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// These bits build the driven mask and must agree with POSITION, ROTATION and SCALE, which Sample
// tests it against.
uint8_t BitOf(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::LocalPosition: return 1;
        case AnimatedProperty::LocalRotation: return 2;
        case AnimatedProperty::LocalScale: return 4;
    }
    return 0;
}

}  // namespace

// Curves and clips that move the same transform share one target, so its rest pose is recorded
// once, at the first request, and not again from an already animated pose. The result is an index
// because a pointer would not survive the vector's growth.
int AnimationPose::FindOrAddTarget(Transform& transform) {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].transform.Get() == &transform) return static_cast<int>(i);
    Target target;
    target.transform = &transform;
    target.restPosition = transform.GetLocalPosition();
    target.restRotation = transform.GetLocalRotation();
    target.restEuler = target.restRotation.EulerAngles();
    target.restScale = transform.GetLocalScale();
    targets_.push_back(target);
    return static_cast<int>(targets_.size() - 1);
}

// A null clip still gets a binding, without targets, so FindClip finds its name and sampling it
// gives the rest pose. Curves whose object is missing keep target -1.
int AnimationPose::AddClip(std::string_view name, const AnimationClip* clip, GameObject& root) {
    Binding binding{std::string(name), clip, {}};
    if (clip) {
        binding.targets.resize(clip->GetCurveCount(), -1);
        for (size_t i = 0; i < clip->GetCurveCount(); ++i) {
            const std::string& path = clip->GetPath(i);
            GameObject* object = path.empty() ? &root : root.Find(path);
            if (!object) {
                Log::Warning("AnimationClip '" + binding.name + "': no object '" + path + "' below '" + root.GetName() +
                             "'; its curve animates nothing there (check the child names)");
                continue;
            }
            const int target = FindOrAddTarget(*object->GetTransform());
            // The mask gathers the properties of all clips added so far, not just the one playing,
            // so that Sample can bring back to rest what an earlier clip moved.
            targets_[target].driven |= BitOf(clip->GetProperty(i));
            binding.targets[i] = target;
        }
    }
    bindings_.push_back(std::move(binding));
    return static_cast<int>(bindings_.size() - 1);
}

int AnimationPose::FindClip(std::string_view name) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimationPose::Sample(int index, float t, uint64_t pass, float deltaTime) {
    // The first sample has no earlier pose to fade from and applies at once. Later the start of a
    // fade is read from the transforms themselves, so a pass that begins in mid-fade continues
    // from what is on screen.
    if (sampled_ && pass != pass_) {
        fading_ = true;
        fadeElapsed_ = 0;
        for (Target& target : targets_) {
            if (const Transform* transform = target.transform.Get()) {
                target.fromPosition = transform->GetLocalPosition();
                target.fromRotation = transform->GetLocalRotation();
                target.fromScale = transform->GetLocalScale();
            }
        }
    }
    pass_ = pass;
    sampled_ = true;
    float blend = 1;
    if (fading_) {
        // The frame that starts a fade already counts its time: after a quarter of
        // CROSS_FADE_SECONDS, blend is 0.25.
        fadeElapsed_ += deltaTime;
        blend = fadeElapsed_ / CROSS_FADE_SECONDS;
        if (blend >= 1) {
            blend = 1;
            fading_ = false;
        }
    }

    // Without this reset, a property that the previous clip drove and this one doesn't would stay
    // where it was left.
    for (Target& target : targets_) {
        target.position = target.restPosition;
        target.euler = target.restEuler;
        target.scale = target.restScale;
        target.rotationSampled = false;
    }
    // A negative index, as FindClip gives for an unknown name, skips the curves and leaves the
    // rest pose.
    if (index >= 0 && bindings_[index].clip) {
        const Binding& binding = bindings_[index];
        float values[3];
        for (size_t i = 0; i < binding.targets.size(); ++i) {
            if (binding.targets[i] < 0) continue;
            Target& target = targets_[binding.targets[i]];
            binding.clip->Evaluate(i, t, values);
            Vector3* property = &target.position;
            switch (binding.clip->GetProperty(i)) {
                case AnimatedProperty::LocalPosition: property = &target.position; break;
                case AnimatedProperty::LocalRotation:
                    property = &target.euler;
                    target.rotationSampled = true;
                    break;
                case AnimatedProperty::LocalScale: property = &target.scale; break;
            }
            // Indexing from x relies on x, y and z lying next to each other. Axes the curve
            // doesn't write keep their rest value: a 30 for ".y" over rest angles (10, 0, 5) gives
            // (10, 30, 5).
            float* axes = &property->x;
            const int first = binding.clip->GetFirstAxis(i);
            for (int a = 0; a < binding.clip->GetWidth(i); ++a) axes[first + a] = values[a];
        }
    }

    for (Target& target : targets_) {
        Transform* transform = target.transform.Get();
        if (!transform) continue;
        Vector3 position = target.position;
        // With no rotation curve the rest quaternion is used as it was stored, since going through
        // Euler angles could change its bits and cause a needless write.
        Quaternion rotation = target.rotationSampled ? Quaternion::Euler(target.euler) : target.restRotation;
        Vector3 scale = target.scale;
        if (blend < 1) {
            position = Vector3::Lerp(target.fromPosition, position, blend);
            rotation = Quaternion::Slerp(target.fromRotation, rotation, blend);
            scale = Vector3::Lerp(target.fromScale, scale, blend);
        }
        // Unchanged values are not written: a write marks the transform moved, which re-skins meshes
        // and re-syncs colliders below it.
        if ((target.driven & POSITION) && !(transform->GetLocalPosition() == position))
            transform->SetLocalPosition(position);
        // Properties outside the driven mask are never written, which leaves them free for other
        // code to move.
        if ((target.driven & ROTATION) && !(transform->GetLocalRotation() == rotation))
            transform->SetLocalRotation(rotation);
        if ((target.driven & SCALE) && !(transform->GetLocalScale() == scale)) transform->SetLocalScale(scale);
    }
}

}  // namespace engine
