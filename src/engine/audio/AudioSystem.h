#pragma once
// The world's audio: where AudioSources send their plays. It starts on the null backend, which plays
// nothing and records every play (what --headless and tests want); a run with sound switches to the
// device once:
//
//   if (!options.headless) world.GetOrAddSubsystem<engine::AudioSystem>().OpenDevice();
//
// When the device does not open (no sound card, CI) the null backend stays, after one info line, and
// the game goes on silently. One music clip at a time plays under the one-shots (PlayMusic, StopMusic);
// it belongs to the system, not to a backend, so a switch of backend carries looping music over.

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/core/WorldSubsystem.h"

namespace engine {

class AudioClip;
class NullAudioBackend;

class AudioSystem final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Audio; }
    AudioSystem();
    ~AudioSystem() override;

    /// The current world's audio, made with the null backend on first use; nullptr without a world.
    static AudioSystem* Current();

    /// Plays through SDL2_mixer from now on; false, after one info line saying why, when no device
    /// opens (the backend in use stays). True at once when the device is already in use.
    bool OpenDevice();
    /// Plays through `backend` from now on (nullptr: a new null backend); what the old one played stops.
    /// Looping music starts again from its beginning on the new backend; music played once does not.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& GetBackend() const { return *backend_; }
    /// The backend when it is the null one (its record of plays), else nullptr.
    NullAudioBackend* GetNullBackend() const;

    /// One play of `clip` at `volume`, limited to 0–1 (NaN: 0), overlapping whatever sounds. A null
    /// clip plays nothing.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume);
    /// Starts `clip` as the music at `volume` (limited like a one-shot's), in place of the music
    /// playing, looping without a gap unless `loop` is false; null stops the music.
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop = true);
    void StopMusic();
    /// The clip last started as the music and not stopped since; null when none. Music played once
    /// stays here after it ends (the system does not watch the device).
    const std::shared_ptr<const AudioClip>& GetMusic() const { return music_; }

private:
    std::unique_ptr<AudioBackend> backend_;
    std::shared_ptr<const AudioClip> music_;
    float musicVolume_ = 1;
    bool musicLoops_ = true;
};

}  // namespace engine
