#pragma once
// Plays one named clip, in game time: a marker's pulse, a notice's bounce. While it is enabled,
// AnimationSystem poses the objects below it with the clip at GetTime() / length.

#include <cstdint>
#include <string>

#include "engine/animation/AnimationPose.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class Animation final : public Component {
public:
    ~Animation() override;

    /// The clip's name ("" for none).
    std::string clip;
    /// Seconds one pass of the clip takes.
    float length = 1;
    /// Plays the clip over and over instead of stopping at its end.
    bool loop = false;
    /// Starts playing each time the component is enabled.
    bool playAutomatically = true;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Plays the clip from its start.
    void Play();
    /// Stops where it is.
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    /// Seconds into the current pass (at `length` once a clip that does not loop has ended).
    float GetTime() const { return time_; }
    float GetLength() const { return length; }
    /// Grows with each Play: a new pass of the clip begins (and cross-fades in).
    uint64_t GetPlayCount() const { return plays_; }

    static void Reflect(TypeInfo<Animation>& t) {
        t.Field("clip", &Animation::clip)
            .Field("length", &Animation::length)
            .Field("loop", &Animation::loop)
            .Field("playAutomatically", &Animation::playAutomatically);
    }

private:
    friend class AnimationSystem;

    float time_ = 0;
    bool playing_ = false;
    uint64_t plays_ = 0;
    AnimationPose pose_;
};

}  // namespace engine
