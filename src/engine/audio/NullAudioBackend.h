#pragma once
// The backend of runs without sound (--headless, CI, no device): nothing is heard, and every play is
// recorded in order (one-shots and starts of the music apart), so tests and headless runs can see
// what would have sounded.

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
    /// One start of the music handed to the backend.
    struct MusicPlay {
        std::string clip;
        float volume = 1;
        bool loop = true;

        bool operator==(const MusicPlay&) const = default;
    };

    const char* GetName() const override { return "null"; }
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override { music_.clear(); }
    void StopAll() override { music_.clear(); }

    /// The record keeps at most this many plays: a long headless run (a soak of a thousand levels)
    /// must not grow without bound; when full, the older half is dropped.
    static constexpr size_t MAX_RECORDED_PLAYS = 4096;

    /// The one-shots played so far (the latest MAX_RECORDED_PLAYS at least), oldest first.
    const std::vector<Play>& GetPlays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    /// The name of the clip playing as the music; empty when none. Music that does not loop still
    /// counts as playing until stopped: nothing here runs out.
    const std::string& GetMusic() const { return music_; }
    /// The starts of the music so far, oldest first (a restart shows as a second entry), kept like
    /// GetPlays.
    const std::vector<MusicPlay>& GetMusicPlays() const { return musicPlays_; }

private:
    std::vector<Play> plays_;
    std::string music_;
    std::vector<MusicPlay> musicPlays_;
};

}  // namespace engine
