#pragma once
// Where the AudioSystem's sounds go: a sound device (SdlAudioBackend) or nowhere, with a record of
// what would have sounded (NullAudioBackend). Called on the main thread only, with a clip that is not
// null and a volume already limited to 0–1.

#include <memory>

namespace engine {

class AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Short name for log lines ("null", "SDL2_mixer").
    virtual const char* GetName() const = 0;
    /// Starts one play of the clip from its beginning at `volume`, mixed over everything still sounding
    /// (another play of the same clip included), which goes on undisturbed. The backend keeps the clip
    /// alive for as long as it plays.
    virtual void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) = 0;
    /// Starts the clip as the music, in place of any music playing, from its beginning at `volume`:
    /// over and over without a gap with `loop`, else once. One-shots play over it.
    virtual void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) = 0;
    virtual void StopMusic() = 0;
    /// Silences every one-shot and the music at once.
    virtual void StopAll() = 0;
};

}  // namespace engine
