#pragma once
// The posing state of one Animator or Animation: the objects its clips drive (bound by path below
// its object), their rest pose, and the cross-fade between states. AnimationSystem samples it once a
// frame; the component that owns it only says which clip plays, where, and when a new pass began.
//
// Each sample, for every driven object: the properties the current clip animates take the clip's
// values (axes a curve leaves alone keep their rest value); the others go back to the rest pose, as
// recorded when the object was first bound. When a new pass begins (a state entered, Play called) the
// pose blends from what was shown to the new clip over CROSS_FADE_SECONDS. Only properties some bound
// clip animates are ever written, and only when their value changes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class AnimationClip;
class GameObject;

class AnimationPose {
public:
    /// Seconds a change of clip takes to blend in.
    static constexpr float CROSS_FADE_SECONDS = 0.15f;

    /// Whether MarkBound was called (the owner's clips were bound up front).
    bool IsBound() const { return bound_; }
    void MarkBound() { bound_ = true; }
    /// Binds `clip` (null: a missing clip, which animates nothing) under `name` to the objects below
    /// `root`, recording the rest pose of each object met for the first time; its index for Sample.
    /// A curve whose path finds no object is warned about and animates nothing.
    int AddClip(std::string_view name, const AnimationClip* clip, GameObject& root);
    /// The index of the clip bound under `name`, or -1.
    int FindClip(std::string_view name) const;

    /// Poses the driven objects with clip `index` (-1: none, so everything goes to rest) at normalised
    /// time t. A different `pass` from the last sample's starts a cross-fade from the shown pose
    /// (except on the first sample, which shows the clip at once). `deltaTime` advances the fade.
    void Sample(int index, float t, uint64_t pass, float deltaTime);

private:
    enum : uint8_t { POSITION = 1, ROTATION = 2, SCALE = 4 };

    struct Target {
        Handle<Transform> transform;
        /// Properties some bound clip animates (the only ones ever written).
        uint8_t driven = 0;
        Vector3 restPosition, restEuler, restScale;
        Quaternion restRotation;
        /// This sample's values, before the cross-fade.
        Vector3 position, euler, scale;
        bool rotationSampled = false;
        /// The pose shown when the current cross-fade began.
        Vector3 fromPosition, fromScale;
        Quaternion fromRotation;
    };
    struct Binding {
        std::string name;
        const AnimationClip* clip;
        /// Per curve of the clip: its index in targets_, or -1.
        std::vector<int> targets;
    };

    int FindOrAddTarget(Transform& transform);

    std::vector<Target> targets_;
    std::vector<Binding> bindings_;
    uint64_t pass_ = 0;
    float fadeElapsed_ = 0;
    bool fading_ = false;
    bool sampled_ = false;
    bool bound_ = false;
};

}  // namespace engine
