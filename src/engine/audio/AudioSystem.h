#pragma once
// The world's audio: where AudioSources send their plays. It starts on the null backend, which plays
// nothing and records every play (what --headless and tests want); a run with sound switches to the
// device once:
//
//   if (!options.headless) world.GetOrAddSubsystem<engine::AudioSystem>().OpenDevice();
//
// When the device does not open (no sound card, CI) the null backend stays, after one info line, and
// the game goes on silently. Music has its seam here (PlayMusic, StopMusic); nothing plays any yet.

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/core/WorldSubsystem.h"

namespace engine {

class AudioClip;
class NullAudioBackend;

class AudioSystem final : public WorldSubsystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    /// The current world's audio, made with the null backend on first use; nullptr without a world.
    static AudioSystem* Current();

    /// Plays through SDL2_mixer from now on; false, after one info line saying why, when no device
    /// opens (the backend in use stays). True at once when the device is already in use.
    bool OpenDevice();
    /// Plays through `backend` from now on (nullptr: a new null backend); what the old one played stops.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& GetBackend() const { return *backend_; }
    /// The backend when it is the null one (its record of plays), else nullptr.
    NullAudioBackend* GetNullBackend() const;

    /// One play of `clip` at `volume`, limited to 0–1 (NaN: 0), overlapping whatever sounds. A null
    /// clip plays nothing.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume);
    /// Loops `clip` as the music at `volume` (0–1), in place of the music playing; null stops it.
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume);
    void StopMusic();

private:
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
