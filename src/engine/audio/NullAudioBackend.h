#pragma once
// The backend of runs without sound (--headless, CI, no device): nothing is heard, and every play is
// recorded in order (one-shots and starts of the music apart), so tests and headless runs can see
// what would have sounded.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    /// One play handed to the backend.
    struct Play {
        Play(std::string_view clip, float volume, std::shared_ptr<const AudioClip> source = nullptr)
            : clip(clip), volume(volume), source(std::move(source)) {}

        /// The clip's resource name (the clip's own, kept alive by `source`).
        std::string_view clip;
        float volume = 1;
        /// The clip played; recording it instead of a copy of its name keeps a play from allocating.
        std::shared_ptr<const AudioClip> source;

        /// Plays are the same when they name the same clip at the same volume.
        bool operator==(const Play& other) const { return clip == other.clip && volume == other.volume; }
    };
    /// One start of the music handed to the backend.
    struct MusicPlay {
        MusicPlay(std::string_view clip, float volume, bool loop, std::shared_ptr<const AudioClip> source = nullptr)
            : clip(clip), volume(volume), loop(loop), source(std::move(source)) {}

        std::string_view clip;
        float volume = 1;
        bool loop = true;
        std::shared_ptr<const AudioClip> source;

        bool operator==(const MusicPlay& other) const {
            return clip == other.clip && volume == other.volume && loop == other.loop;
        }
    };

    /// Reserves the whole record at once, so recording a play never allocates.
    NullAudioBackend();

    const char* GetName() const override { return "null"; }
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override { music_.reset(); }
    void StopAll() override { music_.reset(); }

    /// The record keeps at most this many plays: a long headless run (a soak of a thousand levels)
    /// must not grow without bound; when full, the older half is dropped. Each list keeps the room for
    /// all of them from creation (a few hundred kilobytes, touched only as plays arrive).
    static constexpr size_t MAX_RECORDED_PLAYS = 4096;

    /// The one-shots played so far (the latest MAX_RECORDED_PLAYS at least), oldest first.
    const std::vector<Play>& GetPlays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    /// The name of the clip playing as the music; empty when none. Music that does not loop still
    /// counts as playing until stopped: nothing here runs out.
    std::string_view GetMusic() const { return music_ ? std::string_view(music_->GetName()) : std::string_view(); }
    /// The starts of the music so far, oldest first (a restart shows as a second entry), kept like
    /// GetPlays.
    const std::vector<MusicPlay>& GetMusicPlays() const { return musicPlays_; }

private:
    std::vector<Play> plays_;
    std::shared_ptr<const AudioClip> music_;
    std::vector<MusicPlay> musicPlays_;
};

}  // namespace engine
