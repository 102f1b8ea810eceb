/*
 * Forwards plays to one backend at a time, which is never null, and limits volumes before the
 * backend sees them. The music's clip, volume and loop flag are also kept here, so that a change
 * of backend can start it again.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// NaN is tested first because std::clamp would hand it back unchanged, both of its comparisons
// being false.
float LimitVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

}  // namespace

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
    World* world = World::Current();
    return world ? &world->GetOrAddSubsystem<AudioSystem>() : nullptr;
}

bool AudioSystem::OpenDevice() {
    // Without this check a second call would reach Open, which refuses while a device is open, and
    // would report failure although sound works.
    if (dynamic_cast<SdlAudioBackend*>(backend_.get())) return true;
    std::string error;
    std::unique_ptr<SdlAudioBackend> device = SdlAudioBackend::Open(error);
    if (!device) {
        Log::Info("Audio: " + error + "; sounds are not played in this run");
        return false;
    }
    SetBackend(std::move(device));
    return true;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    backend_->StopAll();
    backend_ = std::move(backend);
    // Music played once is forgotten instead of replayed, since nothing here knows whether it had
    // already ended.
    if (music_ && musicLoops_)
        backend_->PlayMusic(music_, musicVolume_, true);
    else
        music_.reset();
}

NullAudioBackend* AudioSystem::GetNullBackend() const { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

void AudioSystem::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    if (clip) backend_->PlayOneShot(clip, LimitVolume(volume));
}

void AudioSystem::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip) {
        StopMusic();
        return;
    }
    music_ = clip;
    musicVolume_ = LimitVolume(volume);
    musicLoops_ = loop;
    backend_->PlayMusic(music_, musicVolume_, loop);
}

void AudioSystem::StopMusic() {
    music_.reset();
    backend_->StopMusic();
}

}  // namespace engine
