/*
 * Passes a component's play request to the current world's AudioSystem, after checking in order
 * for a null clip, an inactive source and mute, so a muted source still warns about the first two.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"

namespace engine {

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on '" + GetName() + "': PlayOneShot was given no clip; nothing played");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + GetName() + "' is disabled or its object inactive; '" + clip->GetName() +
                     "' not played");
        return;
    }
    if (mute) return;
    // Without a current world the play is dropped silently. A volume of 0.5 with volumeScale 3
    // passes 1.5, which AudioSystem limits to 1.
    if (AudioSystem* audio = AudioSystem::Current()) {
        // A negative factor is silence, not a sign flip with the other.
        audio->PlayOneShot(clip, std::max(volume, 0.0f) * std::max(volumeScale, 0.0f));
    }
}

}  // namespace engine
