#pragma once
// Sound through SDL2_mixer: each one-shot gets a mixing channel of its own with its own volume, so
// plays overlap; the music plays (once or looping) under them through the mixer's music hook. One-shots
// are converted to the device's format on their first play and the copy is kept while anyone holds the
// clip; the music is converted as it plays (SdlMusicStream). One device per process; SDL stays behind
// this header.
//
// SDL picks the audio driver; SDL_AUDIODRIVER=dummy opens a device that plays into nothing (tests, CI).

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    /// Mixing channels for one-shots at the start; more are added, up to MAX_CHANNELS, when every one
    /// is busy. Past that the oldest one-shot gives way to the new one.
    static constexpr int INITIAL_CHANNELS = 32;
    static constexpr int MAX_CHANNELS = 256;
    /// What the device is asked for (SDL may settle on another rate or channel count).
    static constexpr int DEVICE_FREQUENCY = 44100;
    static constexpr int DEVICE_CHANNELS = 2;
    /// Samples per mixing buffer: about 23 ms at 44.1 kHz, short enough for a hit to feel immediate.
    static constexpr int BUFFER_SAMPLES = 1024;

    /// Starts SDL's audio and opens the device; nullptr, with `error` set to one line, when it cannot
    /// (no driver or device, or another SdlAudioBackend is open).
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    /// Stops every sound and closes the device.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* GetName() const override { return "SDL2_mixer"; }
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override;
    void StopAll() override;

    /// One-shots sounding now.
    int GetPlayingCount() const;
    /// The volume of each one-shot sounding now, in channel order.
    std::vector<float> GetPlayingVolumes() const;
    /// Whether music is sounding.
    bool IsMusicPlaying() const;
    /// Mixing channels for one-shots allocated so far.
    int GetChannelCount() const;
    /// The device's actual sample rate (Hz) and channel count.
    int GetDeviceFrequency() const;
    int GetDeviceChannels() const;

private:
    struct Impl;
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
