#pragma once
// A component that plays sounds, two-dimensional (no position or distance): each PlayOneShot starts
// the clip once, overlapping whatever this and other sources are still playing.
//
//   auto* source = gameObject->AddComponent<AudioSource>();
//   source->PlayOneShot(AudioClip::Load("Sounds/collect"), 1.0f);

#include <memory>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
public:
    /// Scales every play of this source, 0–1.
    float volume = 1;
    /// A muted source plays nothing (and says nothing about it).
    bool mute = false;

    /// Plays `clip` once at volume × `volumeScale` (limited to 0–1) through the world's AudioSystem.
    /// A null clip, or a source that is disabled or on an inactive object, plays nothing and logs a
    /// warning naming the object.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1);

    static void Reflect(TypeInfo<AudioSource>& t) {
        t.Field("volume", &AudioSource::volume).Field("mute", &AudioSource::mute);
    }
};

}  // namespace engine
