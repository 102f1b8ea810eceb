#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace engine {

void NullAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    plays_.push_back({clip->GetName(), volume});
}

void NullAudioBackend::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    music_ = clip->GetName();
    musicPlays_.push_back({clip->GetName(), volume, loop});
}

}  // namespace engine
