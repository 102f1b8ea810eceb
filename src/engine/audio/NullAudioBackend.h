#pragma once
// The backend of runs without sound (--headless, CI, no device): nothing is heard, and every play is
// recorded in order, so tests and headless runs can see what would have sounded.

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    /// One play handed to the backend.
    struct Play {
        /// The clip's resource name.
        std::string clip;
        float volume = 1;

        bool operator==(const Play&) const = default;
    };

    const char* GetName() const override { return "null"; }
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void StopMusic() override { music_.clear(); }
    void StopAll() override { music_.clear(); }

    /// Every one-shot played so far, oldest first.
    const std::vector<Play>& GetPlays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    /// The name of the clip looping as the music; empty when none.
    const std::string& GetMusic() const { return music_; }

private:
    std::vector<Play> plays_;
    std::string music_;
};

}  // namespace engine
